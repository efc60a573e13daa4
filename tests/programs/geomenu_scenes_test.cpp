// geomenu's scenes run headless: the name entry, the menu and its hand-off,
// the certificate of a return run and its printout. The checks rest on exit
// codes, files, the transcript and the printer bytes, never on the artwork.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

const std::vector<std::string> kProgramFiles = {"lexor", "zunstate", "landmark", "chronal",
                                                "mybio"};
const std::string kDiskettePrompt = "Insert Diskette B: <type a key when ready>";
const std::string kPrintoutQuestion = "Would You Like A Printout of Your Certificate (Y/N)? ";
const std::string kEpsonQuestion = "Do you have an Epson Printer (Y/N)? ";
const std::string kPrinterPrompt = "When Printer is Ready <type a key>. ";
const std::string kSorry = "Sorry, Printout must be to an Epson.";

// Names typed, the doorbell rung, then the given menu keys.
std::string first_run_keys(const std::string& menu_keys,
                           const std::string& names = "Ann{enter}Lee{enter}") {
  return names + "x" + menu_keys;
}

const std::vector<std::string> kPictureFiles = {
    "zun_shp1.cpr", "zun_shp2.cpr", "zun_shp3.cpr", "zun_shp4.cpr", "zun_hse.cpr", "zun_door.cpr",
    "zun_dor2.cpr", "zun_ins.cpr",  "zun_cert.cpr", "zun_cpt.cpr",  "chrset.cpr"};

class GeomenuScenes : public ::testing::Test {
 protected:
  // The game's pictures where they are built; a picture not built yet is an
  // empty one (an end code), since nothing here looks at the art.
  void SetUp() override {
    folder_.copy_game_data();
    for (const auto& name : kPictureFiles)
      if (!folder_.exists(name)) folder_.write(name, std::string(1, '\0'));
  }
  void add_program_files() const {
    for (const auto& name : kProgramFiles) folder_.write(name, "");
  }
  // A return run's folder: what a quiz leaves behind.
  void after_activity(const std::string& out_dat, const std::string& in_dat) const {
    add_program_files();
    folder_.write("out.dat", out_dat);
    folder_.write("in.dat", in_dat);
  }
  RunResult return_run(const std::string& keys) const {
    return run_headless("geomenu", folder_, {"1"}, keys,
                        {{"ZUN_PRINTER", (folder_ / "printer.prn").string()}});
  }

  ScratchFolder folder_;
};

TEST_F(GeomenuScenes, TypicalFirstRunHandsOffToTheStatesQuiz) {
  add_program_files();
  const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys("{down}{enter}"));
  EXPECT_EQ(run.exit_code, 6) << run.out << run.err;
  EXPECT_EQ(folder_.read("out.dat"), "Ann\r\nLee\r\n1\r\n");
  EXPECT_FALSE(contains(run.out, kDiskettePrompt)) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, EveryItemEndsWithItsCode) {
  struct Case {
    const char* menu_keys;
    int item;
    int code;
  };
  const Case cases[] = {
      {"{enter}", 0, 7},
      {"{down}{enter}", 1, 6},
      {"{down}{down}{enter}", 2, 5},
      {"222{enter}", 3, 4},                                   // the keypad's 2 moves down
      {"{up}{up}{enter}", 4, 3},                              // up from the first item wraps
      {"{up}{enter}", 5, 8},                                  // the goodbye
      {"PPH{down}{enter}", 2, 5},                             // P and H are the arrows' codes
      {"8{down}{down}{enter}", 1, 6},                         // and so is 8
      {"{down}q{enter}", 1, 6},                               // other keys change nothing
      {"{down}{down}{down}{down}{down}{down}{enter}", 0, 7},  // down from the last wraps
  };
  add_program_files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu_keys);
    const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys(c.menu_keys));
    EXPECT_EQ(run.exit_code, c.code) << run.out << run.err;
    EXPECT_EQ(folder_.read("out.dat"), "Ann\r\nLee\r\n" + std::to_string(c.item) + "\r\n");
    EXPECT_FALSE(contains(run.out, kDiskettePrompt)) << run.out;
    EXPECT_FALSE(left_hook_in_place(run)) << run.err;
  }
}

