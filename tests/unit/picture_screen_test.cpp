// The screen layer: row tables, video services, copies, the shared random
// generator, dissolves, boxes, scrolls and delays.
#include <array>
#include <cstring>
#include <numeric>

#include "tests/unit/picture_test_support.h"

namespace {

using namespace picture;

using picture_tests::fill_screen_with_noise;
using picture_tests::PictureTest;
using picture_tests::row_offset;
using picture_tests::screen_byte;
using picture_tests::screen_copy;

uint8_t* screen() { return pc::screen_memory(); }

// Four pixels share a byte, two bits each, with the leftmost in the top bits: pixel 5 is in byte 1
// at shift 6 - 2 * 1 = 4.
int pixel_of(const std::vector<uint8_t>& memory, int px, int y) {
  return (memory[row_offset(y) + px / 4] >> (6 - 2 * (px % 4))) & 3;
}

// The old two bits are cleared before the new ones go in; value must be 0 to 3 or it would spill
// into neighbouring pixels.
void set_pixel(std::vector<uint8_t>& memory, int px, int y, int value) {
  uint8_t& byte = memory[row_offset(y) + px / 4];
  const int shift = 6 - 2 * (px % 4);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (value << shift));
}

double clock_ms() { return static_cast<double>(pc::milliseconds_since_start()); }

// ---------------------------------------------------------------------------

TEST_F(PictureTest, RowTablesFollowTheInterlacedLayout) {
  // Offsets worked out by hand back up row_offset, which the loop relies on. Even rows fill the
  // first half and odd rows start at 8192, so row 199 is 8192 + 99 * 80 = 16112.
  const std::array<std::pair<int, int>, 5> known = {
      {{0, 0}, {1, 8192}, {2, 80}, {198, 7920}, {199, 16112}}};
  for (auto [y, offset] : known) EXPECT_EQ(picture_row_table[y], offset) << "row " << y;
  for (int y = 0; y < kScreenRows; ++y) {
    ASSERT_EQ(picture_row_table[y], row_offset(y)) << "row " << y;
    ASSERT_EQ(screen_row_table[y], screen() + row_offset(y)) << "row " << y;
  }
}

TEST_F(PictureTest, VideoServicesReachTheAdapter) {
  set_video_mode(4);
  EXPECT_EQ(pc::video_mode(), 4);
  set_palette(1);
  EXPECT_EQ(pc::palette(), 1);
  set_background(9);
  EXPECT_EQ(pc::background(), 9);
  set_cursor(5, 12);
  EXPECT_EQ(pc::cursor_row(), 5);
  EXPECT_EQ(pc::cursor_column(), 12);
}

TEST_F(PictureTest, ShowPictureCopiesRowsAndLeavesTheGaps) {
  fill_screen_with_noise(1);
  const std::vector<uint8_t> before = screen_copy();
  std::vector<uint8_t> picture(kPictureBufferBytes);
  std::iota(picture.begin(), picture.end(), 0);
  show_picture(picture.data());
  for (int i = 0; i < pc::kScreenMemoryBytes; ++i) {
    // The bytes after each half's 8000 belong to no row; show_picture skips them, whereas
    // show_picture_raw below copies straight through.
    const bool gap = (i >= 8000 && i < 8192) || i >= 16192;
    ASSERT_EQ(screen()[i], gap ? before[i] : picture[i]) << "offset " << i;
  }
  show_picture_raw(picture.data());
  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + kScreenImageBytes, screen()));
}

TEST_F(PictureTest, RandomDrawsFollowTheSharedGenerator) {
  seed_random_with(1);
  // Worked by hand for the first draw: 1 * 214013 + 2531011 = 2745024, and bits 16 to 30 of that
  // are 41.
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(random_draw(), expected);

  // seed_random takes the processor clock in hundredths of a second.
  pc::spend_micros(12345 * 1000.0);
  const long seed = pc::milliseconds_since_start() / 10;
  seed_random();
  std::vector<int16_t> seeded(4);
  // Both sequences come from one shared generator, so these draws have to be stored before the
  // reseeding below starts it again.
  for (int16_t& draw : seeded) draw = random_draw();
  seed_random_with(static_cast<uint32_t>(seed));
  for (int16_t draw : seeded) EXPECT_EQ(random_draw(), draw);
}

