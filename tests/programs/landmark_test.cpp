// landmark run headless: the question count, the choices, the throw's
// judgement and what the quiz leaves in in.dat. Which letter is right comes
// from the transcript of a first run with the same clock, which shows the
// three choices and then the right state.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

// Feeds scripted keys to the landmark program and judges each run by its exit code, its
// transcript, in.dat, the sound log or screen dumps. The fixture lays out the data files and holds
// the clock still, so a later run meets the same questions and a test can replay letters that
// right_letters read from an earlier transcript. Runs within one test share the fixture's folder,
// while the damaged-file cases each build their own.
constexpr char kOutDat[] = "Ann\r\nLee\r\n2\r\n";
const std::string kPrompt = "How many questions? (3-20) ";

// The right letter of each question answered in a run: the choices stand on
// the three lines before the message that names the right state.
std::vector<char> right_letters(const std::string& transcript) {
  // Each answered question adds one letter, whether the answer was right or wrong. If the named
  // state matches none of the three lines, nothing is added, which is why callers check the size
  // before using the letters.
  std::vector<char> letters;
  const std::vector<std::string> lines = lines_of(transcript);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::string state;
    const std::string& line = lines[i];
    const std::string sorry = "Sorry, it's ";
    const std::string right = " is right!";
    if (line.rfind(sorry, 0) == 0 && line.size() > sorry.size() + 1) {
      // Cuts the lead-in and the one closing character, so "Sorry, it's Ohio." gives "Ohio". The
      // size test above makes sure that at least one character of the name remains.
      state = line.substr(sorry.size(), line.size() - sorry.size() - 1);
    } else if (line.size() > right.size() &&
               line.compare(line.size() - right.size(), right.size(), right) == 0) {
      state = line.substr(0, line.size() - right.size());
    } else {
      continue;
    }
    // The line three above the message is choice a, the next b, the nearest c.
    for (int j = 0; j < 3; ++j)
      if (lines[i - 3 + j] == state) letters.push_back(static_cast<char>('a' + j));
  }
  return letters;
}

class Landmark : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.copy_game_data({"ZUNDATA.DAT"});
    folder_.write("out.dat", kOutDat);
  }
  RunResult run(const std::string& keys,
                const std::map<std::string, std::string>& extra = {}) const {
    std::map<std::string, std::string> env = {{"ZUN_CLOCK", "14:05:00"}};
    // insert leaves existing keys alone, so extra can add variables such as the sound log but
    // cannot replace the fixed clock.
    env.insert(extra.begin(), extra.end());
    return run_headless("landmark", folder_, {}, keys, env);
  }
  std::string in_dat_now() const { return read_dos(folder_, "in.dat"); }
  ScratchFolder folder_;
};

TEST_F(Landmark, CountsOutsideThreeToTwentyAreRefused) {
  for (const std::string refused : {"2", "21", "0", "99"}) {
    SCOPED_TRACE(refused);
    const std::string log = (folder_ / "sound.log").string();
    const RunResult result = run(refused + "{enter}{esc}", {{"ZUN_SOUND_LOG", log}});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
    // The beep, the prompt line blanked over the digits, the prompt again.
    EXPECT_TRUE(contains(folder_.read("sound.log"), " 1331\n"));
    const std::vector<std::string> lines = lines_of(result.out);
    bool blanked = false;
    int prompts = 0;
    for (const std::string& line : lines) {
      // The prompt is 27 characters long, and two more cover the longest refused count, so the
      // line must be exactly 29 spaces.
      blanked = blanked || line == std::string(kPrompt.size() + 2, ' ');
      prompts += line.rfind(kPrompt, 0) == 0;
    }
    EXPECT_TRUE(blanked) << result.out;
    EXPECT_EQ(prompts, 2) << result.out;
    // The blank to fill in appears once a quiz starts, as the next test expects, so its absence
    // shows that no question was asked.
    EXPECT_FALSE(contains(result.out, "_______.")) << result.out;
  }
}