TEST_F(GeomenuScenes, MissingProgramFileAsksForDisketteB) {
  // Only the goodbye has no program file to look for.
  struct Case {
    const char* menu_keys;
    int item;
    int code;
    bool prompt;
  };
  const Case cases[] = {
      {"{down}{down}{enter}k", 2, 5, true},
      {"{enter}{esc}", 0, 7, true},
      {"{up}{enter}", 5, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu_keys);
    const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys(c.menu_keys));
    EXPECT_EQ(run.exit_code, c.code) << run.out << run.err;
    EXPECT_EQ(contains(run.out, kDiskettePrompt), c.prompt) << run.out;
    EXPECT_EQ(folder_.read("out.dat"), "Ann\r\nLee\r\n" + std::to_string(c.item) + "\r\n");
    EXPECT_FALSE(left_hook_in_place(run)) << run.err;
  }
}

TEST_F(GeomenuScenes, OutDatThatCannotBeWrittenEndsWithCodeZero) {
  add_program_files();
  std::filesystem::create_directories(folder_ / "out.dat" / "keep");
  const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys("{down}{enter}"));
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "Error: Cannot open data file out.dat")) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, NameEntryKeepsOneWordOfTenWithTheCaseRules) {
  struct Case {
    const char* typed;
    const char* out_dat;
  };
  const Case cases[] = {
      {"bOB{enter}mcdonald{enter}", "Bob\r\nMcdonald\r\n0\r\n"},
      {"o'neil{enter}abcdefghijklmno{enter}", "O'neil\r\nAbcdefghij\r\n0\r\n"},
      {"Ann Lee{enter}", "Ann\r\nLee\r\n0\r\n"},  // no second line waited for
      {"{enter}{enter}ANN{enter}{enter}lEE{enter}", "Ann\r\nLee\r\n0\r\n"},
  };
  add_program_files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys("{enter}", c.typed));
    EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
    EXPECT_EQ(folder_.read("out.dat"), c.out_dat);
    EXPECT_TRUE(contains(run.out, "Enter Your First Name:")) << run.out;
    EXPECT_TRUE(contains(run.out, "Enter Your Last Name:")) << run.out;
  }
}

// Whether the 8x8 cell at (row, column) of a screen dump shows the console's
// glyph of code, colour 3 on colour 0.
bool dump_cell_shows(const std::string& dump, int row, int column, char code) {
  constexpr std::size_t kHeader = 7;
  const uint8_t* glyph = pc::character_glyph(static_cast<uint8_t>(code));
  for (int y = 0; y < 8; ++y) {
    const std::size_t at = kHeader + pc::screen_row_offset(row * 8 + y) + column * 2;
    if (at + 1 >= dump.size()) return false;
    for (int x = 0; x < 8; ++x) {
      const int pixel = (static_cast<uint8_t>(dump[at + x / 4]) >> (6 - 2 * (x % 4))) & 3;
      if (pixel != ((glyph[y] & (0x80 >> x)) ? 3 : 0)) return false;
    }
  }
  return true;
}

// Enter on an empty line keeps the entry waiting with the cursor in the
// field, so the name typed next stands on the dashes, not over the figure.
TEST_F(GeomenuScenes, EmptyLinesKeepTheNameInItsField) {
  add_program_files();
  const char* const typed[] = {"{enter}Ann{dump first}{enter}{enter}Lee{dump last}{enter}",
                               "  {enter}Ann{dump first}{enter} {enter}Lee{dump last}{enter}"};
  for (const char* keys : typed) {
    SCOPED_TRACE(keys);
    const RunResult run = run_headless("geomenu", folder_, {}, first_run_keys("{enter}", keys));
    EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
    EXPECT_EQ(folder_.read("out.dat"), "Ann\r\nLee\r\n0\r\n");
    const struct {
      const char* dump;
      int row;
      const char* name;
    } fields[] = {{"first", 12, "Ann"}, {"last", 17, "Lee"}};
    for (const auto& field : fields) {
      const std::string dump = folder_.read(field.dump);
      ASSERT_EQ(dump.size(), 16391u) << field.dump;
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dump_cell_shows(dump, field.row, 20 + i, field.name[i])) << field.dump << i;
      EXPECT_TRUE(dump_cell_shows(dump, field.row, 29, '-')) << field.dump;  // the field's end
      EXPECT_FALSE(dump_cell_shows(dump, field.row, 0, field.name[0])) << field.dump;
      EXPECT_FALSE(dump_cell_shows(dump, field.row + 1, 0, field.name[0])) << field.dump;
    }
  }
}