TEST_F(PictureTest, DissolveOrderIsAPermutationFromSwapsDrawnInPairs) {
  make_dissolve_order(0);
  for (int i = 0; i < 8000; ++i) ASSERT_EQ(dissolve_order[i], i);

  seed_random_with(77);
  make_dissolve_order(6000);
  std::vector<uint16_t> expected(8000);
  std::iota(expected.begin(), expected.end(), 0);
  uint32_t state = 77;
  // A second copy of the generator, kept apart from the shared one. The 32-bit state wraps on
  // overflow as part of the arithmetic, and a draw is its 15 bits from bit 16, 0 to 32767.
  auto draw = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  for (int i = 0; i < 6000; ++i) {
    // Each swap uses up two draws even when both name the same place, which keeps the model in
    // step with the generator.
    const int a = draw() % 8000;
    const int b = draw() % 8000;
    std::swap(expected[a], expected[b]);
  }
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dissolve_order));
}

TEST_F(PictureTest, DissolvesCoverBothHalvesAndChargeEachStep) {
  seed_random_with(5);
  make_dissolve_order(6000);
  fill_screen_with_noise(2);
  const std::vector<uint8_t> before = screen_copy();
  double start = clock_ms();
  dissolve_screen(0);
  // There are 8000 steps for 16000 screen bytes, so a step clears one byte in each half. The
  // margin allows for a clock read in milliseconds.
  EXPECT_NEAR(clock_ms() - start, 8000 * pc::kDissolveStepMicros / 1000.0, 1.0);
  for (int i = 0; i < pc::kScreenMemoryBytes; ++i) {
    const bool gap = (i >= 8000 && i < 8192) || i >= 16192;
    ASSERT_EQ(screen()[i], gap ? before[i] : 0) << "offset " << i;
  }

  std::vector<uint8_t> picture(kPictureBufferBytes);
  std::iota(picture.begin(), picture.end(), 3);
  start = clock_ms();
  dissolve_picture(picture.data(), 5);
  EXPECT_NEAR(clock_ms() - start,
              8000 * (pc::kDissolveStepMicros + 5 * pc::kEmptyLoopIterationMicros) / 1000.0, 1.0);
  for (int y = 0; y < kScreenRows; ++y)
    for (int c = 0; c < kRowBytes; ++c)
      ASSERT_EQ(screen_byte(y, c), picture[row_offset(y) + c]) << y << "," << c;
}

// ---------------------------------------------------------------------------
// Boxes, against a pixel-by-pixel model: the box's first byte takes the
// pattern shifted right into place, the bytes after it the pattern as it
// stands, and its last byte what the shift pushed out.

struct BoxCase {
  uint8_t pattern;
  int16_t width, rows, x, y;
};

// Builds the expected screen from the current one, so it has to run before the box is drawn. It
// works pixel by pixel in int, which keeps a width of 30000, or 120000 pixels, clear of 16-bit
// overflow.
std::vector<uint8_t> model_box(const BoxCase& box, bool clear) {
  std::vector<uint8_t> memory = screen_copy();
  for (int r = 0; r < box.rows; ++r)
    for (int i = 0; i < 4 * box.width; ++i) {
      const int px = box.x + i;
      const int y = box.y + r;
      if (px < 0 || px >= 320 || y < 0 || y >= kScreenRows) continue;
      // The shift rounds down, unlike division: x -6 is in byte -2, where / 4 would give -1.
      const int byte_in_box = (px >> 2) - (box.x >> 2);
      // With pattern 0x1B (pixels 0, 1, 2, 3), width 3 and x 6, pixels 6 and 7 take indexes 0 and
      // 1, bytes 2 and 3 take the full pattern, and pixels 16 and 17 take 0 + 4 - 2 = 2 and then
      // 3. At an x divisible by 4 the last-byte case does not arise, since the box ends with a
      // whole byte.
      const int index = byte_in_box == 0           ? i
                        : byte_in_box == box.width ? (px & 3) + 4 - (box.x & 3)
                                                   : px & 3;
      const int pattern_pixel = (box.pattern >> (6 - 2 * index)) & 3;
      set_pixel(memory, px, y, clear ? 0 : pixel_of(memory, px, y) ^ pattern_pixel);
    }
  return memory;
}

class BoxTest : public PictureTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTest, XorBoxIsPixelExactAndUndoesItself) {
  const BoxCase box = GetParam();
  fill_screen_with_noise(3);
  const std::vector<uint8_t> before = screen_copy();
  const std::vector<uint8_t> expected = model_box(box, false);
  xor_box(box.pattern, box.width, box.rows, box.x, box.y);
  EXPECT_EQ(screen_copy(), expected);
  xor_box(box.pattern, box.width, box.rows, box.x, box.y);
  EXPECT_EQ(screen_copy(), before);
}

