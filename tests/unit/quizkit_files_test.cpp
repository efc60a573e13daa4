// The sequential file, the screen-image file and the run-time's error
// report: items as they are read, numbers as they are written, and every
// failure ending the program with its one line and code.
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using quizkit_tests::exit_code_of;
using quizkit_tests::QuizkitTest;
using quizkit_tests::ScratchFolder;

// Each test runs in a folder of its own as the current directory, as the
// quizzes do.
class QuizkitFilesTest : public QuizkitTest {
 protected:
  // The old directory must be saved before the change, or TearDown would have nothing to go back
  // to. folder_ is a member, so it is already there when SetUp runs.
  void SetUp() override {
    QuizkitTest::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // Members are destroyed only after TearDown, so the process has left the scratch folder before
    // folder_ goes away.
    std::filesystem::current_path(previous_);
    QuizkitTest::TearDown();
  }
  ScratchFolder folder_;
  std::filesystem::path previous_;

  std::string printed() const { return pc::testing::transcript(); }
  // Reads every item, then one more; that one must be the end's report.
  std::vector<std::string> read_all_then_past_end(const std::string& name) {
    // The list lives outside the lambda, so the items read before the program's end survive the
    // exception. The read that fails throws before push_back and adds nothing.
    std::vector<std::string> items;
    open_file(name, file_mode::input);
    const int code = exit_code_of([&] {
      // 20 is more than the items in any case here. It keeps a read_item that never reports the
      // end from looping forever; the code would then be -1 and the check below fails.
      for (int i = 0; i < 20; ++i) items.push_back(read_item());
    });
    EXPECT_EQ(code, kRuntimeErrorCode);
    EXPECT_NE(printed().find("Error: input past end: " + name), std::string::npos);
    return items;
  }
};

TEST_F(QuizkitFilesTest, ItemsEndAtACommaOrALineEndWithBlanksAroundDropped) {
  struct item_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
  };
  // Empty lines and blanks at the end of the file give no item, but two commas in a row do. The
  // literal with the end-of-file mark is split in two because c is a hex digit and would otherwise
  // be read as part of the \x1a escape.
  const item_case cases[] = {
      {"lines of CR LF", "Ann\r\nLee\r\n1\r\n", {"Ann", "Lee", "1"}},
      {"lines of LF", "Ann\nLee\n1\n", {"Ann", "Lee", "1"}},
      {"lines of CR", "Ann\rLee\r1", {"Ann", "Lee", "1"}},
      {"commas", "Ann,Lee,1", {"Ann", "Lee", "1"}},
      {"blanks around", "  Ann  ,\t Lee \r\n\r\n   1  \r\n  ", {"Ann", "Lee", "1"}},
      {"blanks inside are kept", "Mary Ann , x", {"Mary Ann", "x"}},
      {"an empty item between commas", "a,,b", {"a", "", "b"}},
      {"a quoted item holds commas", "\"Smith, Jr\" ,x\r\n", {"Smith, Jr", "x"}},
      {"numbers", " 7 \r\n 10 \r\n", {"7", "10"}},
      {"the end-of-file mark",
       "a\r\nb\x1a"
       "c\r\n",
       {"a", "b"}},
  };
  for (const item_case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.write("DATA.DAT", c.bytes);
    EXPECT_EQ(read_all_then_past_end("DATA.DAT"), c.items);
  }
}

TEST_F(QuizkitFilesTest, AVeryLongItemIsReadIn255CharacterPieces) {
  // 300 characters come back as 255 and 45. The line end closes the second piece, so y is an item
  // of its own.
  folder_.write("LONG.DAT", std::string(300, 'x') + "\r\ny\r\n");
  EXPECT_EQ(read_all_then_past_end("LONG.DAT"),
            (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "y"}));
}

TEST_F(QuizkitFilesTest, NamesIgnoreCase) {
  folder_.write("out.dat", "Ann\r\n");
  open_file("OUT.DAT", file_mode::input);
  EXPECT_EQ(read_item(), "Ann");
  close_file();
}

