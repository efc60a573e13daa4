// chronal run headless: the round of ten pairs, the judgement of each
// answer, Esc, and what it leaves in in.dat. Which letter is right comes from
// the transcript of a first run with the same clock, answered a throughout:
// a wrong answer names the right letter ("b was first,").
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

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
    wrong = wrong || line == "b was first,";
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

TEST_F(Chronal, EscAtTheTitleWritesNothingAsked) {
  const RunResult result = run("{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
  EXPECT_TRUE(contains(result.out, "Hello, Ann!")) << result.out;
  EXPECT_FALSE(left_hook_in_place(result)) << result.err;
}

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

}  // namespace
}  // namespace program_tests