TEST_P(BoxTest, ClearBoxIsPixelExact) {
  const BoxCase box = GetParam();
  fill_screen_with_noise(4);
  const std::vector<uint8_t> expected = model_box(box, true);
  clear_box(box.width, box.rows, box.x, box.y);
  EXPECT_EQ(screen_copy(), expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxTest,
                         ::testing::Values(BoxCase{0xFF, 11, 9, 52, 84},    // menu bar
                                           BoxCase{0xFF, 1, 1, 5, 0},       // 3 + 1 pixels
                                           BoxCase{0x1B, 3, 2, 6, 10},      // shifted pattern
                                           BoxCase{0xE4, 2, 4, 3, 197},     // past row 199
                                           BoxCase{0xFF, 3, 2, 313, 50},    // past column 79
                                           BoxCase{0xFF, 2, 3, -6, -1},     // left of and above
                                           BoxCase{0xFF, 30000, 1, 0, 7},   // huge width
                                           BoxCase{0xFF, 0, 5, 20, 20},     // nothing
                                           BoxCase{0xFF, -4, 5, 20, 20},    // nothing
                                           BoxCase{0xFF, 4, -2, 20, 20}));  // nothing

TEST_F(PictureTest, MenuBarLeavesByteColumn24Alone) {
  fill_screen_with_noise(5);
  const std::vector<uint8_t> before = screen_copy();
  // x 52 is byte column 13 exactly, so nothing is shifted out: 11 bytes cover columns 13 to 23 and
  // the column after them needs no write.
  xor_box(0xFF, 11, 9, 52, 84);
  for (int y = 84; y <= 92; ++y) {
    EXPECT_EQ(screen_byte(y, 12), before[row_offset(y) + 12]);
    EXPECT_EQ(screen_byte(y, 13), before[row_offset(y) + 13] ^ 0xFF);
    EXPECT_EQ(screen_byte(y, 23), before[row_offset(y) + 23] ^ 0xFF);
    EXPECT_EQ(screen_byte(y, 24), before[row_offset(y) + 24]);
  }
}

TEST_F(PictureTest, ClearRectWideClearsWholeUnitsOfFourBytes) {
  struct Case {
    int16_t x, y, width, rows;
    int first_column, last_column;  // cleared, inclusive
  };
  // Widths are in bytes and round down to a multiple of four: 6 clears 4, and 3 clears none,
  // written as the empty range 0 to -1. x -8 starts at column -2, so 8 bytes reach column 5.
  for (const Case& c : {Case{8, 10, 6, 2, 2, 5}, Case{312, 198, 16, 5, 78, 79},
                        Case{-8, 0, 8, 1, 0, 5}, Case{40, 40, 3, 4, 0, -1}}) {
    std::memset(screen(), 0xFF, pc::kScreenMemoryBytes);
    clear_rect_wide(c.x, c.y, c.width, c.rows);
    for (int y = 0; y < kScreenRows; ++y)
      for (int col = 0; col < kRowBytes; ++col) {
        const bool cleared =
            y >= c.y && y < c.y + c.rows && col >= c.first_column && col <= c.last_column;
        ASSERT_EQ(screen_byte(y, col), cleared ? 0 : 0xFF) << c.x << " " << y << "," << col;
      }
    EXPECT_EQ(screen()[8000], 0xFF);
    EXPECT_EQ(screen()[16383], 0xFF);
  }
}

// ---------------------------------------------------------------------------
// Scrolls

void number_screen_rows() {
  // Neighbouring bytes along a row or column differ, so a moved byte shows how far it came. Sums
  // past 255 wrap, and numbered must follow the same formula.
  for (int y = 0; y < kScreenRows; ++y)
    for (int c = 0; c < kRowBytes; ++c) screen_byte(y, c) = static_cast<uint8_t>(y + c + 1);
}

uint8_t numbered(int y, int c) { return static_cast<uint8_t>(y + c + 1); }

TEST_F(PictureTest, SideScrollsMoveWholeUnitsAndClearTheFreedByte) {
  number_screen_rows();
  scroll_left(40, 20, 6, 2);  // W = 4: columns 10-13 move to 9-12
  for (int y : {20, 21}) {
    for (int c = 9; c <= 12; ++c) EXPECT_EQ(screen_byte(y, c), numbered(y, c + 1));
    EXPECT_EQ(screen_byte(y, 13), 0);
    // Width 6 rounds down to 4, so column 14 is outside the scroll though it lies within six bytes
    // of column 10.
    EXPECT_EQ(screen_byte(y, 14), numbered(y, 14));
    EXPECT_EQ(screen_byte(y, 8), numbered(y, 8));
  }
  EXPECT_EQ(screen_byte(22, 9), numbered(22, 9));

  number_screen_rows();
  scroll_right(40, 20, 8, 1);  // columns 10-17 move to 11-18
  EXPECT_EQ(screen_byte(20, 10), 0);
  for (int c = 11; c <= 18; ++c) EXPECT_EQ(screen_byte(20, c), numbered(20, c - 1));
  EXPECT_EQ(screen_byte(20, 19), numbered(20, 19));
}

TEST_F(PictureTest, SideScrollsStayInTheirRowAtTheEdges) {
  number_screen_rows();
  scroll_left(0, 30, 4, 1);  // column 0 has nowhere to go
  // In memory the byte before row 30 is column 79 of row 28, while on screen the row above is 29;
  // both are checked for a stray write.
  EXPECT_EQ(screen_byte(29, 79), numbered(29, 79));
  EXPECT_EQ(screen_byte(28, 79), numbered(28, 79));
  for (int c = 0; c <= 2; ++c) EXPECT_EQ(screen_byte(30, c), numbered(30, c + 1));
  EXPECT_EQ(screen_byte(30, 3), 0);

  number_screen_rows();
  scroll_right(304, 30, 8, 1);  // columns 76-79; 79 falls off the row
  EXPECT_EQ(screen_byte(31, 0), numbered(31, 0));
  // The byte after row 30 in memory is column 0 of row 32, since even rows follow each other.
  EXPECT_EQ(screen_byte(32, 0), numbered(32, 0));
  EXPECT_EQ(screen_byte(30, 76), 0);
  for (int c = 77; c <= 79; ++c) EXPECT_EQ(screen_byte(30, c), numbered(30, c - 1));
}

TEST_F(PictureTest, UpAndDownScrollsMoveKRowsAndClearTheFreedRows) {
  number_screen_rows();
  scroll_up(16, 50, 4, 10, 3);  // rows 50-59 to 47-56, clear 57-59
  for (int y = 47; y <= 56; ++y) EXPECT_EQ(screen_byte(y, 4), numbered(y + 3, 4)) << y;
  for (int y = 57; y <= 59; ++y) EXPECT_EQ(screen_byte(y, 4), 0) << y;
  EXPECT_EQ(screen_byte(60, 4), numbered(60, 4));
  EXPECT_EQ(screen_byte(50, 8), numbered(50, 8));

  number_screen_rows();
  // Unclipped, rows 200 and 201 would land at 8000 and 8192 + 8000 = 16192, plus column 4 for x
  // 16.
  screen()[8000 + 4] = 0x77;
  screen()[16192 + 4] = 0x77;
  scroll_down(16, 190, 4, 10, 3);  // rows 190-199 to 193-202: the last three fall off
  for (int y = 190; y <= 192; ++y) EXPECT_EQ(screen_byte(y, 4), 0) << y;
  for (int y = 193; y <= 199; ++y) EXPECT_EQ(screen_byte(y, 4), numbered(y - 3, 4)) << y;
  EXPECT_EQ(screen_byte(189, 4), numbered(189, 4));
  EXPECT_EQ(screen()[8000 + 4], 0x77);  // where rows 200 and 201 would be
  EXPECT_EQ(screen()[16192 + 4], 0x77);
}

TEST_F(PictureTest, BusyDelayChargesFiftyIterationsPerCount) {
  for (int16_t n : {0, 9, 99}) {
    const double start = clock_ms();
    busy_delay(n);
    // A count of n runs n + 1 rounds of 50 iterations: 0 charges 50, 9 charges 500 and 99 charges
    // 5000.
    EXPECT_NEAR(clock_ms() - start, (n + 1) * 50 * pc::kEmptyLoopIterationMicros / 1000.0, 1.0);
  }
  const double start = clock_ms();
  // n + 1 is 0 for -1 and negative for -30; neither may charge time.
  busy_delay(-1);
  busy_delay(-30);
  EXPECT_NEAR(clock_ms() - start, 0.0, 1.0);
}

}  // namespace