// The Epson stream: start, 80 bands of at most 400 bytes each, finish.
void expect_epson_stream(const std::string& bytes) {
  ASSERT_GE(bytes.size(), 3u + 80 * 6 + 2);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x1B\x33\x18"));
  std::size_t at = 3;
  for (int band = 0; band < 80; ++band) {
    SCOPED_TRACE("band " + std::to_string(band));
    ASSERT_LE(at + 4, bytes.size());
    ASSERT_EQ(bytes.substr(at, 2), std::string("\x1B\x4B"));
    const std::size_t n = static_cast<uint8_t>(bytes[at + 2]) +
                          256 * static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 3]));
    ASSERT_LE(n, 400u);
    at += 4;
    ASSERT_LE(at + n + 2, bytes.size());
    if (n > 0) {
      EXPECT_NE(bytes[at + n - 1], '\0') << "a band ends on its last inked byte";
    }
    at += n;
    ASSERT_EQ(bytes.substr(at, 2), std::string("\r\n"));
    at += 2;
  }
  EXPECT_EQ(bytes.substr(at), std::string("\x1B\x40"));
}

TEST_F(GeomenuScenes, ReturnRunPrintsTheCertificateAndGoesToTheMenu) {
  after_activity("Ann\r\nLee\r\n1\r\n", " 7 \r\n 10 \r\n");
  // Certificate key, yes, an Epson, printer ready, then item 0 in the menu.
  const RunResult run = return_run("kyYk{enter}");
  EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, kPrintoutQuestion)) << run.out;
  EXPECT_TRUE(contains(run.out, kEpsonQuestion)) << run.out;
  EXPECT_TRUE(contains(run.out, kPrinterPrompt)) << run.out;
  expect_epson_stream(folder_.read("printer.prn"));
  EXPECT_EQ(folder_.read("out.dat"), "Ann\r\nLee\r\n0\r\n");
  EXPECT_EQ(folder_.read("in.dat"), " 7 \r\n 10 \r\n") << "in.dat is never changed";
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, ReturnRunAnswersOtherThanYesPrintNothing) {
  struct Case {
    const char* keys;
    bool epson_question;
    bool sorry;
  };
  const Case cases[] = {
      {"kn{enter}", false, false},
      {"k{esc}{enter}", false, false},
      {"kyNk{enter}", true, true},  // the Epson message waits for a key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    after_activity("Ann\r\nLee\r\n2\r\n", "3 5");
    const RunResult run = return_run(c.keys);
    EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, kPrintoutQuestion)) << run.out;
    EXPECT_EQ(contains(run.out, kEpsonQuestion), c.epson_question) << run.out;
    EXPECT_EQ(contains(run.out, kSorry), c.sorry) << run.out;
    EXPECT_FALSE(contains(run.out, kPrinterPrompt)) << run.out;
    EXPECT_EQ(folder_.read("printer.prn"), "");
  }
}

TEST_F(GeomenuScenes, ReturnRunCopesWithDamagedHandOffFiles) {
  // A long name keeps its first ten characters; in.dat without numbers
  // shows zeros. Either way the menu comes and writes a sound out.dat.
  after_activity("Abcdefghijklmno Lee 4", "no numbers here");
  const RunResult run = return_run("kn{enter}");
  EXPECT_EQ(run.exit_code, 7) << run.out << run.err;
  EXPECT_EQ(folder_.read("out.dat"), "Abcdefghij\r\nLee\r\n0\r\n");
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, ReturnRunWithoutInDatEndsWithCodeZero) {
  add_program_files();
  folder_.write("out.dat", "Ann\r\nLee\r\n1\r\n");
  const RunResult run = return_run("k");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "Error:cannot open input data file in.dat")) << run.out;
  EXPECT_FALSE(contains(run.out, kPrintoutQuestion)) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, ReturnRunWithoutOutDatEndsWithCodeZero) {
  add_program_files();
  folder_.write("in.dat", "7 10");
  const RunResult run = return_run("k");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "Error: cannot open data file out.dat")) << run.out;
  EXPECT_FALSE(folder_.exists("out.dat"));
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST_F(GeomenuScenes, PrinterThatCannotBeWrittenIsReportedAndTheMenuFollows) {
  after_activity("Ann\r\nLee\r\n1\r\n", "7 10");
  std::filesystem::create_directories(folder_ / "no-printer" / "keep");
  const RunResult run = run_headless("geomenu", folder_, {"1"}, "kyYkk{down}{enter}",
                                     {{"ZUN_PRINTER", (folder_ / "no-printer").string()}});
  EXPECT_EQ(run.exit_code, 6) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "Printer not ready: the printout could not be saved.")) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

}  // namespace
}  // namespace program_tests
