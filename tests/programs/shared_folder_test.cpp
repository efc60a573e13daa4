// A play folder that several games and players share, on the real driver:
// games at once, records that other programs wrote, links and pipes, reads
// that fail, and games cut off at the worst moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "time,first name,last name,activity,right,asked";
// Names, Terms ended at once, the certificate without a printout, the goodbye.
const std::string kTermsCycle = "Ann{enter}Lee{enter}x{enter}{esc}kn{up}{enter}";
const std::string kTermsCyclePrinting =
    "Ann{enter}Lee{enter}x{enter}{esc}kyYk{wait 5}kk{up}{enter}";

class SharedFolder : public ::testing::Test {
 protected:
  // A whole cycle of the driver from a folder of its own, playing in play_.
  RunResult play(const std::string& keys, const std::map<std::string, std::string>& env = {},
                 const std::vector<std::string>& extra = {}) const {
    ScratchFolder work;
    return play_from(work, keys, env, extra);
  }
  RunResult play_from(const ScratchFolder& work, const std::string& keys,
                      std::map<std::string, std::string> env = {},
                      const std::vector<std::string>& extra = {}) const {
    work.write("keys.txt", keys);
    std::vector<std::string> args = {"--headless", "--keys", (work / "keys.txt").string(), "--dir",
                                     play_.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    env.emplace("ZUN_CLOCK", "09:30:00");
    return run_headless("zungeo", work, args, "", env);
  }
  // The data lines of the record, without the header.
  std::vector<std::string> records() const {
    std::vector<std::string> lines = lines_of(play_.read("results.csv"));
    lines.erase(std::remove(lines.begin(), lines.end(), kHeader), lines.end());
    return lines;
  }
  // Every file of the play folder whose name marks it unfinished.
  std::vector<std::string> unfinished() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(play_.path()))
      if (entry.path().extension() == ".part") names.push_back(entry.path().string());
    return names;
  }
  ScratchFolder play_;
};

// What follows the time stamp of a record line.
std::string after_time(const std::string& line) { return line.size() > 20 ? line.substr(20) : ""; }

std::string rounds(const std::string& names, const std::string& round, int count) {
  std::string keys = names;
  for (int i = 0; i < count; ++i) keys += round;
  return keys + "{up}{enter}";
}

// Two games at once in one play folder: neither takes the other's names or
// score, neither stops, and every round of both is in the record.
TEST_F(SharedFolder, TwoGamesAtOnceKeepTheirOwnNamesAndScores) {
  constexpr int kRounds = 20;
  // Ann: the states quiz, two wrong answers; Bob: Terms, ended at once.
  const std::string ann =
      rounds("Ann{enter}Lee{enter}x", "{down}{enter}n{enter}1{enter}x{enter}x{enter}{esc}{enter}kn",
             kRounds);
  const std::string bob = rounds("Bob{enter}Day{enter}x", "{enter}{esc}kn", kRounds);
  ScratchFolder ann_work, bob_work;
  auto ann_game = std::async(std::launch::async, [&] { return play_from(ann_work, ann); });
  auto bob_game = std::async(std::launch::async, [&] { return play_from(bob_work, bob); });
  const RunResult ann_run = ann_game.get();
  const RunResult bob_run = bob_game.get();
  ASSERT_EQ(ann_run.exit_code, 0) << ann_run.err;
  ASSERT_EQ(bob_run.exit_code, 0) << bob_run.err;
  int ann_lines = 0, bob_lines = 0;
  for (const std::string& line : records()) {
    const std::string record = after_time(line);
    if (record == "Ann,Lee,\"States, Etc.\",0,2")
      ++ann_lines;
    else if (record == "Bob,Day,Terms,0,0")
      ++bob_lines;
    else
      ADD_FAILURE() << "a line of neither game: " << line;
  }
  EXPECT_EQ(ann_lines, kRounds);
  EXPECT_EQ(bob_lines, kRounds);
}

// While another game holds the play folder, a game passes its names in a
// folder of its own, says so in one line, and still records and prints in
// the play folder.
TEST_F(SharedFolder, ASecondGamePassesItsNamesInAFolderOfItsOwn) {
  play_.write("out.dat", "Zed\r\nZim\r\n2\r\n");
  const int other_game = ::open((play_ / "zungeo.lock").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(other_game, 0);
  ASSERT_EQ(::flock(other_game, LOCK_EX | LOCK_NB), 0);
  const RunResult run = play(kTermsCyclePrinting);
  ::close(other_game);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.err, "zungeo: another game is playing in " + play_.path().string() +
                                    "; this one passes its names and score in " +
                                    (play_ / "games" / "2").string() + "\n"))
      << run.err;
  EXPECT_EQ(play_.read("out.dat"), "Zed\r\nZim\r\n2\r\n");
  EXPECT_EQ(play_.read("games/2/out.dat"), "Ann\r\nLee\r\n5\r\n");  // the goodbye's
  const std::vector<std::string> lines = records();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(after_time(lines[0]), "Ann,Lee,Terms,0,0");
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(play_ / "printouts"))
    pages += entry.path().extension() == ".pdf";
  EXPECT_EQ(pages, 1);
}

