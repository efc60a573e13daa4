// Bitmap font text: cell addressing in the three bands, the wrap rule, XOR
// and opaque drawing, codes without a cell, and loading the font file.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/unit/picture_test_support.h"

namespace {

using namespace picture;

using picture_tests::exit_code_of;
using picture_tests::fill_screen_with_noise;
using picture_tests::fill_with_noise;
using picture_tests::PictureFileTest;
using picture_tests::PictureTest;
using picture_tests::printed_since;
using picture_tests::row_offset;
using picture_tests::screen_byte;
using picture_tests::screen_copy;
using ::testing::HasSubstr;

using Bytes = std::vector<uint8_t>;

class FontTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    font_picture_.assign(kPictureBufferBytes, 0);
    // Noise makes the cells differ, so a glyph taken from the wrong cell or band fails the
    // comparison.
    fill_with_noise(font_picture_.data(), kPictureBufferBytes, 31);
    // 80 x 96 bytes hold three bands of 32 rows, each with four lines of 40 codes, and a cell is 2
    // bytes by 8 rows. Setting font_shape by hand leaves the font file out of these tests.
    font_shape = INIT_SHAPE(font_picture_.data(), 0, 0, 80, 96);
    // draw_text XORs, so the drawn bytes equal the glyph itself only where the screen was zero.
    clear_screen();
  }
  static void clear_screen() {
    std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0);
  }
  // The 2 x 8 bytes at source byte column and row of the font picture.
  Bytes source_cell(int byte_column, int row) const {
    Bytes cell;
    for (int r = 0; r < 8; ++r)
      for (int j = 0; j < 2; ++j)
        cell.push_back(font_picture_[row_offset(row + r) + byte_column + j]);
    return cell;
  }
  static Bytes screen_cell(int x, int y) {
    Bytes cell;
    for (int r = 0; r < 8; ++r)
      for (int j = 0; j < 2; ++j) cell.push_back(screen_byte(y + r, x / 4 + j));
    return cell;
  }
  // Code 65 in band 1 sits in cell column 65 % 40 = 25, so at byte 50, and at row 65 / 40 * 8 + 32
  // = 40.
  Bytes glyph(int code, int band) const {
    return source_cell(2 * (code % 40), code / 40 * 8 + band * 32);
  }
  Bytes font_picture_;
};

TEST_F(FontTest, EachCodeComesFromItsCellOfTheBand) {
  struct Case {
    int code, band, source_x, source_row;
  };
  // Source positions are written out in pixels and rows rather than taken from glyph, so these
  // cases do not lean on its formula. Code 127 in band 2 is 7 cells in, pixel 56, on row 24 + 64 =
  // 88.
  for (const Case& c : {Case{65, 0, 200, 8}, Case{65, 1, 200, 40}, Case{65, 2, 200, 72},
                        Case{32, 0, 256, 0}, Case{120, 1, 0, 56}, Case{127, 2, 56, 88},
                        Case{0, 0, 0, 0}, Case{39, 0, 312, 0}, Case{40, 2, 0, 72}}) {
    clear_screen();
    draw_char(c.code, 100, 50, c.band);
    EXPECT_EQ(screen_cell(100, 50), source_cell(c.source_x / 4, c.source_row))
        << "code " << c.code << " band " << c.band;
  }
}

TEST_F(FontTest, TextAdvancesEightPixelsAndWrapsToTheLeftEdge) {
  std::string text;
  // Forty characters of 8 pixels fill the 320-pixel line; the 41st goes to x 0, eight rows down.
  for (int i = 0; i < 41; ++i) text += static_cast<char>('A' + i % 26);
  draw_text(text.c_str(), 0, 16, 1);
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(screen_cell(8 * i, 16), glyph(text[i], 1)) << "character " << i;
  EXPECT_EQ(screen_cell(0, 24), glyph(text[40], 1));

  clear_screen();
  // 312 is the last place where a whole cell fits, so p stays and q wraps.
  draw_text("pq", 312, 100, 0);
  EXPECT_EQ(screen_cell(312, 100), glyph('p', 0));
  EXPECT_EQ(screen_cell(0, 108), glyph('q', 0));

  clear_screen();
  draw_text("pqr", 304, 100, 0);
  EXPECT_EQ(screen_cell(304, 100), glyph('p', 0));
  EXPECT_EQ(screen_cell(312, 100), glyph('q', 0));
  EXPECT_EQ(screen_cell(0, 108), glyph('r', 0));
  // The wrap goes to pixel 0, not back to the starting x.
  clear_screen();
  draw_text("abcd", 296, 10, 0);
  EXPECT_EQ(screen_cell(0, 18), glyph('d', 0));
}