TEST_F(QuizkitFilesTest, WrittenNumbersAreLinesAsPrinted) {
  open_file("IN.DAT", file_mode::output);
  write_number(7);
  write_number(10);
  write_number(-3);
  close_file();
  // A number is written with a blank or a minus sign in front, a blank behind and then CR LF, so 7
  // takes five bytes.
  EXPECT_EQ(folder_.read("IN.DAT"), " 7 \r\n 10 \r\n-3 \r\n");
  // Output replaces an old file.
  open_file("IN.DAT", file_mode::output);
  write_number(0);
  close_file();
  EXPECT_EQ(folder_.read("IN.DAT"), " 0 \r\n");
}

TEST_F(QuizkitFilesTest, EndingWithAFileOpenWritesItOut) {
  open_file("IN.DAT", file_mode::output);
  write_number(3);
  // There is no close_file here: end_program itself has to write out what is still waiting, and it
  // still ends with code 0.
  EXPECT_EQ(exit_code_of([] { end_program(); }), 0);
  EXPECT_EQ(folder_.read("IN.DAT"), " 3 \r\n");
}

// While it stands no file can grow, as on a full disk.
class NoRoomForFiles {
 public:
  NoRoomForFiles() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Growing a file past the limit raises SIGXFSZ, which by default kills the process. With the
    // signal ignored the write fails with an error that the run-time can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 0. The hard limit stays, because an ordinary process can't
    // raise it again and the destructor could not restore the old value.
    const rlimit none = {0, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomForFiles() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy would put the old limit back when it was destroyed, while the first object still stood.
  NoRoomForFiles(const NoRoomForFiles&) = delete;
  NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(QuizkitFilesTest, FailuresAreTheRunTimesErrorReport) {
  struct failure_case {
    const char* name;
    std::function<void()> act;
    std::string message;
  };
  // Each message is searched for as a part of the output, so the ones that end in a colon and a
  // blank leave the file name unchecked.
  const failure_case cases[] = {
      {"a missing input file", [] { open_file("NONE.DAT", file_mode::input); },
       "Error: file not found: "},
      {"an output file in a folder that is not there",
       [] { open_file("no/IN.DAT", file_mode::output); }, "Error: cannot create file: "},
      {"a write that cannot be finished",
       [] {
         open_file("FULL.DAT", file_mode::output);
         write_number(1);
         // The limit comes after the open and the write have succeeded, so the failure must show
         // in close_file. The exception destroys this object on its way out, which lifts the limit
         // before the checks and the next case.
         const NoRoomForFiles full_disk;
         close_file();
       },
       "Error: cannot write file: FULL.DAT"},
      // Only a regular file is ever replaced by what a program writes.
      {"a device in place of the file", [] { open_file("/dev/full", file_mode::output); },
       "Error: cannot create file: /dev/full"},
      {"reading with no file open", [] { read_item(); }, "Error: no file open for reading"},
      {"writing to a file opened for input",
       [this] {
         folder_.write("A.DAT", "1\r\n");
         open_file("A.DAT", file_mode::input);
         write_number(1);
       },
       "Error: no file open for writing: "},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stops the program partway, so the platform, the run-time and the screen are set up
    // again, in that order, before the next one.
    pc::testing::reset();
    reset_runtime();
    set_screen();
    EXPECT_EQ(exit_code_of([&] { c.act(); }), kRuntimeErrorCode);
    EXPECT_NE(printed().find(c.message), std::string::npos) << printed();
    EXPECT_EQ(printed().back(), '\n');  // the line is ended
    // Had the output file been put in the device's place, /dev/full would now be a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST_F(QuizkitFilesTest, TheErrorLineStartsOnALineOfItsOwn) {
  move_cursor(5, 10);
  print_text("Hello");
  EXPECT_EQ(exit_code_of([] { runtime_error("input past end", "OUT.DAT"); }), kRuntimeErrorCode);
  EXPECT_EQ(printed(), "Hello\nError: input past end: OUT.DAT\n");
  // Hello stands on row 5, the report goes to row 6 and its line end leaves the cursor on row 7.
  EXPECT_EQ(cursor_row(), 7);
}

TEST_F(QuizkitFilesTest, AProgramEndingOnAnErrorReturnsItsCode) {
  // run_program turns the program's end into its return value, so no exit_code_of is needed. The
  // return 0 is not reached, as the scratch folder holds no outline.PIC.
  const int code = pc::run_program(0, nullptr, [](int, char**) {
    set_screen();
    load_screen_file("outline.PIC");
    return 0;
  });
  EXPECT_EQ(code, kRuntimeErrorCode);
  EXPECT_NE(printed().find("Error: file not found: outline.PIC"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The screen-image file

std::string screen_file(int length, std::size_t image_bytes, uint8_t kind = 0xFD) {
  // The header is seven bytes and ends in the length, low byte first: 0x4000 becomes 00 40. The
  // length is given apart from the image's real size, so that a test can make the two disagree.
  std::string bytes = {static_cast<char>(kind),
                       0x00,
                       static_cast<char>(0xB8),
                       0x00,
                       0x00,
                       static_cast<char>(length & 0xFF),
                       static_cast<char>(length >> 8)};
  // The values run from 1 to 251 and are never 0, so a loaded byte always differs from a cleared
  // one.
  for (std::size_t i = 0; i < image_bytes; ++i) bytes += static_cast<char>(i * 7 % 251 + 1);
  return bytes;
}

TEST_F(QuizkitFilesTest, TheScreenImageFillsScreenMemoryAsFarAsItsHeaderSays) {
  struct load_case {
    const char* name;
    int length;
    std::size_t image_bytes;
    std::size_t copied;
  };
  // The smaller of the header's length and the 16384 bytes of the screen is copied. The third file
  // has fewer bytes than its header's 65535 and still loads, because it holds all that the screen
  // takes.
  const load_case cases[] = {
      {"a whole screen", 0x4000, 16384, 16384},
      {"a header giving less", 100, 16384, 100},
      {"a header giving more than the screen holds", 0xFFFF, 20000, 16384},
      {"a header giving nothing", 0, 0, 0},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    folder_.write("outline.PIC", screen_file(c.length, c.image_bytes));
    load_screen_file("OUTLINE.pic");
    const uint8_t* screen = pc::screen_memory();
    std::size_t copied = 0;
    // The count stops at the first byte that differs from the pattern. With a length of 100, byte
    // 100 is still 0 where the pattern has 199, so copied ends at 100.
    while (copied < 16384 && screen[copied] == static_cast<uint8_t>(copied * 7 % 251 + 1)) {
      ++copied;
    }
    EXPECT_EQ(copied, c.copied);
    // ASSERT stops at the first wrong byte, where EXPECT could report thousands.
    for (std::size_t i = c.copied; i < 16384; ++i) ASSERT_EQ(screen[i], 0) << i;
  }
}

TEST_F(QuizkitFilesTest, AShortOrForeignScreenImageIsReportedAndShowsNothing) {
  struct bad_case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The second string is given its size of 3 because it holds a zero byte, which would otherwise
  // end it after one character. The third file has its full length, so only its first byte can be
  // the reason for the report.
  const bad_case cases[] = {
      {"shorter than its header says", screen_file(0x4000, 16000), "Error: file too short: "},
      {"shorter than a header", std::string("\xFD\x00\xB8", 3), "Error: file too short: "},
      {"not a screen image", screen_file(0x4000, 16384, 0x41), "Error: not a screen-image file: "},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    folder_.write("outline.PIC", c.bytes);
    EXPECT_EQ(exit_code_of([&] { load_screen_file("outline.PIC"); }), kRuntimeErrorCode);
    EXPECT_NE(printed().find(std::string(c.message) + "outline.PIC"), std::string::npos);
    // The screen holds only the error line's text, on rows 1 and 2.
    for (int y = 16; y < pc::kScreenHeight; ++y) {
      // Text rows are 8 pixels high, so row 3 starts at y 16. The longest report has 43 characters
      // and runs over from the 40 columns of row 1 into row 2.
      ASSERT_EQ(quizkit_tests::pixels(y, 0, 319), std::string(320, '0')) << y;
    }
  }
}

}  // namespace
