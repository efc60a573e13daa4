// The hand-off contract: the menu's exit codes and programs, and the bytes of
// out.dat and in.dat as both sides read and write them.
#include "handoff/handoff.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "tests/unit/scratch_folder.h"

using namespace quizkit;

namespace {

namespace fs = std::filesystem;

// Pins both ends of the exchange between the menu and its programs: item to exit code and back,
// text to numbers and names, and files written and then read. Items 0 to 4 leave with 7 minus the
// item, and item 5 leaves with 8, which leads back to no activity. The byte tests work on strings
// in memory, while the file tests need a current directory of their own because the functions take
// bare file names.
TEST(HandoffContract, EachItemHasItsExitCodeAndBack) {
  struct Case {
    int item;
    int code;
    const char* program_file;
  };
  // A null program file marks the item that starts nothing; the loop then expects its code to give
  // no item.
  const Case cases[] = {
      {0, 7, "lexor.exe"},   {1, 6, "zunstate.exe"}, {2, 5, "landmark.exe"},
      {3, 4, "chronal.exe"}, {4, 3, "mybio.exe"},    {5, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(handoff::exit_code_for_item(c.item), c.code);
    if (c.program_file) {
      EXPECT_EQ(handoff::activity_item_for_exit_code(c.code), c.item);
      EXPECT_EQ(handoff::program_file_name(c.item), c.program_file);
    } else {
      EXPECT_EQ(handoff::activity_item_for_exit_code(c.code), std::nullopt);
    }
  }
  for (int code : {0, 1, 2, 9, 124, 130}) {
    EXPECT_EQ(handoff::activity_item_for_exit_code(code), std::nullopt) << code;
  }
}

TEST(HandoffBytes, IntegersAreReadLikePercentI) {
  struct Case {
    const char* text;
    bool found;
    int16_t value;
  };
  // The prefix picks the base, so "010" is 8 and "0x1F" is 31, and reading stops at the first
  // character that does not fit, so "12abc" is 12. Values outside 16 bits are held at the nearest
  // limit, even with 24 digits, where a wider integer would overflow as well. A sign without a
  // digit is no number.
  const Case cases[] = {
      {" 7 \r\n", true, 7},     {"-5", true, -5},
      {"+12", true, 12},        {"0x1F", true, 31},
      {"010", true, 8},         {"0", true, 0},
      {"12abc", true, 12},      {"40000", true, 32767},
      {"-40000", true, -32768}, {"123456789012345678901234", true, 32767},
      {"", false, 0},           {"   \r\n", false, 0},
      {"abc", false, 0},        {"-", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t pos = 0;
    int16_t value = 0;
    EXPECT_EQ(handoff::scan_int16(c.text, pos, value), c.found);
    // The value is compared only after a successful scan; a failed one promises nothing about it.
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(HandoffBytes, OutDatAcrossLineEndsOrOnOneLine) {
  struct Case {
    const char* text;
    const char* first;
    const char* last;
    std::optional<int16_t> item;
  };
  // Names are words parted by blanks or line ends, and they come back whole even at fifteen
  // letters; keep_in_field does the cutting. A missing or unreadable item is nullopt, while 99999
  // is held at 32767 and not checked against the menu's items.
  const Case cases[] = {
      {"Ann\r\nLee\r\n1\r\n", "Ann", "Lee", 1},
      {"Ann Lee 2", "Ann", "Lee", 2},
      {"\tAnn\n\nLee\n3", "Ann", "Lee", 3},
      {"Abcdefghijklmno\nPqrstuvwxyzab\n3\n", "Abcdefghijklmno", "Pqrstuvwxyzab", 3},
      {"Ann\r\nLee\r\n", "Ann", "Lee", std::nullopt},
      {"Ann Lee five", "Ann", "Lee", std::nullopt},
      {"Ann Lee 99999", "Ann", "Lee", 32767},
      {"Ann\r\n", "Ann", "", std::nullopt},
      {"  \r\n", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const handoff::OutDat out = handoff::parse_out_dat(c.text);
    EXPECT_EQ(out.first_name, c.first);
    EXPECT_EQ(out.last_name, c.last);
    EXPECT_EQ(out.item, c.item);
    // The first name is filled first, so a last name means that both are there.
    EXPECT_EQ(out.has_names(), *c.last != '\0');
  }
}

TEST(HandoffBytes, InDatWithMissingOrOutOfRangeNumbers) {
  struct Case {
    const char* text;
    std::optional<int16_t> right, asked;
  };
  // The numbers are taken in order and reading ends at the first failure: "x 5" gives neither, and
  // the 5 does not slip into right. A missing number stays apart from a 0.
  const Case cases[] = {
      {" 7 \r\n 10 \r\n", 7, 10},
      {"7 10", 7, 10},
      {"0x1F 010", 31, 8},
      {"5", 5, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"x 5", std::nullopt, std::nullopt},
      {"3 y", 3, std::nullopt},
      {"70000 -70000", 32767, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const handoff::InDat in = handoff::parse_in_dat(c.text);
    EXPECT_EQ(in.right, c.right);
    EXPECT_EQ(in.asked, c.asked);
  }
}

TEST(HandoffBytes, WritersGiveWhatTheReadersAndTheQuizzesTake) {
  EXPECT_EQ(handoff::out_dat_text("Ann", "Lee", 2), "Ann\r\nLee\r\n2\r\n");
  const handoff::OutDat out = handoff::parse_out_dat(handoff::out_dat_text("Abcdefghij", "Lee", 0));
  EXPECT_EQ(out.first_name, "Abcdefghij");
  EXPECT_EQ(out.last_name, "Lee");
  EXPECT_EQ(out.item, 0);

  struct Case {
    int right, asked;
    const char* text;
  };
  // A number takes a blank or a minus in front and a blank behind, so 7 is " 7 " and -3 is "-3 ".
  const Case cases[] = {
      {7, 10, " 7 \r\n 10 \r\n"}, {0, 0, " 0 \r\n 0 \r\n"}, {-3, 5, "-3 \r\n 5 \r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(handoff::in_dat_text(c.right, c.asked), c.text);
    // The quizzes write in.dat through their run-time's own numbers.
    EXPECT_EQ(handoff::in_dat_text(c.right, c.asked),
              number_text(c.right) + "\r\n" + number_text(c.asked) + "\r\n");
    const handoff::InDat in = handoff::parse_in_dat(c.text);
    EXPECT_EQ(in.right, c.right);
    EXPECT_EQ(in.asked, c.asked);
  }
}

TEST(HandoffBytes, LongWordKeepsItsFirstTenAndNothingPastTheField) {
  // Ten characters and the closing zero.
  constexpr std::size_t kField = 11;
  // The four bytes past the field are a guard: they must still be #### after a long word is
  // stored.
  char field[kField + 4];
  std::memset(field, '#', sizeof field);
  handoff::keep_in_field("Abcdefghijklmno", field, kField);
  EXPECT_STREQ(field, "Abcdefghij");
  EXPECT_EQ(std::string(field + kField, 4), "####");
  // A shorter word over a longer one must bring its own closing zero, or the old letters would
  // show behind it.
  handoff::keep_in_field("Lee", field, kField);
  EXPECT_STREQ(field, "Lee");
}

// The files, in a scratch folder of their own as the current directory.
class HandoffFiles : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::reset(); }

  // Built before SetUp and destroyed after TearDown, so each test starts in an empty folder that
  // is already current.
  test_support::ScratchFolder folder_{"handoff-files", test_support::ScratchFolder::Current::enter};
};

TEST_F(HandoffFiles, WrittenFileReadsBackBothWays) {
  ASSERT_EQ(handoff::write_program_file(handoff::kInDat, " 7 \r\n 10 \r\n"),
            handoff::WriteResult::written);
  std::string bytes;
  // The file was written under kInDat and is asked for in capitals, so the lookup must ignore case
  // even where the file system does not.
  ASSERT_TRUE(handoff::read_program_file("IN.DAT", bytes));
  EXPECT_EQ(bytes, " 7 \r\n 10 \r\n");
  std::string error;
  // The string still holds the first read, so a reader that appended instead of replacing would
  // fail the next check.
  ASSERT_TRUE(handoff::read_written_file("IN.DAT", bytes, error));
  EXPECT_EQ(bytes, " 7 \r\n 10 \r\n");
}

TEST_F(HandoffFiles, MissingOrFolderOrLargeFile) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(handoff::read_program_file(handoff::kOutDat, bytes));
  EXPECT_FALSE(handoff::read_written_file(handoff::kOutDat, bytes, error));
  EXPECT_EQ(error, "cannot read out.dat: No such file or directory");

  // The folder has something in it, so the check after the write can tell that nothing was cleared
  // away to make room for the file.
  fs::create_directories(folder_.path() / "out.dat" / "keep");
  EXPECT_FALSE(handoff::read_written_file(handoff::kOutDat, bytes, error));
  EXPECT_EQ(error, "cannot read out.dat: it is a folder");
  EXPECT_EQ(handoff::write_program_file(handoff::kOutDat, "Ann\r\nLee\r\n1\r\n"),
            handoff::WriteResult::not_opened);
  EXPECT_TRUE(fs::is_directory(folder_.path() / "out.dat" / "keep"));

  // A file over the limit is no failure: both readers succeed and return just the first kReadLimit
  // bytes.
  std::ofstream(folder_.path() / "in.dat", std::ios::binary)
      << std::string(handoff::kReadLimit + 5, '7');
  ASSERT_TRUE(handoff::read_program_file(handoff::kInDat, bytes));
  EXPECT_EQ(bytes.size(), handoff::kReadLimit);
  ASSERT_TRUE(handoff::read_written_file(handoff::kInDat, bytes, error));
  EXPECT_EQ(bytes.size(), handoff::kReadLimit);
}

}  // namespace
