// lexor run headless: the title, a round of ten words, the judging of a, b
// and c in either case, Esc, and what it leaves in in.dat. Which letter is
// right comes from the transcript of a first run with the same clock: the
// three choices stand before Zun's answer, which names the right word when
// the choice was wrong.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

constexpr char kOutDat[] = "Ann\r\nLee\r\n0\r\n";
constexpr int kRound = 10;

struct question {
  std::vector<std::string> choices;  // a, b, c
  std::string named;                 // the word Zun names after a wrong choice, else empty
};

// The questions of a run as its transcript shows them.
std::vector<question> questions_of(const std::string& transcript) {
  std::vector<question> asked;
  const std::vector<std::string> lines = lines_of(transcript);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() > 3 && line[0] == 'a' && line.compare(1, 2, ". ") == 0) asked.push_back({});
    if (asked.empty()) continue;
    for (char letter : {'a', 'b', 'c'}) {
      if (line.size() > 3 && line[0] == letter && line.compare(1, 2, ". ") == 0)
        asked.back().choices.push_back(line.substr(3));
    }
    if (line == "The word is" && i + 1 < lines.size()) asked.back().named = lines[i + 1];
  }
  return asked;
}

// The right letters of a run in which every answer was `pressed`.
std::string right_letters(const std::string& transcript, char pressed) {
  std::string letters;
  for (const question& q : questions_of(transcript)) {
    if (q.named.empty()) {
      letters += pressed;
      continue;
    }
    for (std::size_t j = 0; j < q.choices.size(); ++j)
      if (q.choices[j] == q.named) letters += static_cast<char>('a' + j);
  }
  return letters;
}

class Lexor : public ::testing::Test {
 protected:
  void SetUp() override { folder_.write("out.dat", kOutDat); }
  RunResult run(const std::string& keys,
                const std::map<std::string, std::string>& extra = {}) const {
    std::map<std::string, std::string> env = {{"ZUN_CLOCK", "10:15:00"}};
    env.insert(extra.begin(), extra.end());
    return run_headless("lexor", folder_, {}, keys, env);
  }
  std::string in_dat_now() const { return read_dos(folder_, "in.dat"); }
  // The right letters of the round at this clock, from a first run.
  std::string learn_round() const {
    const RunResult first = run("{space}" + std::string(kRound, 'a'));
    EXPECT_EQ(first.exit_code, 0) << first.err;
    return right_letters(first.out, 'a');
  }
  ScratchFolder folder_;
};

