// zungeo run headless: the whole cycle of menu, activities and certificate in
// one process with one key script, the record for the teacher, the ways the
// game stops, the command line, and an installed copy.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

const std::string kNotInPackage =
    "Terms is not part of this package. Press any key to go back to Zun's garage.";
const std::string kDiskettePrompt = "Insert Diskette B: <type a key when ready>";
const std::string kResultsHeader = "time,first name,last name,activity,right,asked";

// The key script's pieces, program by program.
const std::string kNames = "Ann{enter}Lee{enter}x";  // names, then the doorbell
const std::string kStatesItem = "{down}{enter}";
const std::string kLandmarksItem = "{down}{down}{enter}";
const std::string kTermsItem = "{enter}";
const std::string kGoodbyeItem = "{up}{enter}";
// The states quiz: no instructions, mode 1, two wrong answers, then Esc.
const std::string kStatesTwoWrong = "n{enter}1{enter}x{enter}x{enter}{esc}{enter}";
// The landmarks quiz: three questions, one answered, then Esc.
const std::string kLandmarksOneAnswer = "3{enter}a{esc}";
// A return run: past the certificate, no printout.
const std::string kNoPrintout = "kn";
// A return run: past the certificate, a printout on an Epson, printer ready.
const std::string kPrintout = "kyYkk";

