// chronal run headless: the round of ten pairs, the judgement of each
// answer, Esc, and what it leaves in in.dat. Which letter is right comes from
// the transcript of a first run with the same clock, answered a throughout:
// a wrong answer gets "Not quite," and the right state named below the pair.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "platform/host/backend.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "tests/programs/program_runner.h"

using namespace quizkit;

namespace program_tests {
namespace {

constexpr char kOutDat[] = "Ann\r\nLee\r\n3\r\n";
const std::string kAllA = "{space}aaaaaaaaaa{enter}";

struct Verdicts {
  std::string right;  // the right letter of each pair
  int ties = 0;       // pairs that joined in one year: either letter is right
  int pairs = 0;
};

Verdicts verdicts(const std::string& transcript) {
  Verdicts v;
  bool wrong = false;
  bool tie = false;
  auto close_pair = [&] {
    if (v.pairs == 0) return;
    v.right += wrong ? 'b' : 'a';
    v.ties += tie;
  };
  for (const std::string& line : lines_of(transcript)) {
    if (line.rfind("a  ", 0) == 0) {
      close_pair();
      ++v.pairs;
      wrong = tie = false;
    }
    wrong = wrong || line == "Not quite,";
    tie = tie || line == "Both joined";
  }
  close_pair();
  return v;
}

class Chronal : public ::testing::Test {
 protected:
  void SetUp() override { folder_.write("out.dat", kOutDat); }
  RunResult run(const std::string& keys) const {
    return run_headless("chronal", folder_, {}, keys, {{"ZUN_CLOCK", "10:20:30"}});
  }
  std::string in_dat_now() const { return read_dos(folder_, "in.dat"); }
  ScratchFolder folder_;
};

TEST_F(Chronal, AWholeRoundIsJudgedPairByPair) {
  const RunResult first = run(kAllA);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const Verdicts v = verdicts(first.out);
  ASSERT_EQ(v.pairs, 10) << first.out;
  ASSERT_EQ(v.right.size(), 10u);

  std::string right, capitals, wrong;
  for (char letter : v.right) {
    right += letter;
    capitals += static_cast<char>(letter - 32);
    wrong += letter == 'a' ? 'b' : 'a';
  }
  const struct {
    std::string letters;
    int right;
  } cases[] = {{right, 10}, {capitals, 10}, {wrong, v.ties}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    const RunResult result = run("{space}" + c.letters + "{enter}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.right, 10));
    EXPECT_TRUE(contains(result.out, std::to_string(c.right) + " of 10!")) << result.out;
  }
}

// Once the round is over the balloon asks for Enter and "Press a or b." is
// gone from under the pair, the last one answered right.
TEST_F(Chronal, TheLastScreenAsksOnlyForEnter) {
  const RunResult first = run(kAllA);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string letters = verdicts(first.out).right;
  ASSERT_EQ(letters.size(), 10u);
  const RunResult result =
      run_headless("chronal", folder_, {}, "{space}" + letters + "{wait 5}{dump end}{enter}",
                   {{"ZUN_CLOCK", "10:20:30"}, {"ZUN_SHOTS", folder_.path().string()}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "<ENTER>.")) << result.out;
  const std::string dump = folder_.read("end");
  ASSERT_EQ(dump.size(), 7u + pc::kScreenMemoryBytes);
  const auto* screen = reinterpret_cast<const uint8_t*>(dump.data()) + 7;
  int lit = 0;
  for (int y = 8 * 20; y < 8 * 23; ++y)  // text rows 21-23, left of the balloon
    for (int x = 8; x < 8 * 18; ++x) lit += pc::image_pixel(screen, x, y) != 0;
  EXPECT_EQ(lit, 0);
}

TEST_F(Chronal, TwentyDifferentStatesWithTheirYearsOnTheLine) {
  const RunResult result = run(kAllA);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::map<std::string, int> shown;
  for (const std::string& line : lines_of(result.out))
    if (line.rfind("a  ", 0) == 0 || line.rfind("b  ", 0) == 0) ++shown[line.substr(3)];
  EXPECT_EQ(shown.size(), 20u) << result.out;
  // A tie says why either letter was right.
  const Verdicts v = verdicts(result.out);
  EXPECT_EQ(v.ties > 0, contains(result.out, "Both joined")) << result.out;
  EXPECT_TRUE(contains(result.out, "1787")) << result.out;  // the line's scale
  EXPECT_TRUE(contains(result.out, "1959")) << result.out;
}

TEST_F(Chronal, OtherKeysWaitAndEscKeepsThePairsSoFar) {
  const RunResult first = run(kAllA);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string letters = verdicts(first.out).right;
  ASSERT_EQ(letters.size(), 10u);
  // Keys that are not a or b are dropped; Esc after three pairs counts three,
  // and the finished line waits for Enter (or Esc).
  const RunResult result = run("{space}x1{down}" + letters.substr(0, 3) + "{esc}{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(3, 3));
}

TEST_F(Chronal, ANameIsShownAsTheMenuKeepsIt) {
  const struct {
    std::string out_dat;
    std::string greeting;
  } cases[] = {
      {"Bartholomewson\r\nLee\r\n3\r\n", "Hello, Bartholome!"},
      {"An\x01n\r\nLee\r\n3\r\n", "Hello, Ann!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.greeting);
    folder_.write("out.dat", c.out_dat);
    const RunResult result = run("{esc}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(contains(result.out, c.greeting)) << result.out;
    EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
  }
}

TEST_F(Chronal, AMissingOutDatIsReportedAndWritesNoInDat) {
  std::filesystem::remove(folder_ / "out.dat");
  const RunResult result = run("{esc}");
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_TRUE(contains(lower_case(result.out), "out.dat")) << result.out;
  EXPECT_FALSE(std::filesystem::exists(dos_file(folder_, "in.dat")));
}

// The states of a run in the order they went on the line, from the pairs'
// choice lines.
std::vector<union_state> states_shown(const std::string& transcript) {
  std::vector<union_state> states;
  for (const std::string& line : lines_of(transcript)) {
    if (line.rfind("a  ", 0) != 0 && line.rfind("b  ", 0) != 0) continue;
    const int order = find_union_state(line.substr(3));
    if (order >= 0) states.push_back(union_state_at(order));
  }
  return states;
}

// The transcript as running text: a wrapped sentence reads whole.
std::string joined_lines(const std::string& transcript) {
  std::string text;
  for (std::string line : lines_of(transcript)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + " ";
  }
  return text;
}

TEST_F(Chronal, AWrongAnswerNamesTheStateThatWasFirst) {
  const RunResult result = run(kAllA);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<union_state> states = states_shown(result.out);
  ASSERT_EQ(states.size(), 20u) << result.out;
  const std::string said = joined_lines(result.out);
  int wrong = 0;
  for (int pair = 0; pair < 10; ++pair) {
    const union_state& a = states[2 * pair];
    const union_state& b = states[2 * pair + 1];
    if (b.year >= a.year) continue;  // a was right (or both joined together)
    ++wrong;
    const std::string sentence =
        title_case(b.name) + " was first, in " + std::to_string(b.year) + ".";
    EXPECT_TRUE(contains(said, sentence)) << sentence << "\n" << result.out;
  }
  EXPECT_GT(wrong, 0) << "this clock's round has no pair that a gets wrong";
  EXPECT_FALSE(contains(result.out, "a was first")) << result.out;
  EXPECT_FALSE(contains(result.out, "b was first")) << result.out;
}

TEST_F(Chronal, TheTitlePageSaysHowToStopAndNoFalseFact) {
  const RunResult result = run("{esc}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> lines = lines_of(result.out);
  const auto stop = std::find(lines.begin(), lines.end(), "Press <ESC> to stop.");
  ASSERT_NE(stop, lines.end()) << result.out;
  const std::string said = joined_lines(result.out);
  EXPECT_TRUE(contains(said, "some in the same year")) << result.out;
  EXPECT_FALSE(contains(said, "in its own year")) << result.out;
  EXPECT_TRUE(contains(said, "timeline")) << result.out;
  EXPECT_FALSE(contains(said, "time line")) << result.out;
}

// The finished line of a whole round, newest pair still lit: every label
// joined to its mark by pixels of its leader's colour, and every label's
// text in one colour on one other, far enough apart in lightness in every
// colour set of the window.
class ChronalLine : public Chronal {
 protected:
  void SetUp() override {
    Chronal::SetUp();
    const RunResult result =
        run_headless("chronal", folder_, {}, "{space}aaaaaaaaaa{dump line}{enter}",
                     {{"ZUN_CLOCK", "10:20:30"}, {"ZUN_SHOTS", folder_.path().string()}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::vector<union_state> states = states_shown(result.out);
    ASSERT_EQ(states.size(), 20u) << result.out;
    dump_ = folder_.read("line");
    ASSERT_EQ(dump_.size(), 7u + pc::kScreenMemoryBytes);
    // The game's own placing tells where each label went.
    timeline_lanes lanes;
    for (const union_state& state : states) {
      timeline_place place{};
      ASSERT_TRUE(place_timeline_label(lanes, state.year, place)) << state.name;
      labels_.push_back({place, state.year});
    }
  }
  int pixel(int x, int y) const {
    return pc::image_pixel(reinterpret_cast<const uint8_t*>(dump_.data()) + 7, x, y);
  }
  struct label {
    timeline_place place;
    int year;
    int left() const { return 8 * place.column - 8; }
    int top() const { return 8 * timeline_label_row(place.lane) - 8; }
    bool holds(int x, int y) const {
      return x >= left() && x < left() + 8 * kTimelineLabelWidth && y >= top() && y < top() + 16;
    }
  };
  bool newest(size_t i) const { return i + 2 >= labels_.size(); }
  std::string dump_;
  std::vector<label> labels_;
};

TEST_F(ChronalLine, EveryLabelIsJoinedToItsMark) {
  for (size_t i = 0; i < labels_.size(); ++i) {
    const label& own = labels_[i];
    SCOPED_TRACE(std::to_string(own.year) + " label " + std::to_string(i));
    // Walk the marks' colours (green, and the newest pair's red, which is
    // drawn over the leaders it meets) from the label's bottom pixel row and
    // the row under it, through no other label, down to the top of its mark.
    auto leader_colour = [this](int x, int y) { return pixel(x, y) == 1 || pixel(x, y) == 2; };
    std::vector<std::vector<bool>> seen(kTimelineMarkTop + 1, std::vector<bool>(320));
    std::vector<std::pair<int, int>> todo;
    const int bottom = own.top() + 15;
    for (int y = bottom; y <= bottom + 1; ++y) {
      for (int x = std::max(0, own.left() - 8); x < std::min(320, own.left() + 40); ++x) {
        if (!leader_colour(x, y)) continue;
        todo.push_back({x, y});
        seen[y][x] = true;
      }
    }
    bool reached = false;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      reached = reached || (x == timeline_x(own.year) && y == kTimelineMarkTop);
      for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (nx < 0 || nx >= 320 || ny < bottom || ny > kTimelineMarkTop || seen[ny][nx]) continue;
          if (!leader_colour(nx, ny)) continue;
          bool other = false;
          for (size_t j = 0; j < labels_.size(); ++j)
            other = other || (j != i && labels_[j].holds(nx, ny));
          if (other) continue;
          seen[ny][nx] = true;
          todo.push_back({nx, ny});
        }
      }
    }
    EXPECT_TRUE(reached);
  }
}

// Relative luminance of 0xRRGGBB.
double luminance(uint32_t rgb) {
  auto channel = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 255) + 0.7152 * channel(rgb >> 8 & 255) +
         0.0722 * channel(rgb & 255);
}

TEST_F(ChronalLine, EveryLabelReadsInEveryColourSet) {
  // Palette 0 on black: pixel values 0-3 are adapter colours 0, 2, 4, 6.
  const int adapter_colour[4] = {0, 2, 4, 6};
  for (size_t i = 0; i < labels_.size(); ++i) {
    const label& own = labels_[i];
    SCOPED_TRACE(std::to_string(own.year) + " label " + std::to_string(i));
    // Each text cell, its glyph rows (the bottom row carries the leader):
    // one colour under the text, one of the text.
    const int cells[2][2] = {{1, 2}, {0, kTimelineLabelWidth}};  // first cell, count: row 0, 1
    for (int row = 0; row < 2; ++row) {
      for (int c = cells[row][0]; c < cells[row][0] + cells[row][1]; ++c) {
        int count[4] = {};
        for (int y = own.top() + 8 * row; y < own.top() + 8 * row + 7; ++y)
          for (int x = own.left() + 8 * c; x < own.left() + 8 * c + 8; ++x) ++count[pixel(x, y)];
        int under = 0;
        for (int v = 1; v < 4; ++v) under = count[v] > count[under] ? v : under;
        int text = -1, colours = 0;
        for (int v = 0; v < 4; ++v) {
          if (count[v] == 0) continue;
          ++colours;
          if (v != under) text = v;
        }
        ASSERT_EQ(colours, 2) << "row " << row << " cell " << c;
        for (const std::string& name : pc::colour_set_names()) {
          const int set = pc::find_colour_set(name);
          const double a = luminance(pc::colour_in_set(set, adapter_colour[text]));
          const double b = luminance(pc::colour_in_set(set, adapter_colour[under]));
          const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
          EXPECT_GE(ratio, 3.0) << name << ": text " << text << " on " << under << ", row " << row
                                << " cell " << c;
        }
      }
    }
  }
}

}  // namespace
}  // namespace program_tests
