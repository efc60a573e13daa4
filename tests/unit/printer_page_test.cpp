// The virtual printer's page layout on hand-made byte streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/machine/epson.h"
#include "tests/unit/png_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kMargin = 0.25;

bool has_dot(const pc::PrintedPages& pages, int page, double x, double y) {
  for (const auto& dot : pages.dots)
    if (dot.page == page && std::abs(dot.x - x) < 1e-9 && std::abs(dot.y - y) < 1e-9) return true;
  return false;
}

TEST(PrinterPage, BitImageColumnsAndNeedles) {
  // Two columns (top needle, bottom needle), a new band, one full column.
  const Bytes stream = {0x1B, '3',  24,   0x1B, 'K', 2, 0,    0x80, 0x01,
                        '\r', '\n', 0x1B, 'K',  1,   0, 0xFF, 0x1B, '@'};
  const pc::PrintedPages pages = pc::lay_out_printout(stream);
  EXPECT_EQ(pages.page_count, 1);
  ASSERT_EQ(pages.dots.size(), 10u);
  EXPECT_TRUE(has_dot(pages, 0, kMargin, kMargin));
  EXPECT_TRUE(has_dot(pages, 0, kMargin + 1.0 / 60, kMargin + 7.0 / 72));
  // 24/216 inch is exactly one band of 8 needles: the bands touch.
  for (int needle = 0; needle < 8; ++needle)
    EXPECT_TRUE(has_dot(pages, 0, kMargin, kMargin + 24.0 / 216 + needle / 72.0)) << needle;
}

TEST(PrinterPage, ImageBytesThatLookLikeCommandsAreColumns) {
  // ESC K of four columns holding ESC, '@', a form feed and a line feed, then
  // a new line with one dot.
  const Bytes stream = {0x1B, '3',  24,   0x1B, 'K', 4, 0, 0x1B, '@',
                        0x0C, '\n', '\n', 0x1B, 'K', 1, 0, 0x80};
  const pc::PrintedPages pages = pc::lay_out_printout(stream);
  EXPECT_EQ(pages.page_count, 1);
  EXPECT_TRUE(has_dot(pages, 0, kMargin + 3.0 / 60, kMargin + 4.0 / 72));  // 0x0A: needle 4
  // No reset happened: the next line lies one 24/216 band down.
  EXPECT_TRUE(has_dot(pages, 0, kMargin, kMargin + 24.0 / 216));
  pc::PrinterReader reader;
  std::vector<pc::PrinterAction> actions;
  for (uint8_t byte : stream) actions.push_back(pc::read_printer_byte(reader, byte).action);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), pc::PrinterAction::image_column), 5);
  EXPECT_EQ(std::count_if(actions.begin(), actions.end(), pc::ends_printout), 0);
}

TEST(PrinterPage, DoubleDensityHalvesTheColumnPitch) {
  const Bytes stream = {0x1B, 'L', 2, 0, 0x80, 0x80};
  const pc::PrintedPages pages = pc::lay_out_printout(stream);
  EXPECT_TRUE(has_dot(pages, 0, kMargin + 1.0 / 120, kMargin));
}

TEST(PrinterPage, LongFeedsStartNewPages) {
  Bytes stream;
  for (int line = 0; line < 70; ++line) {  // 70 lines of 1/6 inch: more than a page
    stream.insert(stream.end(), {0x1B, 'K', 1, 0, 0x80});
    stream.push_back('\n');
  }
  const pc::PrintedPages pages = pc::lay_out_printout(stream);
  EXPECT_EQ(pages.page_count, 2);
  EXPECT_TRUE(has_dot(pages, 1, kMargin, kMargin));
}

TEST(PrinterPage, CutStreamsAndOddBytesAreSafe) {
  const Bytes cases[] = {
      {0x1B},                         // escape at the very end
      {0x1B, 'K', 0xFF, 0xFF, 0x80},  // promises far more columns than follow
      {0x1B, 'K', 5},                 // count cut in half
      {0x1B, '3'},                    // spacing without its value
      {0x00, 0x07, 0x80, 0xFF, 0x1B, 'x', 1},
  };
  for (const Bytes& stream : cases) {
    const pc::PrintedPages pages = pc::lay_out_printout(stream);
    EXPECT_EQ(pages.page_count, 1);
    EXPECT_LE(pages.dots.size(), 8u);
  }
}

TEST(PrinterPage, WritesPdfAndPng) {
  const auto folder = std::filesystem::temp_directory_path() / "zun-printer-page-test";
  std::filesystem::create_directories(folder);
  const pc::PrintedPages pages = pc::lay_out_printout({0x1B, 'K', 1, 0, 0xFF});
  std::string error;
  ASSERT_TRUE(
      pc::write_printout(pages, (folder / "page.pdf").string(), (folder / "page").string(), error))
      << error;
  std::ifstream pdf(folder / "page.pdf", std::ios::binary);
  std::string magic(4, '\0');
  pdf.read(magic.data(), 4);
  EXPECT_EQ(magic, "%PDF");
  // The page's picture is the page as drawn, ink and paper.
  const pc::PagePicture drawn = pc::draw_page_picture(pages, 0);
  const png_tests::Decoded decoded =
      png_tests::decode_png(png_tests::read_file((folder / "page.png").string()));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, drawn.width);
  EXPECT_EQ(decoded.height, drawn.height);
  std::vector<uint32_t> expected = drawn.pixels;
  for (uint32_t& pixel : expected) pixel |= 0xFF000000;
  EXPECT_TRUE(decoded.pixels == expected);
  EXPECT_LT(std::count(drawn.pixels.begin(), drawn.pixels.end(), 0xFFFFFFu),
            static_cast<std::ptrdiff_t>(drawn.pixels.size()));
  EXPECT_FALSE(pc::write_printout(pages, "/nonexistent/dir/x.pdf", "/nonexistent/dir/x", error));
  EXPECT_NE(error.find("/nonexistent/dir/x.pdf"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace
