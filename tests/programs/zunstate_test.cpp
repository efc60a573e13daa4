// zunstate run headless: the ways through the quiz and what it leaves in
// in.dat. The right answers of a whole run come from the transcript of a
// first run with the same clock, which shows every state's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"
#include "tests/programs/program_runner.h"

using namespace quizkit;

namespace program_tests {
namespace {

// The names file the quiz reads: CRLF lines with the first name, the last name and a number. The
// greetings checked below take "Ann" from its first line.
constexpr char kOutDat[] = "Ann\r\nLee\r\n1\r\n";
const std::string kNoInstructions = "n{enter}";

// Finds the file through dos_file, as the removal in the missing-files test does, so both mean the
// same name on disk.
bool dos_exists(const ScratchFolder& folder, const std::string& name) {
  return std::filesystem::exists(dos_file(folder, name));
}

// Compares whole lines, trailing spaces included. That tells "the one" from "the ones", and shows
// exactly where a sentence wraps, which a substring search could not.
bool has_line(const std::string& text, const std::string& wanted) {
  for (const std::string& line : lines_of(text))
    if (line == wanted) return true;
  return false;
}

// The answers that a run shows after each wrong one, in the order asked.
std::vector<std::string> revealed_answers(const std::string& transcript) {
  std::vector<std::string> answers;
  // The line "next time." marks a miss, and the first line after it that is not blank is the
  // answer. A marker with nothing after it adds no entry, so callers check the size before they
  // index or replay the list.
  const std::vector<std::string> lines = lines_of(transcript);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "next time.") continue;
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].find_first_not_of(' ') == std::string::npos) ++j;
    if (j < lines.size()) answers.push_back(lines[j]);
  }
  return answers;
}

std::string repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

// Each test gets a folder of its own, but several runs within one test share it: in.dat then holds
// the numbers of the latest run, and must be read before the next one.
class Zunstate : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.copy_game_data({"outline.PIC"});
    folder_.write("out.dat", kOutDat);
  }
  RunResult run(const std::string& keys) const {
    // The fixed clock makes the questions come in the same order each time. Without it, the
    // answers revealed by one run would not fit the questions of the next.
    return run_headless("zunstate", folder_, {}, keys, {{"ZUN_CLOCK", "09:30:00"}});
  }
  ScratchFolder folder_;
};

// Esc comes at the tenth question, which is on the screen but not answered, so in.dat says 0 right
// of 9 asked. The last Enter leaves the review of the missed states.
TEST_F(Zunstate, EscAfterNineWrongAnswersCountsNine) {
  const RunResult result =
      run(kNoInstructions + "1{enter}" + repeat("x{enter}", 9) + "{esc}{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(0, 9));
  EXPECT_TRUE(has_line(result.out, "the ones")) << result.out;
  EXPECT_EQ(revealed_answers(result.out).size(), 9u);
}

TEST_F(Zunstate, EveryModeAnsweredRightThroughout) {
  for (const std::string mode : {"1", "2", "3"}) {
    SCOPED_TRACE("mode " + mode);
    const std::string start = kNoInstructions + mode + "{enter}";
    // 48 wrong answers go through every question, and the extra Enter leaves the review that
    // follows misses. The second run has no misses, so its keys end with the last answer.
    const RunResult first = run(start + repeat("x{enter}", 48) + "{enter}");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(read_dos(folder_, "in.dat"), in_dat_text(0, 48));
    const std::vector<std::string> answers = revealed_answers(first.out);
    ASSERT_EQ(answers.size(), 48u) << first.out;

    std::string keys = start;
    // The answers are typed back in the order they were revealed, so the first one answers the
    // first question, and so on.
    for (const std::string& answer : answers) keys += answer + "{enter}";
    const RunResult second = run(keys);
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(48, 48));
    EXPECT_FALSE(contains(second.out, "Look at")) << second.out;
    EXPECT_FALSE(contains(second.out, "next time.")) << second.out;
  }
}

