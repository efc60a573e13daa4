// The Epson byte stream of print_screen for small screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/pc.h"
#include "shell/shell.h"

namespace {

using namespace shell;

using Bytes = std::vector<uint8_t>;

// Mode 4 memory keeps even rows in the first 8192 bytes and odd rows in the second, 80 bytes a
// row. Row 101, column 79 is 8192 + 50 * 80 + 79 = 12271.
uint8_t& screen_byte(int row, int column) {
  return pc::screen_memory()[(row % 2) * 8192 + (row / 2) * 80 + column];
}

// The whole stream for a screen whose bands are given by column (missing
// columns are empty bands).
Bytes expected_stream(const std::vector<Bytes>& bands) {
  // ESC 3 24 sets the line feed to 24/216 inch, the height of eight pins, so that neighbouring
  // bands touch.
  Bytes stream = {0x1B, 0x33, 0x18};
  for (int column = 0; column < 80; ++column) {
    const Bytes band = column < static_cast<int>(bands.size()) ? bands[column] : Bytes{};
    // ESC K takes the band's length low byte first: 400 bytes are sent as 0x90, 0x01. An empty
    // band still sends its header with length 0 and its line end, which keeps the later bands in
    // place.
    const Bytes header = {0x1B, 0x4B, static_cast<uint8_t>(band.size() & 0xFF),
                          static_cast<uint8_t>(band.size() >> 8)};
    stream.insert(stream.end(), header.begin(), header.end());
    stream.insert(stream.end(), band.begin(), band.end());
    stream.insert(stream.end(), {0x0D, 0x0A});
  }
  stream.insert(stream.end(), {0x1B, 0x40});
  return stream;
}

class PrintScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time from sharing one printer file.
    printer_file_ = std::filesystem::temp_directory_path() /
                    ("zun-print-test-" + std::to_string(::getpid()) + ".prn");
    std::filesystem::remove(printer_file_);
    use_printer(printer_file_);
  }
  void use_printer(const std::filesystem::path& path) {
    ::setenv("ZUN_PRINTER", path.c_str(), 1);
    // The variable is read during this reset, so it has to be set before the call.
    ASSERT_TRUE(pc::testing::reset_from_environment());
    pc::set_video_mode(4);  // clears the screen to colour 0
  }
  void TearDown() override {
    ::unsetenv("ZUN_PRINTER");
    pc::testing::reset();  // closes the printer file
    std::filesystem::remove(printer_file_);
  }

  // The printer file may still be open here, so this sees only what has already been flushed to
  // it. A file that does not exist reads as empty.
  Bytes printed() const {
    std::ifstream file(printer_file_, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    return Bytes(text.begin(), text.end());
  }

  std::filesystem::path printer_file_;
};

struct ScreenCase {
  const char* name;
  std::function<void()> draw;
  std::vector<Bytes> bands;
};

// A band has two bytes for each screen row, bottom row first, so its last two bytes belong to the
// highest row printed. The count must be at least 2, or the indexes wrap around.
Bytes band_with_last_bytes(std::size_t count, uint8_t last) {
  Bytes band(count, 0);
  band[count - 2] = last;
  band[count - 1] = last;
  return band;
}

TEST_F(PrintScreenTest, SmallScreensGiveTheirBands) {
  Bytes rising;  // column 3 holding row + 1 in every row, read bottom up
  // The values run from 200 down to 1; none is 0, so the full 400 bytes are expected.
  for (int row = 199; row >= 0; --row) rising.insert(rising.end(), 2, uint8_t(row + 1));
  // A band ends at its highest row that is not empty: a pixel in row 0 needs all 200 rows, 400
  // bytes, while one in row 199 needs only 2.
  const std::vector<ScreenCase> cases = {
      {"all colour 0", [] {}, {}},
      {"top-left pixel colour 3",
       [] { screen_byte(0, 0) = 0xC0; },
       {band_with_last_bytes(400, 0xC0)}},
      {"bottom-left pixel colour 3",
       [] { screen_byte(199, 0) = 0xC0; },
       {band_with_last_bytes(2, 0xC0)}},
      {"one column, every row",
       [] {
         for (int row = 0; row < 200; ++row) screen_byte(row, 3) = uint8_t(row + 1);
       },
       {{}, {}, {}, rising}},
      {"right edge, an odd row", [] { screen_byte(101, 79) = 0x03; },
       [] {
         std::vector<Bytes> bands(80);
         // Rows 199 down to 101 are 99 rows, so the band has 198 bytes.
         bands[79] = band_with_last_bytes(2 * (199 - 101) + 2, 0x03);
         return bands;
       }()},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each case, to give it a cleared screen and a new printer file; printed() then
    // holds this case's stream alone.
    SetUp();
    c.draw();
    EXPECT_TRUE(print_screen());
    EXPECT_EQ(printed(), expected_stream(c.bands));
  }
}

TEST_F(PrintScreenTest, PrinterThatCannotBeWrittenIsReported) {
  const auto folder = printer_file_.string() + ".d";
  std::filesystem::create_directories(folder);
  use_printer(folder);
  EXPECT_FALSE(print_screen());
  // TearDown removes only printer_file_, so the folder has to go here.
  std::filesystem::remove_all(folder);
}

TEST_F(PrintScreenTest, EmptyWriteSendsNothingAndSucceeds) {
  const uint8_t byte = 0x55;
  EXPECT_TRUE(prn_write(&byte, 0));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
