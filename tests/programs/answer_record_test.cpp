// The answer record of the real driver: every activity played headless, each
// answer of the key script a line of answers.csv; a program run alone
// records nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

// Runs the programs headless with scripted keys or arguments and checks the files they leave. One
// test plays five activities through the driver and compares the record with the expected lines,
// one runs a quiz by itself and expects no record, and one hands prepared records to the report.
// Each test works in its own scratch folder; they share only this header, which the first expects
// as output and the last writes into its input.
const std::string kAnswersHeader =
    "time,computer,round,first name,last name,activity,mode,item,answer,right";

TEST(AnswerRecord, EveryActivitysAnswersAreRecordedAsTyped) {
  ScratchFolder play;
  // At 09:30:00 the rounds ask what the lines below name.
  const std::string keys =
      "Ann{enter}Lee{enter}x"
      "{down}{enter}n{enter}1{enter}new mexico{enter}x{enter}{esc}{enter}kn"      // the states quiz
      "{down}{down}{enter}3{enter}a{esc}kn"                                       // landmarks
      "{enter}{space}a{esc}kn"                                                    // Terms
      "{down}{down}{down}{enter}{space}a{esc}{enter}kn"                           // Timeline
      "{down}{down}{down}{down}{enter}ohio{enter}indiana{enter}{enter}{enter}kn"  // Your Life
      "{up}{enter}";
  // The fixed clock makes the questions repeatable, so the keys, this time and the expected lines
  // must be changed together.
  const RunResult run = run_headless("zungeo", play, {"--dir", play.path().string()}, keys,
                                     {{"ZUN_CLOCK", "09:30:00"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::vector<std::string> lines = lines_of(play.read("answers.csv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kAnswersHeader);
  // What each answer was, after its time, origin and round.
  const std::vector<std::string> expected = {
      "Ann,Lee,\"States, Etc.\",state,New Mexico,new mexico,right",
      "Ann,Lee,\"States, Etc.\",state,Delaware,x,wrong",
      "Ann,Lee,Landmarks,,Independence and Lake of the Ozarks are in,Missouri,right",
      "Ann,Lee,Terms,,compass rose,compass rose,right",
      "Ann,Lee,Timeline,,Alabama or Michigan,Alabama,right",
      "Ann,Lee,Your Life,neighbor of Ohio,Indiana,indiana,right",
      "Ann,Lee,Your Life,neighbor of Ohio,Michigan,,wrong",
      "Ann,Lee,Your Life,neighbor of Ohio,Kentucky,,wrong",
      "Ann,Lee,Your Life,neighbor of Ohio,West Virginia,,wrong",
      "Ann,Lee,Your Life,neighbor of Ohio,Pennsylvania,,wrong",
  };
  // Stops on a wrong count, because the loop below reads lines[i + 1] for each expected entry;
  // index 0 is the header.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  // Time, computer and round are checked by shape, not value. Group 1 takes the 16 hex digits of
  // the computer, group 2 the round, which unlike the time carries milliseconds.
  const std::regex start(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,([0-9a-f]{16}),(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}),)");
  std::vector<std::string> origins, rounds;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[i + 1], match, start)) << lines[i + 1];
    // regex_search may match anywhere in the line, so position 0 proves that nothing precedes the
    // time. The suffix is then everything from the first name on.
    EXPECT_EQ(match.position(0), 0);
    EXPECT_EQ(match.suffix().str(), expected[i]);
    origins.push_back(match[1]);
    rounds.push_back(match[2]);
  }
  // The ten lines are two from the states quiz, one each from Landmarks, Terms and Timeline, and
  // five from Your Life.
  EXPECT_EQ(std::count(origins.begin(), origins.end(), origins[0]), 10) << "one computer";
  EXPECT_EQ(rounds[0], rounds[1]) << "one round of the states quiz";
  EXPECT_NE(rounds[1], rounds[2]);
  EXPECT_FALSE(play.exists("answers.dat")) << "the hand-off is taken in";
  // results.csv and in.dat stay as they were without the record.
  EXPECT_EQ(lines_of(play.read("results.csv")).size(), 6u);
}

TEST(AnswerRecord, AProgramRunAloneRecordsNothing) {
  ScratchFolder folder;
  folder.copy_game_data();
  folder.write("out.dat", "Ann\r\nLee\r\n1\r\n");
  const RunResult run = run_headless("zunstate", folder, {}, "n{enter}1{enter}x{enter}{esc}{enter}",
                                     {{"ZUN_CLOCK", "09:30:00"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The single answer x is wrong, giving 0 right of 1 asked. This also shows that a question was
  // answered, so the missing answer files below do not come from an empty run.
  EXPECT_EQ(read_dos(folder, "in.dat"), in_dat_text(0, 1));
  EXPECT_FALSE(folder.exists("answers.dat"));
  EXPECT_FALSE(folder.exists("answers.csv"));
}

TEST(AnswerRecord, TheReportMergesFilesAndSaysWhatItCouldNotRead) {
  ScratchFolder folder;
  // The empty field after Terms is the mode, and the tags in the last name serve the last check of
  // this test.
  const std::string line =
      "2026-05-04T09:30:01,aaaaaaaaaaaaaaaa,2026-05-04T09:30:00.000,Bo,<b>Day</b>,Terms,,mesa,"
      "butte,wrong\n";
  // A cut line, and one far longer than any answer.
  folder.write("one.csv", kAnswersHeader + "\n" + line + "2026-05-04T09:30:01,aaaa\n" +
                              std::string(100000, 'x') + "\n");
  fs::create_directories(folder / "copy");
  folder.write("copy/answers.csv", kAnswersHeader + "\n" + line);
  folder.write("results.csv", "time,first name,last name,activity,right,asked\n");
  // The report gets a file, a folder holding an answers.csv, and a file with another header.
  const RunResult run = run_headless(
      "zungeo", folder, {"--report", "one.csv", "copy", "results.csv", "--out", "teacher"});
  // Unreadable input is reported on stderr but does not fail the run.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> said = lines_of(run.err);
  ASSERT_EQ(said.size(), 2u) << run.err;
  EXPECT_TRUE(
      contains(said[0], "one.csv: 2 lines are no answers and left out (the first is line 3)"))
      << said[0];
  EXPECT_TRUE(contains(said[1], "results.csv is not an answer record")) << said[1];
  const std::string html = folder.read("teacher/report.html");
  EXPECT_TRUE(contains(html, "1 answer of 1 child")) << "the copy's line counts once";
  // The name must reach the page as text, with its angle brackets escaped.
  EXPECT_TRUE(contains(html, "<td>Bo &lt;b&gt;Day&lt;/b&gt;</td><td>Terms</td>"));
}

}  // namespace
}  // namespace program_tests