TEST_F(Zunstate, OneMissIsTheOne) {
  const std::string start = kNoInstructions + "2{enter}";
  const std::vector<std::string> answers =
      revealed_answers(run(start + repeat("x{enter}", 48) + "{enter}").out);
  ASSERT_EQ(answers.size(), 48u);
  // Only the first question is missed. The loop starts at 1 to skip its answer and types the other
  // 47, which gives 47 right of 48.
  std::string keys = start + "x{enter}";
  for (std::size_t i = 1; i < answers.size(); ++i) keys += answers[i] + "{enter}";
  const RunResult result = run(keys + "{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(47, 48));
  EXPECT_TRUE(has_line(result.out, "the one")) << result.out;
  EXPECT_TRUE(has_line(result.out, "<ENTER>.")) << result.out;
}

TEST_F(Zunstate, TypedAnswersIgnoreCase) {
  const std::string start = kNoInstructions + "1{enter}";
  const std::vector<std::string> answers =
      revealed_answers(run(start + repeat("x{enter}", 2) + "{esc}{enter}").out);
  ASSERT_EQ(answers.size(), 2u);
  // One answer goes in as all capitals and the other as all small letters, so the test holds
  // however the program spells them itself. With nothing missed, Esc alone ends the run.
  std::string shouted = answers[0];
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string quiet = lower_case(answers[1]);
  const RunResult result = run(start + shouted + "{enter}" + quiet + "{enter}{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(2, 2));
}

// After a wrong answer the typed-out answer stands whole before the next
// question is drawn, as the praise does: the screen, dumped every 0.1 s of
// the virtual clock, is still for about a second before its last change.
TEST_F(Zunstate, TheTypedOutAnswerIsHeldBeforeTheNextQuestion) {
  // 60 dumps 0.1 s apart cover six seconds, which must take in the typing of the answer, the pause
  // and the drawing of the next question.
  constexpr int kDumps = 60;
  for (const std::string mode : {"1", "2"}) {
    SCOPED_TRACE("mode " + mode);
    std::string keys = kNoInstructions + mode + "{enter}x{enter}";
    for (int i = 0; i < kDumps; ++i) keys += "{wait 0.1}{dump d" + std::to_string(i) + "}";
    const RunResult result = run(keys + "{esc}{enter}");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> dumps;
    for (int i = 0; i < kDumps; ++i) dumps.push_back(folder_.read("d" + std::to_string(i)));
    // Ends as the index of the first dump that shows the final picture. The dump just before it
    // belongs to the pause being measured.
    int last_change = 0;
    for (int i = 1; i < kDumps; ++i)
      if (dumps[i] != dumps[i - 1]) last_change = i;
    ASSERT_GT(last_change, 0);
    ASSERT_LT(last_change, kDumps - 1) << "the next question never came";
    // Counts the equal dumps that end at last_change - 1. If last_change is 30 and dumps 20 to 29
    // are alike, still ends at 10. The bound still < last_change keeps the index from going below
    // zero.
    int still = 1;
    while (still < last_change && dumps[last_change - 1 - still] == dumps[last_change - 1]) ++still;
    EXPECT_GE(still, 9) << "the finished answer stood " << still << " tenths of a second";
  }
}

// The colours a state's region holds on a dumped screen, counted from its
// point up to the borders.
std::array<int, 4> state_colours(const std::string& dump, const std::string& name) {
  // This draws in the test's own process, not in the quiz: the screen is reset first so that
  // nothing from an earlier call is counted with the dump.
  pc::testing::reset();
  set_screen();
  load_screen_file(dump);
  const state_row* state = nullptr;
  for (const state_row& row : kStateRows)
    if (lower_case(row.name) == lower_case(name)) state = &row;
  std::array<int, 4> counts = {};
  // An unknown name gives four zeros, so the checks that expect some pixels of a colour fail
  // instead of passing by accident.
  if (state == nullptr) return counts;
  std::vector<bool> seen(pc::kScreenWidth * pc::kScreenHeight, false);
  std::vector<std::array<int, 2>> pending = {{state->x, state->y}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    // This must come before the lookups in seen, because neighbours are pushed without checking
    // and may lie off the screen.
    if (x < 0 || y < 0 || x >= pc::kScreenWidth || y >= pc::kScreenHeight) continue;
    if (seen[y * pc::kScreenWidth + x]) continue;
    seen[y * pc::kScreenWidth + x] = true;
    const int colour = pc::read_pixel(x, y);
    // Colour 3 is the border: it is neither counted nor crossed, so counts[3] stays 0.
    if (colour == 3) continue;
    ++counts[colour];
    // Only the four straight neighbours are followed. Diagonal steps could slip through a slanting
    // border one pixel wide into the next state.
    pending.push_back({x + 1, y});
    pending.push_back({x - 1, y});
    pending.push_back({x, y + 1});
    pending.push_back({x, y - 1});
  }
  return counts;
}

TEST_F(Zunstate, EscUncoloursTheStateAskedSoOnlyTheMissedOnesStayGreen) {
  const std::string start = kNoInstructions + "1{enter}";
  const std::vector<std::string> answers =
      revealed_answers(run(start + repeat("x{enter}", 2) + "{esc}{enter}").out);
  ASSERT_EQ(answers.size(), 2u);
  // The first run supplied the names of the first two states. Here the first is missed and Esc
  // comes at the second; the dump is taken before Enter leaves the review.
  const RunResult result = run(start + "x{enter}{esc}{dump review}{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(0, 1));
  EXPECT_TRUE(has_line(result.out, "the one")) << result.out;
  const std::string dump = (folder_ / "review").string();
  // Index 1 is green and index 0 the empty background. The missed state must hold no background,
  // and the state left unanswered no green.
  const std::array<int, 4> missed = state_colours(dump, answers[0]);
  const std::array<int, 4> left = state_colours(dump, answers[1]);
  EXPECT_GT(missed[1], 0) << answers[0] << " should stay green";
  EXPECT_EQ(missed[0], 0) << answers[0];
  EXPECT_GT(left[0], 0) << answers[1];
  EXPECT_EQ(left[1], 0) << answers[1] << " was never counted but stays green";
}

// On the first page Zun stands by the key picture: every pixel around the
// key's "Esc" is the key picture's own, none of his.
TEST_F(Zunstate, ZunLeavesTheKeyPicturesEscWhole) {
  const RunResult result = run("y{enter}{dump page1}{esc}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  pc::testing::reset();
  set_screen();
  // The label's strings (E, s, c) alone give its box.
  for (int i = kKeyPictureStrings - 3; i < kKeyPictureStrings; ++i) draw_path(kKeyPicture[i]);
  // The box starts inside out so that the first lit pixel sets all four sides. If nothing is
  // drawn, left stays greater than right and the assertion below stops the test.
  int left = pc::kScreenWidth, right = -1, top = pc::kScreenHeight, bottom = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      if (pc::read_pixel(x, y) == 0) continue;
      // The box is one pixel wider than the label on each side: a lone pixel at x = 10 gives 9 to
      // 11.
      left = std::min(left, x - 1);
      right = std::max(right, x + 1);
      top = std::min(top, y - 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  ASSERT_LT(left, right);
  set_screen();
  for (const char* path : kKeyPicture) draw_path(path);
  // Holds the expected pixels row by row. The later loop walks the box in the same order, so
  // key[i] is the same spot on the dumped page.
  std::vector<int> key;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) key.push_back(pc::read_pixel(x, y));
  load_screen_file((folder_ / "page1").string());
  int covered = 0;
  for (int y = top, i = 0; y <= bottom; ++y)
    for (int x = left; x <= right; ++x, ++i) covered += pc::read_pixel(x, y) != key[i];
  EXPECT_EQ(covered, 0) << "pixels of Zun around the Esc label";
}

TEST_F(Zunstate, InstructionsInThreeGroupsThenTheLongerWrap) {
  // The three spaces turn the three groups of instructions. Esc at the first question then leaves
  // 0 right of 0 asked.
  const RunResult result = run("y{enter}   1{enter}{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(0, 0));
  EXPECT_TRUE(contains(result.out, "With this game you can learn the ")) << result.out;
  EXPECT_TRUE(contains(result.out, "Zun c/o Pelzor Learning Lab")) << result.out;
  // Shown instructions keep their width for the mode question.
  EXPECT_TRUE(has_line(result.out, "I will fill in the state on the ")) << result.out;
  EXPECT_TRUE(has_line(result.out, "map.  Do you want to:")) << result.out;
}

TEST_F(Zunstate, EscAtTheKeyPictureEndsTheGame) {
  // Leaving before the mode question still writes in.dat, with zeros, and the greeting that starts
  // with "OK, " is not reached.
  const RunResult result = run("y{enter}{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_dos(folder_, "in.dat"), in_dat_text(0, 0));
  EXPECT_FALSE(contains(result.out, "OK, ")) << result.out;
}

TEST_F(Zunstate, SkippedInstructionsWrapTheModeQuestionShorter) {
  const RunResult result = run(kNoInstructions + "{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(has_line(result.out, "OK, Ann, let's get started!")) << result.out;
  EXPECT_TRUE(has_line(result.out, "I will fill in the state on ")) << result.out;
  EXPECT_TRUE(has_line(result.out, "the map.  Do you want to:")) << result.out;
}

TEST_F(Zunstate, NamesFromOutDatKeepToTheirRow) {
  // The twelve letters of "Maximilianus" are cut to ten, and the control characters inside the
  // second name are dropped, leaving "Ann".
  const struct {
    const char* out_dat;
    const char* greeting;
  } cases[] = {
      {"Maximilianus\r\nLee\r\n1\r\n", "OK, Maximilian, let's get started!"},
      {"A\x07n\x1dn\r\nLee\r\n1\r\n", "OK, Ann, let's get started!"},
  };
  for (const auto& c : cases) {
    folder_.write("out.dat", c.out_dat);
    const RunResult result = run(kNoInstructions + "{esc}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(has_line(result.out, c.greeting)) << result.out;
  }
}

TEST_F(Zunstate, MissingOrShortFilesAreTheRuntimesReport) {
  // A screen-image header that promises the whole screen, and three bytes.
  const std::string short_picture = std::string("\xfd\x00\xb8\x00\x00\x00\x40", 7) + "abc";
  // The length 7 given for short_picture is needed because its header holds zero bytes, which
  // would otherwise end the string early. The picture cases type keys up to the choice of mode;
  // the names cases need only Esc.
  const struct {
    std::string name;
    bool removed;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"out.dat", true, "", "{esc}"},
      {"outline.PIC", true, "", "n{enter}1{enter}"},
      {"outline.PIC", false, short_picture, "n{enter}1{enter}"},
      {"out.dat", false, "Ann\r\n", "{esc}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's removed or shortened file out of the next.
    ScratchFolder folder;
    folder.copy_game_data({"outline.PIC"});
    folder.write("out.dat", kOutDat);
    if (c.removed) {
      std::filesystem::remove(dos_file(folder, c.name));
    } else {
      folder.write(c.name, c.bytes);
    }
    const RunResult result = run_headless("zunstate", folder, {}, c.keys);
    EXPECT_NE(result.exit_code, 0);
    // 124 is the code for a key script that ran out, so this rules out a program that merely went
    // on waiting for keys instead of reporting the file.
    EXPECT_NE(result.exit_code, 124) << result.err;
    EXPECT_TRUE(contains(lower_case(result.out), lower_case(c.name))) << result.out;
    EXPECT_FALSE(dos_exists(folder, "in.dat"));
  }
}

}  // namespace
}  // namespace program_tests
