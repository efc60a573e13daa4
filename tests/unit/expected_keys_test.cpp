// What the programs say they wait for: each key of a whole run is taken
// while its wait declares the keys that mean something there, so that a
// page without a keyboard can offer just those.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "landmarks/landmarks.h"
#include "platform/pc.h"
#include "shell/shell.h"
#include "statequiz/statequiz.h"
#include "tests/unit/quizkit_test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs whole programs from key scripts and compares, key by key, what each program had declared
// when the key was taken. A declaration reads as kind, characters and named keys, parted by bars.
// The table gives each case its entry point, script, exit code and declarations, which expanded()
// unrolls to one line a key. The cases share the state behind pc and one folder, so the loop sets
// both up afresh before each run.
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Must stay below kLetters, because globals in one file are initialised from top to bottom. The
// order of the characters counts too, since declarations are compared as exact text.
const std::string kFreeAnswer = " '-./0123456789:" + kLetters;

class ExpectedKeysTest : public ::testing::Test {
 protected:
  // The programs and the loop use out.dat and in.dat by bare name, so the test moves into a folder
  // of its own.
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
  }
  // Members are destroyed after TearDown, so the process has left the folder before folder_ goes.
  void TearDown() override { fs::current_path(previous_); }
  quizkit_tests::ScratchFolder folder_;
  fs::path previous_;
};

// One line a key: what was declared when it was taken; a number before a
// line stands for that many keys alike.
std::vector<std::string> expanded(const std::vector<std::pair<int, std::string>>& runs) {
  std::vector<std::string> lines;
  // A pair {2, menu} adds two equal lines, as for {down} and {enter} in the first case.
  for (const auto& [count, line] : runs) lines.insert(lines.end(), count, line);
  return lines;
}

TEST_F(ExpectedKeysTest, EveryWaitOfARunDeclaresWhatItTakes) {
  // The counts in declared must add up to the keys in the script, a braced name being one key: the
  // first case has 4 + 4 + 1 + 2 = 11.
  struct run_case {
    const char* what;
    pc::ProgramEntry entry;
    int argc;  // 2: the menu's return run, with in.dat
    const char* keys;
    int code;
    std::vector<std::pair<int, std::string>> declared;
  };
  const std::string name = "typing|" + kLetters + "|enter bs";
  const std::string menu = "menu||up down enter";
  // An any_key wait names Enter as the key to offer, yet the scripts answer it with x or k. In the
  // last case the second Enter after "in" is an empty line, and it is still taken by a typing
  // wait.
  const run_case cases[] = {
      {"the names, the doorbell and the menu",
       shell::run_geomenu,
       1,
       "Ann{enter}Lee{enter}x{down}{enter}",
       6,
       {{4, name}, {4, name}, {1, "any_key||enter"}, {2, menu}}},
      {"the certificate and its printout question",
       shell::run_geomenu,
       2,
       "kn{enter}",
       7,
       {{1, "any_key||enter"}, {1, "choice|yn|"}, {1, menu}}},
      {"the states quiz: instructions, mode, a typed answer, the end",
       run_zunstate,
       1,
       "y{enter} {esc}",
       0,
       {{2, "typing|ynYN|enter bs esc"}, {1, "choice||space esc"}, {1, "choice||space esc"}}},
      {"the states quiz's typed answer",
       run_zunstate,
       1,
       "n{enter}3{enter}x{enter}{esc}{enter}",
       0,
       {{2, "typing|ynYN|enter bs esc"},
        {2, "typing|123|enter bs esc"},
        {3, "typing|" + kFreeAnswer + "|enter bs esc"},
        {1, "choice||enter"}}},
      {"the landmarks quiz: the count and a choice",
       run_landmark,
       1,
       "3{enter}a{esc}",
       0,
       {{2, "typing|0123456789|enter bs esc"}, {2, "choice|abc|esc"}}},
      {"the states quiz by name, with its instructions",
       run_zunstate,
       1,
       "y{enter}{space}{space}{space}1{enter}oh{enter}{esc}{enter}",
       0,
       {{2, "typing|ynYN|enter bs esc"},
        {3, "choice||space esc"},
        {2, "typing|123|enter bs esc"},
        {4, "typing|" + kFreeAnswer + "|enter bs esc"},
        {1, "choice||enter"}}},
      {"the certificate printed",
       shell::run_geomenu,
       2,
       "kyy{enter}{enter}",
       7,
       {{1, "any_key||enter"}, {2, "choice|yn|"}, {1, "any_key||enter"}, {1, menu}}},
      {"the certificate and a printer that is no Epson",
       shell::run_geomenu,
       2,
       "kyn{enter}{enter}",
       7,
       {{1, "any_key||enter"}, {2, "choice|yn|"}, {1, "any_key||enter"}, {1, menu}}},
      {"Terms",
       run_lexor,
       1,
       "{space}a{esc}",
       0,
       {{1, "choice||space esc"}, {2, "choice|abc|esc"}}},
      {"Timeline",
       run_chronal,
       1,
       "{space}a{esc}{enter}",
       0,
       {{1, "choice||space esc"}, {2, "choice|ab|esc"}, {1, "choice||enter esc"}}},
      {"Your Life: the state, the neighbours and the end",
       run_mybio,
       1,
       "ohio{enter}in{enter}{enter}{enter}",
       0,
       {{5, "typing|" + kFreeAnswer + "|enter bs esc"},
        {4, "typing| " + kLetters + "|enter bs esc"},
        {1, "choice||enter esc"}}},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset comes first, so it clears what the last case left and not the folder and script set
    // for this one.
    pc::testing::reset();
    pc::set_data_folder(ZUN_GAME_DIR);
    ASSERT_TRUE(pc::testing::set_key_script(c.keys));
    // Both files are written again for each case, since a program may have changed them, and each
    // stream closes at once so the program finds full files.
    std::ofstream("out.dat", std::ios::binary) << "Ann\r\nLee\r\n1\r\n";
    std::ofstream("in.dat", std::ios::binary) << " 7 \r\n 10 \r\n";
    // The menu's first run must find no names, or it would not ask for them; its return run takes
    // them from out.dat.
    if (c.argc == 1 && c.entry == shell::run_geomenu) fs::remove("out.dat");
    char program[] = "program";
    char argument[] = "1";
    char* argv[] = {program, argument, nullptr};
    EXPECT_EQ(pc::run_program(c.argc, argv, c.entry), c.code);
    // Whole lists are compared, so a script key that was never taken fails the case as surely as a
    // wrong declaration.
    EXPECT_EQ(pc::testing::keys_expected_at_reads(), expanded(c.declared));
    EXPECT_EQ(pc::expected_keys().kind, pc::WaitKind::none) << "a wait outlived its program";
  }
}

}  // namespace