TEST_F(Landmark, ThreeAndTwentyStartAQuiz) {
  for (const std::string count : {"3", "20"}) {
    const RunResult result = run(count + "{enter}{esc}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "_______.")) << result.out;
    // Esc came before any answer, so the total is 0 and not the 3 or 20 asked for.
    EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
  }
}

TEST_F(Landmark, RightWrongAndCapitalLetters) {
  // Three answers finish the quiz without an Esc, and any letter will do, since each answer makes
  // the program name the right state.
  const RunResult first = run("3{enter}aaa");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::vector<char> letters = right_letters(first.out);
  ASSERT_EQ(letters.size(), 3u) << first.out;

  std::string right, capitals, wrong;
  for (char letter : letters) {
    right += letter;
    // Lower and upper case lie 32 apart in ASCII: 'a' is 97 and 'A' is 65.
    capitals += static_cast<char>(letter - 32);
    wrong += letter == 'a' ? 'b' : 'a';
  }
  const struct {
    std::string keys;
    int right;
  } cases[] = {{right, 3}, {capitals, 3}, {wrong, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult result = run("3{enter}" + c.keys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.right, 3));
    // The questions and the order of their choices must not depend on the answers given.
    EXPECT_EQ(right_letters(result.out), letters);
    // Between the questions only: none after the last answer.
    int next_messages = 0;
    for (const std::string& line : lines_of(result.out)) next_messages += line == "Next question";
    EXPECT_EQ(next_messages, 2) << result.out;
  }
}

TEST_F(Landmark, OtherKeysAreIgnoredWhileAChoiceWaits) {
  const RunResult first = run("3{enter}a{esc}");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::vector<char> letters = right_letters(first.out);
  ASSERT_EQ(letters.size(), 1u);
  const std::string right(1, letters[0]);
  // Had d, 7, the arrow or Enter counted as an answer, in.dat would show more than one question.
  const RunResult result = run("3{enter}d7{down}{enter}" + right + "{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(1, 1));
}

TEST_F(Landmark, EscWhileAChoiceWaitsKeepsTheAnswersSoFar) {
  const RunResult result = run("5{enter}aa{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<char> letters = right_letters(result.out);
  ASSERT_EQ(letters.size(), 2u);
  // Both answers were a, so the score is the number of questions whose right letter is a: letters
  // b and a give 1 of 2.
  const int right = (letters[0] == 'a') + (letters[1] == 'a');
  EXPECT_EQ(in_dat_now(), in_dat_text(right, 2));
}

TEST_F(Landmark, TheThrowSoundsOnTheSpeaker) {
  const std::string log_path = (folder_ / "sound.log").string();
  const RunResult result = run("3{enter}a{esc}", {{"ZUN_SOUND_LOG", log_path}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // A tone is logged as its timer divisor, 1193180 divided by the frequency: 450 Hz gives 2651.5,
  // hence either neighbour is accepted.
  const std::string log = folder_.read("sound.log");
  // The flight rises from 450 Hz; the rumble is below 52 Hz.
  EXPECT_TRUE(contains(log, " 2651\n") || contains(log, " 2652\n")) << log;
  int rumble = 0;
  for (const std::string& line : lines_of(log)) {
    const std::size_t blank = line.find(' ');
    // Lines that end in "off" carry no number, and std::stoi would throw on them.
    if (blank == std::string::npos || line.substr(blank + 1) == "off") continue;
    const int divisor = std::stoi(line.substr(blank + 1));
    // Accepts 37 to 51 Hz, that is divisors 23394 to 32249, with one to spare at each end for
    // rounding.
    rumble += divisor >= 1193180 / 51 - 1 && divisor <= 1193180 / 37 + 1;
  }
  EXPECT_GE(rumble, 10) << log;
}

// A throw draws and wipes the stick's lines over Zun and puts everything it
// moved away again: below the band that the next question clears, the scene
// is as it was, whatever the answer.
TEST_F(Landmark, AThrowLeavesNoTraceBelowTheClearedBand) {
  const RunResult result = run("3{enter}{dump before}a{dump after}b{dump last}{esc}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string before = folder_.read("before");
  ASSERT_EQ(before.size(), 16391u);
  for (const std::string name : {"after", "last"}) {
    const std::string after = folder_.read(name);
    ASSERT_EQ(after.size(), before.size());
    for (int y = 165; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // These two boxes reach below row 165 but are left out of the comparison.
        const bool cleared =
            (x >= 208 && x <= 238 && y <= 181) || (x >= 152 && x <= 174 && y <= 190);
        if (cleared) continue;
        // After a 7-byte header come the even rows, then the odd rows 8192 bytes on, 80 bytes a
        // row and four pixels a byte, the leftmost in the top bits. Pixel (5, 165) is at 7 + 8192
        // + 82 * 80 + 1 = 14760, shift 4.
        const std::size_t at = 7 + (y & 1) * 8192 + (y >> 1) * 80 + x / 4;
        const int shift = 6 - 2 * (x & 3);
        ASSERT_EQ((after[at] >> shift) & 3, (before[at] >> shift) & 3)
            << name << " " << x << "," << y;
      }
    }
  }
}

TEST_F(Landmark, MissingShortOrDamagedFilesAreTheRuntimesReport) {
  // Every value takes three bytes, "0" and a line end, so the cases below can cut or replace whole
  // values by offsets that are multiples of 3.
  std::string numbers;
  for (int i = 0; i < 2539; ++i) numbers += "0\r\n";
  const struct {
    std::string name;
    bool removed;
    std::string bytes;
  } cases[] = {
      {"ZUNDATA.DAT", true, ""},
      {"ZUNDATA.DAT", false, numbers.substr(0, numbers.size() - 3)},
      {"ZUNDATA.DAT", false, "52," + numbers.substr(3, 30) + "4x," + numbers.substr(33)},
      {"ZUNDATA.DAT", false, "52,40000," + numbers.substr(6)},
      {"out.dat", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.bytes.substr(0, 12));
    // A new folder for each case keeps one case's damage from the next and lets the check for a
    // missing in.dat mean something.
    ScratchFolder folder;
    folder.copy_game_data({"ZUNDATA.DAT"});
    folder.write("out.dat", kOutDat);
    if (c.removed) {
      std::filesystem::remove(dos_file(folder, c.name));
    } else {
      folder.write(c.name, c.bytes);
    }
    const RunResult result = run_headless("landmark", folder, {}, "3{enter}{esc}");
    EXPECT_EQ(result.exit_code, 1) << result.err;
    // Both sides are lowered because the report may spell the file name in another case.
    EXPECT_TRUE(contains(lower_case(result.out), lower_case(c.name))) << result.out;
    EXPECT_FALSE(std::filesystem::exists(dos_file(folder, "in.dat")));
    // The failure must come before the title page is shown.
    EXPECT_FALSE(contains(result.out, "Landmarks & Cities")) << result.out;
  }
}

}  // namespace
}  // namespace program_tests
