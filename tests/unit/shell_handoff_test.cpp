// The hand-off files: out.dat as the menu writes it, and the readers of a
// return run over out.dat and in.dat, damaged files included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"
#include "tests/unit/scratch_folder.h"

namespace {

using namespace shell;

namespace fs = std::filesystem;

// Each test works in a scratch folder of its own as the current directory.
class HandoffTest : public ::testing::Test {
 protected:
  // The names are globals that outlive a test, so they are emptied here; otherwise a name left by
  // one test could satisfy the next one's comparison.
  void SetUp() override {
    pc::testing::reset();
    first_name[0] = '\0';
    last_name[0] = '\0';
  }
  void write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and bare "\n" exactly as the test spells them. The temporary stream
    // closes at the end of the statement, so the bytes are on disk before a reader opens the file.
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream file(folder_.path() / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // The exit code of a reader that ends the program, or -1 when it returns.
  template <typename Reader>
  int exit_code_of(Reader reader) {
    // Only pc::ProgramExit is caught; another exception passes through and fails the test. The
    // readers' failures end with code 0, so -1 cannot be mistaken for one of them.
    try {
      reader();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
    return -1;
  }

  // As a member it is built before SetUp runs, so the bare names "out.dat" and "in.dat" already
  // resolve inside the scratch folder.
  test_support::ScratchFolder folder_{"handoff", test_support::ScratchFolder::Current::enter};
};

TEST_F(HandoffTest, OutDatHasDosLineEndsAndReplacesTheOldFile) {
  // The old file is longer than the 13 bytes written next, so a write that did not cut it off
  // would leave x's at the end.
  write("out.dat", std::string(100, 'x'));
  std::strcpy(first_name, "Ann");
  std::strcpy(last_name, "Lee");
  write_out_dat(2);
  EXPECT_EQ(read("out.dat"), "Ann\r\nLee\r\n2\r\n");
  std::strcpy(first_name, "Abcdefghij");
  write_out_dat(5);
  EXPECT_EQ(read("out.dat"), "Abcdefghij\r\nLee\r\n5\r\n");
}

TEST_F(HandoffTest, OutDatThatCannotBeCreatedEndsWithCodeZero) {
  // A folder that is not empty can be neither deleted nor opened as a file.
  fs::create_directories(folder_.path() / "out.dat" / "keep");
  EXPECT_EQ(exit_code_of([] { write_out_dat(1); }), 0);
  EXPECT_EQ(pc::testing::transcript(), "Error: Cannot open data file out.dat\n");
}

TEST_F(HandoffTest, OutDatIsReadAcrossLinesOrOnOneLine) {
  struct Case {
    const char* text;
    const char* first;
    const char* last;
    int16_t item;
  };
  // Names stop at 10 letters and the rest of the word is skipped: "Abcdefghijklmno" gives
  // "Abcdefghij", and the last name starts at P, not at k. A missing or unreadable item gives -1.
  const Case cases[] = {
      {"Ann\r\nLee\r\n1\r\n", "Ann", "Lee", 1},
      {"Ann Lee 2", "Ann", "Lee", 2},
      {"Abcdefghijklmno\nPqrstuvwxyzab\n3\n", "Abcdefghij", "Pqrstuvwxy", 3},
      {"Ann\r\nLee\r\n", "Ann", "Lee", -1},
      {"Ann Lee five", "Ann", "Lee", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("out.dat", c.text);
    // No case expects 99, so a reader that leaves the item untouched fails even where -1 is
    // expected.
    int16_t item = 99;
    read_out_dat(item);
    EXPECT_STREQ(first_name, c.first);
    EXPECT_STREQ(last_name, c.last);
    EXPECT_EQ(item, c.item);
  }
}

TEST_F(HandoffTest, OutDatMissingOrWithoutNamesEndsWithCodeZero) {
  int16_t item = 0;
  EXPECT_EQ(exit_code_of([&] { read_out_dat(item); }), 0);
  EXPECT_EQ(pc::testing::transcript(), "Error: cannot open data file out.dat\n");
  for (const char* text : {"", "  \r\n", "Ann\r\n"}) {
    SCOPED_TRACE(text);
    // Starts an empty transcript; the comparison below is with the whole text, so an earlier
    // message would break it.
    pc::testing::reset();
    write("out.dat", text);
    EXPECT_EQ(exit_code_of([&] { read_out_dat(item); }), 0);
    EXPECT_EQ(pc::testing::transcript(), "Error: no names in data file out.dat\n");
  }
}

TEST_F(HandoffTest, InDatNumbersWithMissingOrOutOfRangeOnes) {
  struct Case {
    const char* text;
    int16_t right;
    int16_t asked;
  };
  // Reading stops at the first word that is not a number, so "x 5" gives 0 and 0, not 5. Values
  // beyond 16 bits are held at the nearest limit: 70000 becomes 32767.
  const Case cases[] = {
      {" 7 \r\n 10 \r\n", 7, 10},
      {"7 10", 7, 10},
      {"5", 5, 0},
      {"", 0, 0},
      {"x 5", 0, 0},
      {"3 y", 3, 0},
      {"70000 -70000", 32767, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("in.dat", c.text);
    // Starting from -1 shows that the zeros for missing numbers are stored by the reader.
    int16_t right = -1;
    int16_t asked = -1;
    read_in_dat(right, asked);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(HandoffTest, InDatMissingEndsWithCodeZero) {
  int16_t right = 0;
  int16_t asked = 0;
  EXPECT_EQ(exit_code_of([&] { read_in_dat(right, asked); }), 0);
  EXPECT_EQ(pc::testing::transcript(), "Error:cannot open input data file in.dat\n");
  fs::create_directory(folder_.path() / "in.dat");  // opens on some hosts, never reads
  EXPECT_EQ(exit_code_of([&] { read_in_dat(right, asked); }), 0);
}

TEST_F(HandoffTest, FileExistsFollowsTheProgramFileRule) {
  EXPECT_EQ(file_exists("zunstate.exe"), 0);
  // An empty file without the extension is enough for "zunstate.exe" to count as present, in
  // either letter case.
  write("zunstate", "");
  EXPECT_EQ(file_exists("zunstate.exe"), 1);
  EXPECT_EQ(file_exists("ZUNSTATE.EXE"), 1);
}

}  // namespace