// Rounds at several clocks: the definition shown above the choices never
// names one of them.
TEST_F(Lexor, NoDefinitionShownNamesAChoice) {
  for (const char* clock : {"08:00:00", "10:15:00", "13:31:07", "23:59:59"}) {
    SCOPED_TRACE(clock);
    const RunResult result = run("{space}" + std::string(kRound, 'a'), {{"ZUN_CLOCK", clock}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::vector<std::string> lines = lines_of(result.out);
    const std::vector<question> asked = questions_of(result.out);
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(kRound));
    std::size_t at = 0;
    for (const question& q : asked) {
      std::string definition;
      while (at < lines.size() && lines[at].rfind(" WORD ", 0) != 0) ++at;
      for (++at; at < lines.size() && lines[at].rfind("a. ", 0) != 0; ++at) {
        for (char c : " " + lines[at])
          definition += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      EXPECT_FALSE(definition.empty());
      for (const std::string& word : q.choices)
        EXPECT_FALSE(contains(definition, word)) << word << " in" << definition;
    }
  }
}

TEST_F(Lexor, TenDifferentQuestionsOfThreeDifferentWords) {
  const RunResult first = run("{space}" + std::string(kRound, 'a'));
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::vector<question> asked = questions_of(first.out);
  ASSERT_EQ(asked.size(), static_cast<std::size_t>(kRound)) << first.out;
  std::set<std::string> answers;
  const std::string letters = right_letters(first.out, 'a');
  ASSERT_EQ(letters.size(), static_cast<std::size_t>(kRound)) << first.out;
  for (int i = 0; i < kRound; ++i) {
    const question& q = asked[i];
    ASSERT_EQ(q.choices.size(), 3u);
    EXPECT_EQ(std::set<std::string>(q.choices.begin(), q.choices.end()).size(), 3u) << i;
    answers.insert(q.choices[letters[i] - 'a']);
  }
  EXPECT_EQ(answers.size(), static_cast<std::size_t>(kRound)) << "a word asked twice";
  EXPECT_TRUE(contains(first.out, "WORD 10 OF 10")) << first.out;
}

TEST_F(Lexor, AWholeRoundIsJudgedLetterByLetter) {
  const std::string letters = learn_round();
  ASSERT_EQ(letters.size(), static_cast<std::size_t>(kRound));
  std::string capitals, wrong;
  for (char letter : letters) {
    capitals += static_cast<char>(letter - 32);
    wrong += letter == 'a' ? 'b' : 'a';
  }
  const struct {
    std::string keys;
    int right;
  } cases[] = {{letters, kRound}, {capitals, kRound}, {wrong, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult result = run("{space}" + c.keys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.right, kRound));
    EXPECT_EQ(questions_of(result.out).size(), static_cast<std::size_t>(kRound));
    // Every wrong answer names the right word: the same round at the same clock.
    if (c.right == 0) {
      EXPECT_EQ(right_letters(result.out, '?'), letters);
    }
    EXPECT_TRUE(contains(result.out, "You knew " + std::to_string(c.right) + " of 10 words"))
        << result.out;
  }
}

TEST_F(Lexor, OtherKeysWaitAndEscKeepsTheAnswersSoFar) {
  const std::string letters = learn_round();
  ASSERT_EQ(letters.size(), static_cast<std::size_t>(kRound));
  const char wrong = letters[1] == 'a' ? 'c' : 'a';
  const RunResult result =
      run(std::string("x{space}d7{enter}{down}") + letters[0] + "z" + wrong + letters[2] + "{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(2, 3));
  EXPECT_FALSE(contains(result.out, "WORD 5 OF 10")) << result.out;
}

// The next question's screen keeps nothing of the last one: its choice
// rows are dark past their words, the picture's frame shows only its mark.
TEST_F(Lexor, TheNextQuestionStartsOnACleanScreen) {
  const std::string letters = learn_round();
  ASSERT_GE(letters.size(), 2u);
  const RunResult result = run(std::string("{space}") + letters[0] + "{dump second}{esc}",
                               {{"ZUN_SHOTS", folder_.path().string()}});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<question> asked = questions_of(result.out);
  ASSERT_GE(asked.size(), 2u);
  const std::string dump = folder_.read("second");
  ASSERT_EQ(dump.size(), 7u + pc::kScreenMemoryBytes);
  const uint8_t* screen = reinterpret_cast<const uint8_t*>(dump.data()) + 7;
  const int rows[] = {12, 14, 16};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(asked[1].choices[j]);
    // "a. " and the word from column 4; the score box starts at x 269.
    const int end_x = 8 * 3 + 8 * static_cast<int>(3 + asked[1].choices[j].size());
    int lit = 0;
    for (int y = 8 * rows[j] - 8; y < 8 * rows[j]; ++y) {
      for (int x = end_x; x < 269; ++x) lit += pc::image_pixel(screen, x, y) != 0;
    }
    EXPECT_EQ(lit, 0);
  }
}

TEST_F(Lexor, AMissingOutDatIsReportedAndWritesNoInDat) {
  std::filesystem::remove(folder_ / "out.dat");
  const RunResult result = run("{space}");
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_TRUE(contains(lower_case(result.out), "out.dat")) << result.out;
  EXPECT_FALSE(std::filesystem::exists(dos_file(folder_, "in.dat")));
}

TEST_F(Lexor, ANameIsShownAsTheMenuKeepsIt) {
  folder_.write("out.dat", "Bartholomewxyz\r\nLee\r\n0\r\n");
  const RunResult result = run("{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "Hello, Bartholome!")) << result.out;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
}

}  // namespace
}  // namespace program_tests