// A record saved by an editor or a spreadsheet, or put in the game's way.
TEST_F(SharedFolder, TheRecordAsOtherProgramsLeftIt) {
  const std::string earlier = kHeader + "\n2024-01-02T03:04:05,Bo,Li,Terms,1,2";
  struct Case {
    const char* what;
    std::function<void(const ScratchFolder&)> leave;
    std::string says;      // on standard error; "" for nothing
    std::string expected;  // the record afterwards, "" where the game adds a line
  };
  const Case cases[] = {
      {"without its last line end",
       [&](const ScratchFolder& f) { f.write("results.csv", earlier); }, "", ""},
      {"a link to someone else's file",
       [](const ScratchFolder& f) {
         f.write("theirs.txt", "theirs");
         fs::create_symlink(f / "theirs.txt", f / "results.csv");
       },
       "results.csv: it is a link, which the game does not follow", "theirs"},
      {"a link to a full device",
       [](const ScratchFolder& f) { fs::create_symlink("/dev/full", f / "results.csv"); },
       "results.csv: it is a link, which the game does not follow", ""},
      {"a named pipe", [](const ScratchFolder& f) { ::mkfifo((f / "results.csv").c_str(), 0666); },
       "results.csv: it is not a regular file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(play_ / "results.csv");
    fs::remove_all(play_ / "theirs.txt");
    c.leave(play_);
    const RunResult run = play(kTermsCycle);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (c.says.empty()) {
      EXPECT_EQ(run.err, "");
      const std::vector<std::string> lines = lines_of(play_.read("results.csv"));
      ASSERT_EQ(lines.size(), 3u) << play_.read("results.csv");
      EXPECT_EQ(lines[1], "2024-01-02T03:04:05,Bo,Li,Terms,1,2");
      EXPECT_EQ(after_time(lines[2]), "Ann,Lee,Terms,0,0");
      continue;
    }
    EXPECT_TRUE(contains(run.err, "zungeo: cannot add to the results file " +
                                      (play_ / "results.csv").string() + ": "))
        << run.err;
    EXPECT_TRUE(contains(run.err, c.says)) << run.err;
    EXPECT_FALSE(contains(run.err, "cut")) << run.err;
    if (!c.expected.empty()) {
      EXPECT_EQ(play_.read("theirs.txt"), c.expected);
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A name that another program put in out.dat is recorded as the game shows
// it: the file stays UTF-8, and no control character reaches it.
TEST_F(SharedFolder, NamesAreRecordedAsTheGameShowsThem) {
  play_.write("out.dat", std::string("J\xE9r\x1B[2J\r\nLee\x01\r\n1\r\n"));
  play_.write("underway.dat", "Terms\n");
  // Resumed at the menu with those names: Terms, Esc, no printout, goodbye.
  const RunResult run = play("{enter}{esc}kn{up}{enter}", {}, {"--resume"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> lines = records();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(after_time(lines[0]), "J\xEF\xBF\xBDr\xE2\x86\x90[2J,Lee\xE2\x98\xBA,Terms,0,0");
}

// A read that fails after an activity is said, and no record with blanks
// in place of what could not be read is written.
TEST_F(SharedFolder, AFailedReadIsSaidAndRecordsNothing) {
  for (const std::string file : {"out.dat", "in.dat"}) {
    SCOPED_TRACE(file);
    fs::remove(play_ / "results.csv");
    const RunResult run = play(kTermsCycle, {{"ZUN_TEST_FAIL_READ", file}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.err,
                         "zungeo: this round of Terms is not in the results file: "
                         "cannot read " +
                             file + ": Input/output error\n"))
        << run.err;
    EXPECT_TRUE(records().empty()) << play_.read("results.csv");
  }
}

// A game killed between writing a file and putting it in place leaves the
// old file whole under its name; the next game sweeps up what is left.
TEST_F(SharedFolder, AGameKilledWhileWritingLeavesNoCutFile) {
  struct Case {
    const char* what;
    std::string file;  // the name it dies putting in place
    std::string keys;
  };
  const Case cases[] = {
      {"in.dat", "IN.DAT", kTermsCycle},
      {"out.dat", "out.dat", kTermsCycle},
      {"a page", ".pdf", kTermsCyclePrinting},
      {"a page picture", ".png", kTermsCyclePrinting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(play_ / "printouts");
    play_.write("out.dat", "Old\r\nOne\r\n0\r\n");
    play_.write("IN.DAT", " 1 \r\n 2 \r\n");
    const RunResult killed = play(c.keys, {{"ZUN_TEST_KILL_BEFORE_PLACING", c.file}});
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
    EXPECT_FALSE(unfinished().empty());
    const std::string out_dat = read_dos(play_, "out.dat");
    EXPECT_TRUE(out_dat == "Old\r\nOne\r\n0\r\n" || out_dat == "Ann\r\nLee\r\n0\r\n") << out_dat;
    if (c.file == "IN.DAT") {
      EXPECT_EQ(read_dos(play_, "in.dat"), " 1 \r\n 2 \r\n");
    }
    if (fs::exists(play_ / "printouts")) {
      for (const auto& entry : fs::directory_iterator(play_ / "printouts"))
        EXPECT_NE(entry.path().extension(), c.file) << entry.path();
    }

    const RunResult next = play(kTermsCycle);
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(unfinished(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace program_tests