TEST_F(FontTest, XorTextTwiceRestoresAndOpaqueTextReplacesCells) {
  fill_screen_with_noise(32);
  const Bytes before = screen_copy();
  draw_text("Zun says hello", 24, 40, 0);
  EXPECT_NE(screen_copy(), before);
  draw_text("Zun says hello", 24, 40, 0);
  EXPECT_EQ(screen_copy(), before);

  // The cells under this text hold noise, so equality with the glyphs shows that opaque drawing
  // ignores what was there.
  draw_text_opaque("Ann Lee", 24, 40, 2);
  EXPECT_EQ(screen_cell(24, 40), glyph('A', 2));
  EXPECT_EQ(screen_cell(24 + 6 * 8, 40), glyph('e', 2));
}

TEST_F(FontTest, CodesWithoutACellDrawNothingButKeepTheirPlace) {
  // The literal is split because a hex escape runs on through hex digits, and B would be read as
  // part of the 0xFF escape.
  draw_text(
      "A\x80\xFF"
      "B",
      40, 60, 0);
  EXPECT_EQ(screen_cell(40, 60), glyph('A', 0));
  EXPECT_EQ(screen_cell(48, 60), Bytes(16, 0));
  EXPECT_EQ(screen_cell(56, 60), Bytes(16, 0));
  EXPECT_EQ(screen_cell(64, 60), glyph('B', 0));

  std::string high;
  for (int code = 128; code < 256; ++code) high += static_cast<char>(code);
  fill_screen_with_noise(33);
  const Bytes before = screen_copy();
  draw_text(high.c_str(), 0, 0, 0);
  draw_text_opaque(high.c_str(), 0, 100, 2);
  // -1 and -128 are what bytes 255 and 128 become where char is signed; both forms must be turned
  // away.
  for (int code : {128, 255, -1, -128, 1000}) draw_char(code, 80, 80, 0);
  draw_text("", 80, 80, 0);
  EXPECT_EQ(screen_copy(), before);
}

TEST_F(FontTest, WithoutAFontNothingIsDrawn) {
  // Empties the shape table, so the font cut in SetUp is gone before anything is drawn.
  init_screen_tables();
  fill_screen_with_noise(34);
  const Bytes before = screen_copy();
  draw_text("abc", 0, 0, 0);
  draw_char('a', 8, 8, 0);
  EXPECT_EQ(screen_copy(), before);
}

// ---------------------------------------------------------------------------

class LoadFontTest : public PictureFileTest {};

TEST_F(LoadFontTest, CutsTheTopOfChrsetAsANewShapeEachTime) {
  Bytes picture(kPictureBufferBytes, 0);
  fill_with_noise(picture.data(), kPictureBufferBytes, 35);
  Bytes stream(kMaxCodeStreamBytes);
  // The buffer starts at kMaxCodeStreamBytes and is cut to the length that compress_picture
  // returns.
  stream.resize(compress_picture(picture.data(), stream.data(), 15));
  write_file("CHRSET.CPR", stream);

  load_font();
  const shape_handle first = font_shape;
  EXPECT_EQ(shape_width(first), 80);
  EXPECT_EQ(shape_height(first), 96);
  // The picture's rows are interlaced, but the shape holds them one after another, 80 bytes each.
  for (int r = 0; r < 96; ++r)
    for (int j = 0; j < 80; ++j)
      ASSERT_EQ(shape_pixels(first)[r * 80 + j], picture[row_offset(r) + j]) << r << "," << j;
  load_font();
  // A second load adds a shape instead of replacing the first, whose slot stays in use.
  EXPECT_EQ(font_shape, first + 1);
  EXPECT_EQ(shape_count(), 2);
}

TEST_F(LoadFontTest, MissingFontFileEndsTheProgram) {
  const size_t printed_from = pc::testing::transcript().size();
  const int code = exit_code_of([] { load_font(); });
  EXPECT_THAT(printed_since(printed_from), HasSubstr("chrset.cpr"));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shape_count(), 0);
}

}  // namespace