std::string slurp(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string bytes;
  if (!file) return bytes;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

const fs::path kBuiltDriver = fs::path(ZUN_GAME_DIR) / "zungeo";

// Our own activities' programs; a copy of the game folder leaves them out,
// so that those activities are not part of the package unless a test puts
// a program of its own there.
const std::vector<std::string> kOutsidePrograms = {"lexor", "chronal", "mybio"};

// A copy of the game folder (the driver, programs and data) to change for one test.
void copy_game_folder(const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(ZUN_GAME_DIR)) {
    const std::string name = lower_case(entry.path().filename().string());
    if (!entry.is_regular_file() || name == "out.dat" || name == "in.dat" ||
        name == "results.csv" ||
        std::find(kOutsidePrograms.begin(), kOutsidePrograms.end(), name) != kOutsidePrograms.end())
      continue;
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

void write_program(const fs::path& path, const std::string& script) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(script.c_str(), file);
  std::fclose(file);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The data lines of results.csv split at the commas (no field here holds one).
std::vector<std::vector<std::string>> result_rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(csv)) {
    if (line == kResultsHeader) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

class Zungeo : public ::testing::Test {
 protected:
  void SetUp() override { copy_game_folder(game_.path()); }
  // A cycle of the game folder's driver, playing in play_ with the given keys.
  RunResult play(const std::string& keys, const std::vector<std::string>& extra = {}) const {
    return play_with(game_ / "zungeo", keys, extra);
  }
  RunResult play_with(const fs::path& driver, const std::string& keys,
                      const std::vector<std::string>& extra = {}) const {
    work_.write("keys.txt", keys);
    std::vector<std::string> args = {"--headless", "--keys", "keys.txt", "--dir",
                                     play_.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // Run from a folder of its own: the driver finds its files by itself.
    return run_program(driver, work_.path(), args, {{"ZUN_CLOCK", "09:30:00"}});
  }
  ScratchFolder game_;  // a game folder of its own
  ScratchFolder work_;  // the current folder of the run; holds the key script
  ScratchFolder play_;  // the play folder
};

TEST_F(Zungeo, OurOwnActivitiesPlayInTheCycle) {
  for (const std::string& program : kOutsidePrograms)
    fs::copy_file(fs::path(ZUN_GAME_DIR) / program, game_ / program);
  // Each activity ended at once with Esc, back to the certificate each time.
  const RunResult run =
      play(kNames + kTermsItem + "{esc}" + kNoPrintout + "{down}{down}{down}{enter}{esc}" +
           kNoPrintout + "{down}{down}{down}{down}{enter}{esc}" + kNoPrintout + kGoodbyeItem);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_FALSE(contains(run.out, kDiskettePrompt)) << run.out;
  EXPECT_FALSE(contains(run.out, "is not part of this package")) << run.out;
  const auto rows = result_rows(play_.read("results.csv"));
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> labels = {"Terms", "Timeline", "Your Life"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 6u);
    EXPECT_EQ(rows[i][3], labels[i]);
    EXPECT_EQ(rows[i][4] + "," + rows[i][5], "0,0");
  }
}

TEST_F(Zungeo, WholeCycleThroughBothQuizzesAPrintoutAndAMissingActivity) {
  const std::string printer = (play_ / "printer.prn").string();
  const RunResult run = play(kNames + kStatesItem + kStatesTwoWrong + kPrintout + kLandmarksItem +
                                 kLandmarksOneAnswer + kNoPrintout + kTermsItem + "k" + "k" +
                                 kNoPrintout + kGoodbyeItem,
                             {"--printer", printer});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  // Both quizzes greeted the names the menu wrote; the certificate went to
  // the printer and the player was told where.
  EXPECT_TRUE(contains(run.out, "Ann")) << run.out;
  EXPECT_TRUE(contains(run.out, "Would You Like A Printout")) << run.out;
  const std::string printed = play_.read("printer.prn");
  ASSERT_GT(printed.size(), 100u);
  EXPECT_EQ(printed.substr(0, 2),
            "\x1b"
            "3")
      << "the stream starts with the line spacing";
  EXPECT_TRUE(contains(run.out, "zungeo: the certificate was sent to " + printer)) << run.out;

  // The activity that is not here: the diskette prompt of the menu, then the
  // driver's own words, and nothing asked.
  EXPECT_TRUE(contains(run.out, kDiskettePrompt)) << run.out;
  EXPECT_TRUE(contains(run.out, kNotInPackage)) << run.out;
  EXPECT_EQ(read_dos(play_, "in.dat"), in_dat_text(0, 0));
  EXPECT_EQ(read_dos(play_, "out.dat"), "Ann\r\nLee\r\n5\r\n") << "the goodbye is item 5";

  const std::string csv = play_.read("results.csv");
  EXPECT_EQ(lines_of(csv).front(), kResultsHeader);
  const auto rows = result_rows(csv);
  ASSERT_EQ(rows.size(), 3u) << csv;
  const std::regex iso_time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
  const std::vector<std::string> activities = {"States, Etc.", "Landmarks", "Terms"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(csv);
    // The label with a comma is quoted, so it spans two naive fields.
    const std::vector<std::string>& row = rows[i];
    ASSERT_GE(row.size(), 6u);
    EXPECT_TRUE(std::regex_match(row[0], iso_time)) << row[0];
    EXPECT_EQ(row[1], "Ann");
    EXPECT_EQ(row[2], "Lee");
  }
  EXPECT_EQ(lines_of(csv)[1].substr(20), "Ann,Lee,\"States, Etc.\",0,2");
  const auto& landmarks = rows[1];
  EXPECT_EQ(landmarks[3], "Landmarks");
  EXPECT_TRUE(landmarks[4] == "0" || landmarks[4] == "1") << landmarks[4];
  EXPECT_EQ(landmarks[5], "1");
  EXPECT_EQ(lines_of(csv)[3].substr(20), "Ann,Lee,Terms,0,0");

  // The table: the header and three lines, each column starting where the
  // header's does.
  const RunResult table =
      run_program(kBuiltDriver, work_.path(), {"--results", "--dir", play_.path().string()});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  const std::vector<std::string> lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 4u) << table.out;
  const std::size_t activity_column = lines[0].find("activity");
  ASSERT_NE(activity_column, std::string::npos) << table.out;
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(activity_column, activities[i - 1].size()), activities[i - 1])
        << table.out;
}

TEST_F(Zungeo, NamesThatNeedQuotingSurviveTheRecord) {
  const RunResult run =
      play("Jo\"e{enter}O,neil{enter}x" + kTermsItem + "kk" + kNoPrintout + kGoodbyeItem);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> lines = lines_of(play_.read("results.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(20), "\"Jo\"\"e\",\"O,neil\",Terms,0,0");

  const RunResult table =
      run_program(kBuiltDriver, work_.path(), {"--results", "--dir", play_.path().string()});
  EXPECT_EQ(table.exit_code, 0) << table.err;
  EXPECT_TRUE(contains(table.out, "Jo\"e  ")) << table.out;
  EXPECT_TRUE(contains(table.out, "O,neil  ")) << table.out;
}

TEST_F(Zungeo, ANameNeverBecomesASpreadsheetFormula) {
  const RunResult run =
      play("=1+2{enter}@Lee{enter}x" + kTermsItem + "kk" + kNoPrintout + kGoodbyeItem);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> lines = lines_of(play_.read("results.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(20), "'=1+2,'@lee,Terms,0,0");
  const RunResult table =
      run_program(kBuiltDriver, work_.path(), {"--results", "--dir", play_.path().string()});
  EXPECT_EQ(table.exit_code, 0) << table.err;
  EXPECT_TRUE(contains(table.out, " =1+2  ")) << table.out;
}

TEST_F(Zungeo, AnActivityThatLeavesInDatAloneIsRecordedWithoutNumbers) {
  // An outside activity keeping only half the contract: it ends well but
  // writes no in.dat, so the numbers there are the states quiz's.
  write_program(game_ / "lexor", "#!/bin/sh\nexit 0\n");
  const RunResult run = play(kNames + kStatesItem + kStatesTwoWrong + kNoPrintout + kTermsItem +
                             "k" + kNoPrintout + kGoodbyeItem);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_FALSE(contains(run.out, kNotInPackage)) << run.out;
  const std::vector<std::string> lines = lines_of(play_.read("results.csv"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(20), "Ann,Lee,\"States, Etc.\",0,2");
  EXPECT_EQ(lines[2].substr(20), "Ann,Lee,Terms,,");
}

TEST_F(Zungeo, AGameCutOffDuringAnActivityResumesAtTheMenuWithTheNames) {
  // Cut off in the landmarks quiz: the keys run out there.
  const RunResult cut = play(kNames + kLandmarksItem + "3{enter}");
  ASSERT_EQ(cut.exit_code, 124) << cut.out << cut.err;
  ASSERT_TRUE(fs::exists(play_ / "underway.dat"));

  // The menu at once: its goodbye item is the first thing typed.
  const RunResult resumed = play(kGoodbyeItem, {"--resume"});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.out << resumed.err;
  EXPECT_EQ(read_dos(play_, "out.dat"), "Ann\r\nLee\r\n5\r\n");
  EXPECT_FALSE(fs::exists(play_ / "underway.dat"));
  EXPECT_FALSE(fs::exists(play_ / "results.csv")) << "the cut-off quiz left no numbers";

  // A game that ended well, or one started without --resume, begins with the names.
  for (const bool cut_off_before : {false, true}) {
    if (cut_off_before) {
      ASSERT_EQ(play(kNames + kLandmarksItem).exit_code, 124);
    }
    const RunResult fresh =
        play(kNames + kGoodbyeItem,
             cut_off_before ? std::vector<std::string>{} : std::vector<std::string>{"--resume"});
    EXPECT_EQ(fresh.exit_code, 0) << cut_off_before << fresh.out << fresh.err;
  }
}

TEST_F(Zungeo, AnOutsideActivityPlugsIn) {
  // It runs in the play folder, reads the names and answers in in.dat.
  write_program(game_ / "chronal",
                "#!/bin/sh\n[ -f out.dat ] || exit 9\nprintf ' 4 \\r\\n 9 \\r\\n' > in.dat\n");
  const RunResult run = play(kNames + "{down}{down}{down}{enter}" + kNoPrintout + kGoodbyeItem);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> lines = lines_of(play_.read("results.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(20), "Ann,Lee,Timeline,4,9");
  EXPECT_FALSE(contains(run.out, kDiskettePrompt)) << "the menu finds the program file";
}

// The driver plays in the play folder without going there: a relative --dir
// is taken from where it was started, the game's files all land in the play
// folder, an outside activity runs there, and the driver's own current
// folder keeps nothing.
TEST_F(Zungeo, ThePlayFolderIsNeverTheDriversCurrentFolder) {
  write_program(
      game_ / "chronal",
      "#!/bin/sh\n[ -f out.dat ] || exit 9\npwd -P > activity_cwd.txt\n"
      "readlink /proc/$PPID/cwd > driver_cwd.txt\nprintf ' 4 \\r\\n 9 \\r\\n' > in.dat\n");
  work_.write("keys.txt",
              kNames + "{down}{down}{down}{enter}" + kPrintout + "{shot menu}" + kGoodbyeItem);
  const RunResult run = run_program(game_ / "zungeo", work_.path(),
                                    {"--headless", "--keys", "keys.txt", "--dir", "mine"},
                                    {{"ZUN_CLOCK", "09:30:00"}, {"ZUN_SOUND_LOG", "sound.log"}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const fs::path play = fs::canonical(work_ / "mine");
  EXPECT_EQ(lines_of(slurp(play / "activity_cwd.txt")), std::vector<std::string>{play.string()});
  EXPECT_EQ(lines_of(slurp(play / "driver_cwd.txt")),
            std::vector<std::string>{fs::canonical(work_.path()).string()});
  EXPECT_EQ(lines_of(slurp(play / "results.csv")).size(), 2u);
  EXPECT_EQ(slurp(play / "out.dat"), "Ann\r\nLee\r\n5\r\n");
  EXPECT_EQ(slurp(play / "in.dat"), " 4 \r\n 9 \r\n");
  EXPECT_TRUE(fs::exists(play / "menu.png"));
  EXPECT_TRUE(fs::exists(play / "sound.log"));
  std::size_t pdfs = 0;
  for (const auto& entry : fs::directory_iterator(play / "printouts"))
    pdfs += entry.path().extension() == ".pdf";
  EXPECT_EQ(pdfs, 1u);
  EXPECT_TRUE(
      contains(run.out, "zungeo: the printed certificate is in " + play.string() + "/printouts/"))
      << run.out;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work_.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"keys.txt", "mine"}));
}

TEST_F(Zungeo, AFailingProgramStopsTheGame) {
  struct Case {
    const char* name;
    const char* lexor;    // the outside program to install, or nullptr
    const char* removed;  // a game file to remove, or nullptr
    std::string keys;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"outside program killed", "#!/bin/sh\nkill -TERM $$\n", nullptr, kNames + kTermsItem, 1,
       "zungeo: the game stopped: lexor was ended by signal 15"},
      {"outside program fails", "#!/bin/sh\nexit 3\n", nullptr, kNames + kTermsItem, 1,
       "zungeo: the game stopped: lexor ended with code 3"},
      {"states map missing", nullptr, "outline.PIC", kNames + kStatesItem + kStatesTwoWrong, 1,
       "zungeo: the game stopped: zunstate ended with code 1"},
      {"menu picture missing", nullptr, "zun_ins.cpr", kNames + kStatesItem, 1,
       "zungeo: the game stopped: geomenu ended with code"},
      {"key script used up", nullptr, nullptr, "Ann{enter}", 124, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder game;
    copy_game_folder(game.path());
    if (c.lexor) write_program(game / "lexor", c.lexor);
    if (c.removed) fs::remove(game / c.removed);
    const RunResult run = play_with(game / "zungeo", c.keys);
    EXPECT_EQ(run.exit_code, c.status) << run.out << run.err;
    EXPECT_TRUE(contains(run.err, c.said)) << run.err;
  }
}

TEST_F(Zungeo, BadCommandLinesSayWhatIsWrongAndShowTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"play"}, "unknown option \"play\""},
      {{"--scale", "0"}, "--scale takes a whole number"},
      {{"--scale", "2x"}, "--scale takes a whole number"},
      {{"--scale", "99"}, "scale"},
      {{"--volume", "101"}, "volume"},
      {{"--volume", "-1"}, "--volume takes a whole number"},
      {{"--colours", "plaid"}, "plaid"},
      {{"--keys"}, "--keys needs a value"},
      {{"--dir="}, "--dir needs a value"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--headless", "--keys", "no-such-script.txt"}, "no-such-script.txt"},
      {{"--out", "here"}, "--out goes with --report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const RunResult run = run_program(kBuiltDriver, work_.path(), c.args);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("zungeo: ", 0), 0u) << run.err;
    EXPECT_TRUE(contains(lines[0], c.said)) << run.err;
    EXPECT_EQ(lines[1].rfind("usage: zungeo", 0), 0u) << run.err;
  }
}

TEST_F(Zungeo, HelpNamesEveryOptionAndVersionSaysWhichGame) {
  const RunResult help = run_program(kBuiltDriver, work_.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  for (const char* option : {"--fullscreen", "--scale", "--fill", "--colours", "--mute", "--volume",
                             "--printer", "--dir", "--headless", "--keys", "--results", "--report",
                             "--out", "--version", "--help", "cga"})
    EXPECT_TRUE(contains(help.out, option)) << option;
  const RunResult version = run_program(kBuiltDriver, work_.path(), {"--version"});
  EXPECT_EQ(version.exit_code, 0) << version.err;
  EXPECT_TRUE(contains(version.out, "zungeo")) << version.out;
}

// Installing into a prefix gives a driver that finds the installed game
// folder and plays with the player's files kept apart from it.
TEST(ZungeoInstall, InstalledDriverPlaysACycle) {
  ScratchFolder prefix;
  ScratchFolder work;
  const RunResult install =
      run_program(ZUN_CMAKE_COMMAND, work.path(),
                  {"--install", ZUN_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;

  const fs::path game = prefix / "lib" / "zun-geography";
  for (const char* name : {"geomenu", "zunstate", "landmark", "chrset.cpr", "outline.PIC",
                           "ZUNDATA.DAT", "zun_ins.cpr", "zun_cert.cpr"})
    EXPECT_TRUE(fs::is_regular_file(game / name)) << name;
  EXPECT_FALSE(fs::exists(game / "zungeo"));
  const std::string desktop = slurp(prefix / "share/applications/zungeo.desktop");
  EXPECT_TRUE(contains(desktop, "Exec=zungeo")) << desktop;
  EXPECT_TRUE(contains(desktop, "Categories=Game;KidsGame;")) << desktop;
  for (int size : {64, 128}) {
    const std::string side = std::to_string(size);
    const std::string png =
        slurp(prefix / "share/icons/hicolor" / (side + "x" + side) / "apps/zungeo.png");
    ASSERT_GT(png.size(), 24u) << size;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR's width and height, big-endian, at bytes 16 and 20.
    auto word = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), size);
    EXPECT_EQ(word(20), size);
  }

  // The states quiz reads its map from the installed folder; the player's
  // files go to the play folder only.
  ScratchFolder play;
  work.write("keys.txt", kNames + kStatesItem + "{esc}" + kNoPrintout + kGoodbyeItem);
  const RunResult run =
      run_program(prefix / "bin" / "zungeo", work.path(),
                  {"--headless", "--keys", "keys.txt", "--dir", play.path().string()});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(read_dos(play, "in.dat"), in_dat_text(0, 0));
  EXPECT_TRUE(play.exists("results.csv"));
  EXPECT_FALSE(fs::exists(game / "out.dat"));
}

}  // namespace
}  // namespace program_tests
