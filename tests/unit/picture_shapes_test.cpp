// The shape table and the draw family: cuts, compaction, every way of
// drawing, dissolves, and that no draw reaches outside its target or shape.
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tests/unit/picture_test_support.h"

namespace {

using namespace picture;

using picture_tests::exit_code_of;
using picture_tests::fill_screen_with_noise;
using picture_tests::fill_with_noise;
using picture_tests::GuardedPicture;
using picture_tests::PictureTest;
using picture_tests::printed_since;
using picture_tests::row_offset;
using picture_tests::screen_byte;
using picture_tests::screen_copy;
using ::testing::HasSubstr;

using Bytes = std::vector<uint8_t>;

// A shape of width x height bytes holding `bytes` row by row.
shape_handle shape_of(int width, int height, const Bytes& bytes) {
  // The rows are first spread over an interlaced picture, since INIT_SHAPE cuts from one. The
  // picture dies on return, so the shape relies on having its own bytes. width and height must fit
  // 80 x 200, and bytes must hold width * height values.
  std::vector<uint8_t> picture(kPictureBufferBytes, 0);
  for (int r = 0; r < height; ++r)
    for (int j = 0; j < width; ++j) picture[row_offset(r) + j] = bytes[r * width + j];
  return INIT_SHAPE(picture.data(), 0, 0, width, height);
}

shape_handle noise_shape(int width, int height, unsigned seed) {
  Bytes bytes(width * height);
  fill_with_noise(bytes.data(), bytes.size(), seed);
  return shape_of(width, height, bytes);
}

// Returns a copy, which stays valid when the table changes. h must name a shape, as shape_pixels
// gives null for a handle past the end of the table.
Bytes shape_bytes(shape_handle h) {
  const uint8_t* p = shape_pixels(h);
  return Bytes(p, p + shape_width(h) * shape_height(h));
}

// ---------------------------------------------------------------------------
// The table

TEST_F(PictureTest, HandlesCountUpAndThe201stCutEndsTheProgram) {
  std::vector<uint8_t> picture(kPictureBufferBytes, 0);
  // Handles are slot numbers in order of cutting, so the loop index is the handle expected; the
  // loop ends with the table full.
  for (int i = 0; i < kShapeTableSize; ++i) ASSERT_EQ(INIT_SHAPE(picture.data(), 0, 0, 1, 1), i);
  const size_t printed_from = pc::testing::transcript().size();
  const int code = exit_code_of([&] { INIT_SHAPE(picture.data(), 0, 0, 1, 1); });
  EXPECT_THAT(printed_since(printed_from), HasSubstr("ERROR: NO MORE ROOM IN SHP TBLS!\n"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(shape_count(), kShapeTableSize);
  // mirror_shape also needs a free slot for its result, so it ends the program with the same code.
  EXPECT_EQ(exit_code_of([] { mirror_shape(0, 1, 1); }), 1);
}

TEST_F(PictureTest, ShapeTooLargeForABlockEndsTheProgramWithCodeZero) {
  std::vector<uint8_t> picture(kPictureBufferBytes, 0);
  const size_t printed_from = pc::testing::transcript().size();
  // 300 * 300 is 90000 bytes, more than a 16-bit size can count. This failure exits with 0, unlike
  // the full table's 1, and takes no slot.
  const int code = exit_code_of([&] { INIT_SHAPE(picture.data(), 0, 0, 300, 300); });
  EXPECT_THAT(printed_since(printed_from),
              HasSubstr("Error: INIT_SHAPE ( _fmalloc returned NULL )\n"));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shape_count(), 0);
}

TEST_F(PictureTest, CutTakesWholeBytesFromTheByteColumnOfX) {
  GuardedPicture picture;
  fill_with_noise(picture.data(), kPictureBufferBytes, 9);
  // x is cut to a byte column: 178 / 4 is 44, and the two pixels left over are dropped, so a shape
  // starts on a byte.
  const shape_handle h = INIT_SHAPE(picture.data(), 178, 3, 5, 4);
  ASSERT_EQ(shape_width(h), 5);
  ASSERT_EQ(shape_height(h), 4);
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(shape_pixels(h)[r * 5 + j], picture.at(3 + r, 44 + j));
}

TEST_F(PictureTest, CutLeavesBytesOffThePictureZero) {
  GuardedPicture picture;
  picture.fill(0xEE);
  // The menu cuts 113 rows from row 88: its last row lies below the picture.
  const shape_handle tall = INIT_SHAPE(picture.data(), 0, 88, 2, 113);
  // Shape row 111 is picture row 199, the last one; row 112 would be 200 and has no source bytes.
  EXPECT_EQ(shape_pixels(tall)[111 * 2], 0xEE);
  EXPECT_EQ(shape_pixels(tall)[112 * 2], 0);
  EXPECT_EQ(shape_pixels(tall)[112 * 2 + 1], 0);
  // 312 is byte column 78, so two of the four bytes fall past column 79, and row -1 lies above the
  // picture altogether.
  const shape_handle edge = INIT_SHAPE(picture.data(), 312, -1, 4, 2);
  EXPECT_EQ(shape_bytes(edge), (Bytes{0, 0, 0, 0, 0xEE, 0xEE, 0, 0}));
  // A negative width makes an empty shape of width 0, not an error, and it still takes a handle.
  const shape_handle none = INIT_SHAPE(picture.data(), 0, 0, -3, 5);
  EXPECT_EQ(shape_width(none), 0);
  EXPECT_EQ(shape_count(), 3);
}

TEST_F(PictureTest, FreeingClosesTheGapAndNewestFirstKeepsHandles) {
  const shape_handle p = shape_of(1, 1, {0x11});
  const shape_handle q = shape_of(1, 1, {0x22});
  const shape_handle r = shape_of(1, 1, {0x33});
  // Shapes after the freed one move down a slot, so the old handles q and r now point one too far:
  // 0x22 sits at 0 and 0x33 at 1.
  free_shape(p);
  EXPECT_EQ(shape_count(), 2);
  EXPECT_EQ(shape_pixels(0)[0], 0x22);
  EXPECT_EQ(shape_pixels(1)[0], 0x33);
  EXPECT_EQ(shape_pixels(2), nullptr);
  free_all_shapes();

  shape_of(1, 1, {0x11});
  shape_of(1, 1, {0x22});
  shape_of(1, 1, {0x33});
  // Freeing from the newest down moves nothing, so the handles still held stay right.
  free_shape(r);
  EXPECT_EQ(shape_pixels(p)[0], 0x11);
  EXPECT_EQ(shape_pixels(q)[0], 0x22);
  free_shape(q);
  EXPECT_EQ(shape_pixels(p)[0], 0x11);
  free_shape(7);
  free_shape(-1);
  EXPECT_EQ(shape_count(), 1);
  free_shape(p);
  EXPECT_EQ(shape_count(), 0);
}

TEST_F(PictureTest, TableEmptiesForANewRun) {
  shape_of(1, 1, {0x11});
  shape_of(1, 1, {0x22});
  init_screen_tables();
  EXPECT_EQ(shape_count(), 0);
  EXPECT_EQ(shape_of(1, 1, {0x44}), 0);
}

// ---------------------------------------------------------------------------
// Draw members on an ordinary place

enum class Mix { copy, xor_in, and_in };

struct Member {
  const char* name;
  void (*draw)(shape_handle h, int16_t x, int16_t y, uint8_t* picture);
  Mix mix;
  bool flipped;
  bool into_picture;
  bool wide;
};

// The lambdas capture nothing, so they convert to plain function pointers, and members that draw
// to the screen ignore the picture they are handed. The values after each lambda tell the tests'
// model what to expect, in the order mix, flipped, into_picture, wide.
const Member kMembers[] = {
    {"put_shape", [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape(h, x, y); },
     Mix::copy, false, false, false},
    {"put_shape_xor",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_xor(h, x, y); }, Mix::xor_in,
     false, false, false},
    {"put_shape_and",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_and(h, x, y); }, Mix::and_in,
     false, false, false},
    {"put_shape_flipped",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_flipped(h, x, y); }, Mix::copy,
     true, false, false},
    {"put_shape_flipped_xor",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_flipped_xor(h, x, y); },
     Mix::xor_in, true, false, false},
    {"put_shape_flipped_and",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_flipped_and(h, x, y); },
     Mix::and_in, true, false, false},
    {"put_shape_to_picture",
     [](shape_handle h, int16_t x, int16_t y, uint8_t* p) { put_shape_to_picture(p, h, x, y); },
     Mix::copy, false, true, false},
    {"put_shape_flipped_to_picture",
     [](shape_handle h, int16_t x, int16_t y, uint8_t* p) {
       put_shape_flipped_to_picture(p, h, x, y);
     },
     Mix::copy, true, true, false},
    {"put_shape_xor_to_picture",
     [](shape_handle h, int16_t x, int16_t y, uint8_t* p) { put_shape_xor_to_picture(p, h, x, y); },
     Mix::xor_in, false, true, false},
    {"put_shape_wide",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_wide(h, x, y); }, Mix::copy,
     false, false, true},
    {"put_shape_xor_wide",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_xor_wide(h, x, y); },
     Mix::xor_in, false, false, true},
    {"put_shape_flipped_xor_wide",
     [](shape_handle h, int16_t x, int16_t y, uint8_t*) { put_shape_flipped_xor_wide(h, x, y); },
     Mix::xor_in, true, false, true},
};

uint8_t mixed(uint8_t target, uint8_t byte, Mix mix) {
  if (mix == Mix::xor_in) return target ^ byte;
  if (mix == Mix::and_in) return target & byte;
  return byte;
}

class MemberTest : public PictureTest, public ::testing::WithParamInterface<Member> {
 protected:
  uint8_t* target() { return GetParam().into_picture ? picture_.data() : pc::screen_memory(); }
  // Takes in the gap after the first half as well as the rows, so a stray write there shows too.
  std::vector<uint8_t> target_copy() { return Bytes(target(), target() + kScreenImageBytes); }
  GuardedPicture picture_;
};

// Shape row r lands on row y + r (flipped: y + height - 1 - r) from byte
// column x / 4; wide members move width / 4 units of 4 bytes and read on.
TEST_P(MemberTest, DrawsEachShapeByteOnce) {
  const Member& m = GetParam();
  for (int width : {4, 6}) {
    const shape_handle h = noise_shape(width, 3, 11);
    fill_screen_with_noise(12);
    fill_with_noise(picture_.data(), kPictureBufferBytes, 13);
    const Bytes before = target_copy();
    // x 41 draws from byte column 10, the odd pixel being dropped, and flipping puts shape row 0
    // on row 22.
    m.draw(h, 41, 20, picture_.data());
    const int drawn = m.wide ? width / 4 * 4 : width;
    Bytes expected = before;
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < drawn; ++j) {
        const int y = m.flipped ? 20 + 2 - r : 20 + r;
        uint8_t& byte = expected[row_offset(y) + 10 + j];
        // A wide member steps through the bytes without skipping the ones it leaves out: at width
        // 6 its rows take bytes 0-3, 4-7 and 8-11, where an ordinary member takes 0-5, 6-11 and
        // 12-17.
        byte = mixed(byte, shape_pixels(h)[r * drawn + j], m.mix);
      }
    EXPECT_EQ(target_copy(), expected) << m.name << " width " << width;
    EXPECT_TRUE(picture_.guards_intact());
    free_shape(h);
  }
}

TEST_P(MemberTest, DrawsNothingForABadHandle) {
  const Member& m = GetParam();
  fill_screen_with_noise(14);
  picture_.fill(0x3C);
  const Bytes before = target_copy();
  // The table is empty here, so even 0 is a bad handle; 199 is the last slot and 32767 the largest
  // 16-bit value.
  for (shape_handle bad : {-1, 0, 5, 199, 32767}) m.draw(bad, 40, 20, picture_.data());
  EXPECT_EQ(target_copy(), before) << m.name;
}

// Wherever a shape is placed, only the on-target part of its rectangle
// changes: nothing wraps into a neighbour row and nothing leaves the target.
TEST_P(MemberTest, ClipsAtEveryEdge) {
  const Member& m = GetParam();
  const shape_handle h = noise_shape(8, 6, 15);
  // The extremes are the ends of int16_t, where adding the shape's size to x or y can overflow if
  // it is done in 16 bits.
  for (int x : {-40, -4, -1, 0, 300, 316, 319, 400, 32767, -32768})
    for (int y : {-200, -3, 0, 197, 199, 250, 32767, -32768}) {
      std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x5A);
      picture_.fill(0x5A);
      m.draw(h, x, y, picture_.data());
      // Shifting rounds down, so x -1 means column -1 and the shape's bytes 1 to 7 are still on
      // target; division would put it at column 0.
      const int column = x >> 2;
      for (int row = 0; row < kScreenRows; ++row)
        for (int c = 0; c < kRowBytes; ++c) {
          const bool inside = row >= y && row < y + 6 && c >= column && c < column + 8;
          if (inside) continue;
          ASSERT_EQ(target()[row_offset(row) + c], 0x5A)
              << m.name << " at " << x << "," << y << " wrote row " << row << " col " << c;
        }
      // Rows 200 and 201 would start at 8000 and 16192, so drawing past the bottom edge without
      // clipping writes into these gaps.
      for (int gap = 8000; gap < 8192; ++gap) ASSERT_EQ(target()[gap], 0x5A);
      for (int gap = 16192; gap < kScreenImageBytes; ++gap) ASSERT_EQ(target()[gap], 0x5A);
      ASSERT_TRUE(picture_.guards_intact());
    }
}

INSTANTIATE_TEST_SUITE_P(Members, MemberTest, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureTest, XorTwiceRestoresAndFlippedStartsAtTheBottom) {
  const shape_handle h = shape_of(1, 3, {0x01, 0x02, 0x03});
  fill_screen_with_noise(16);
  const Bytes before = screen_copy();
  put_shape_xor(h, 100, 50);
  put_shape_xor(h, 100, 50);
  EXPECT_EQ(screen_copy(), before);
  put_shape_flipped(h, 100, 50);
  EXPECT_EQ(screen_byte(52, 25), 0x01);
  EXPECT_EQ(screen_byte(51, 25), 0x02);
  EXPECT_EQ(screen_byte(50, 25), 0x03);
}

// ---------------------------------------------------------------------------
// Masks

TEST_F(PictureTest, MaskKeepsTheBackgroundWhereItsBitsAreSet) {
  // The mask is ANDed with the background and the image bits are added: for 0xF0 over 0x66, 0x60
  // with 0x05 gives 0x65; for 0x0F, 0x06 with 0x50 gives 0x56. A mask byte of 0 lets the image
  // through whole, and 0xFF with an empty image byte changes nothing.
  const shape_handle mask = shape_of(4, 1, {0xFF, 0x00, 0xF0, 0x0F});
  const shape_handle image = shape_of(4, 1, {0x00, 0x9C, 0x05, 0x50});
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  put_shape_masked(mask, image, 8, 7);
  EXPECT_EQ(screen_byte(7, 2), 0x66);
  EXPECT_EQ(screen_byte(7, 3), 0x9C);
  EXPECT_EQ(screen_byte(7, 4), 0x65);
  EXPECT_EQ(screen_byte(7, 5), 0x56);

  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  put_shape_masked_wide(mask, image, 8, 9);
  EXPECT_EQ(screen_byte(9, 2), 0x66);
  EXPECT_EQ(screen_byte(9, 3), 0x9C);
  EXPECT_EQ(screen_byte(9, 5), 0x56);
}

TEST_F(PictureTest, MaskSmallerThanItsImageDrawsOnlyWhatItCovers) {
  // The mask has one row and the image two; the image's second row has no mask bytes, so row 1 of
  // the screen stays untouched.
  const shape_handle mask = shape_of(2, 1, {0x00, 0x00});
  const shape_handle image = shape_of(2, 2, {0x11, 0x22, 0x33, 0x44});
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  put_shape_masked(mask, image, 0, 0);
  EXPECT_EQ(screen_byte(0, 0), 0x11);
  EXPECT_EQ(screen_byte(0, 1), 0x22);
  EXPECT_EQ(screen_byte(1, 0), 0x66);
  EXPECT_EQ(screen_byte(1, 1), 0x66);
  put_shape_masked(mask, 9, 0, 0);
  put_shape_masked(9, image, 0, 0);
  EXPECT_EQ(screen_byte(1, 0), 0x66);
}

TEST_F(PictureTest, MaskedOverPictureTakesTheBackgroundFromThePicture) {
  const shape_handle mask = shape_of(4, 2, {0xFF, 0xF0, 0x00, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF});
  const shape_handle image = shape_of(4, 2, {0x00, 0x05, 0xAA, 0x50, 0, 0, 0, 0});
  GuardedPicture picture;
  picture.fill(0xC3);
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  // Screen and picture hold different fills, so 0xC3 & 0xF0 with 0x05 giving 0xC5 proves which one
  // was the background. At y 199 the shape's second row falls on row 200 and must be clipped,
  // which the check at 8000 + 5 covers.
  put_shape_masked_over_picture(picture.data(), mask, image, 20, 199);
  EXPECT_EQ(screen_byte(199, 5), 0xC3);
  EXPECT_EQ(screen_byte(199, 6), 0xC5);
  EXPECT_EQ(screen_byte(199, 7), 0xAA);
  EXPECT_EQ(screen_byte(199, 8), 0x53);
  EXPECT_EQ(screen_byte(198, 5), 0x66);
  EXPECT_EQ(pc::screen_memory()[8000 + 5], 0x66);
}

// ---------------------------------------------------------------------------
// Double size, parts, mirror

TEST_F(PictureTest, DoubleWritesEachPixelTwiceOnTwoRows) {
  // 0x1B holds pixels 0, 1, 2, 3. Doubled they are 0, 0, 1, 1 and 2, 2, 3, 3, the bytes 0x05 and
  // 0xAF.
  const shape_handle h = shape_of(1, 1, {0x1B});
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  put_shape_double(pc::screen_memory(), h, 40, 30);
  for (int y : {30, 31}) {
    EXPECT_EQ(screen_byte(y, 10), 0x05);
    EXPECT_EQ(screen_byte(y, 11), 0xAF);
    EXPECT_EQ(screen_byte(y, 12), 0x66);
  }
  EXPECT_EQ(screen_byte(32, 10), 0x66);

  // Into a picture, at the right and bottom edges: only what fits.
  GuardedPicture picture;
  picture.fill(0x66);
  put_shape_double(picture.data(), h, 316, 199);
  EXPECT_EQ(picture.at(199, 79), 0x05);
  EXPECT_EQ(picture.at(198, 79), 0x66);
  // Row 200 would begin at offset 8000, and column 80 of row 199 would be offset 16192.
  EXPECT_EQ(picture.data()[8000], 0x66);
  EXPECT_EQ(picture.data()[16192], 0x66);
  EXPECT_TRUE(picture.guards_intact());
}

TEST_F(PictureTest, PartReadsFromSourceRowAndByteColumn) {
  Bytes bytes(6 * 4);
  // Values run from 1 to 24, so each byte names its place: source x 8 is byte column 2, and row 1
  // column 2 is index 8, value 9.
  std::iota(bytes.begin(), bytes.end(), 1);
  const shape_handle h = shape_of(6, 4, bytes);
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0);
  put_shape_part(h, 8, 1, 2, 2, 100, 60);  // bytes 2-3 of rows 1 and 2
  EXPECT_EQ(screen_byte(60, 25), bytes[1 * 6 + 2]);
  EXPECT_EQ(screen_byte(60, 26), bytes[1 * 6 + 3]);
  EXPECT_EQ(screen_byte(61, 25), bytes[2 * 6 + 2]);
  EXPECT_EQ(screen_byte(61, 26), bytes[2 * 6 + 3]);
  EXPECT_EQ(screen_byte(62, 25), 0);

  put_shape_part_xor(h, 8, 1, 2, 2, 100, 60);
  EXPECT_EQ(screen_byte(60, 25), 0);

  // A part reaching past the shape's bytes draws only the bytes it has.
  std::fill(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes, 0x66);
  // Starts at column 4 of the last row, so only two of the 4 x 3 bytes exist. Missing bytes leave
  // the screen as it was; they are not drawn as zero.
  put_shape_part(h, 16, 3, 4, 3, 0, 0);
  EXPECT_EQ(screen_byte(0, 0), bytes[3 * 6 + 4]);
  EXPECT_EQ(screen_byte(0, 1), bytes[3 * 6 + 5]);
  EXPECT_EQ(screen_byte(0, 2), 0x66);
  EXPECT_EQ(screen_byte(1, 0), 0x66);
  put_shape_part(h, -4, -1, 2, 1, 0, 0);
  put_shape_part(h, 0, 0, -2, 5, 0, 0);
  EXPECT_EQ(screen_byte(0, 0), bytes[3 * 6 + 4]);
  // 32767 rows are asked for, but the shape has four, so drawing stops after row 3.
  put_shape_part(h, 0, 0, 2, 32767, 0, 0);
  EXPECT_EQ(screen_byte(3, 0), bytes[3 * 6]);
  EXPECT_EQ(screen_byte(4, 0), 0x66);
  EXPECT_EQ(screen_byte(199, 0), 0x66);
}

TEST_F(PictureTest, MirrorReversesBytesAndPixels) {
  const shape_handle h = shape_of(2, 2, {0x1B, 0x40, 0xC0, 0x03});
  const shape_handle m = mirror_shape(h, 2, 2);
  EXPECT_EQ(m, 1);
  // In row 0, 0x40 is pixels 1, 0, 0, 0 and becomes 0x01, then 0x1B becomes 3, 2, 1, 0 = 0xE4. Row
  // 1 is its own mirror image, so it comes out the same.
  EXPECT_EQ(shape_bytes(m), (Bytes{0x01, 0xE4, 0xC0, 0x03}));
  // Asked for more than the source holds: the rest stays empty.
  const shape_handle larger = mirror_shape(h, 2, 3);
  EXPECT_EQ(shape_bytes(larger), (Bytes{0x01, 0xE4, 0xC0, 0x03, 0, 0}));
  EXPECT_EQ(shape_bytes(mirror_shape(42, 1, 1)), Bytes{0});
}

// ---------------------------------------------------------------------------
// Dissolving shapes in

TEST_F(PictureTest, ShapeOrderListsEveryByteOnce) {
  seed_random_with(3);
  make_dissolve_order(6000);
  // 80 x 101 is 8080 bytes, more than the 8000 entries of dissolve_order, so the list cannot come
  // from that table alone.
  for (auto [width, height] : {std::pair{1, 1}, std::pair{10, 10}, std::pair{80, 101}}) {
    const shape_handle h = noise_shape(width, height, 17);
    uint16_t* order = make_shape_order(h);
    const int n = width * height;
    std::vector<uint16_t> sorted(order, order + n);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i) << width << "x" << height;
    if (n == 1) {
      EXPECT_EQ(order[0], 0);
    }
    free_shape_order(order);
    free_shape(h);
  }
  EXPECT_EQ(make_shape_order(3), nullptr);
}

TEST_F(PictureTest, ShapeOrderTakesTheDissolveOrderInTurn) {
  make_dissolve_order(0);
  std::swap(dissolve_order[0], dissolve_order[7000]);
  std::swap(dissolve_order[1], dissolve_order[3]);
  const shape_handle h = noise_shape(2, 2, 18);
  uint16_t* order = make_shape_order(h);
  // dissolve_order now begins 7000, 3, 2, 1 and has 0 at place 7000. Entries of 4 or more are
  // skipped for a shape of four bytes, leaving 3, 2, 1, 0.
  EXPECT_EQ(std::vector<uint16_t>(order, order + 4), (std::vector<uint16_t>{3, 2, 1, 0}));
  free_shape_order(order);
}

TEST_F(PictureTest, DissolvesEndAsTheirDrawsAndChargeEveryByte) {
  seed_random_with(4);
  make_dissolve_order(6000);
  const shape_handle mask = noise_shape(5, 7, 19);
  const shape_handle image = noise_shape(5, 7, 20);
  uint16_t* order = make_shape_order(image);

  fill_screen_with_noise(21);
  // The ordinary draw supplies the screen to compare with; the same noise seed then restores the
  // background before the dissolve.
  put_shape(image, 318, 196);
  const Bytes drawn = screen_copy();
  fill_screen_with_noise(21);
  long start = pc::milliseconds_since_start();
  // At x 318 and y 196 only column 79 of rows 196 to 199 is on screen, four bytes of 35. Time is
  // still charged for 35 steps, so clipping does not make a dissolve faster.
  dissolve_shape(image, order, 100, 318, 196);
  EXPECT_EQ(screen_copy(), drawn);
  EXPECT_NEAR(pc::milliseconds_since_start() - start,
              35 * (pc::kDissolveStepMicros + 100 * pc::kEmptyLoopIterationMicros) / 1000.0, 1.0);

  fill_screen_with_noise(22);
  put_shape_masked(mask, image, -4, 10);
  const Bytes masked = screen_copy();
  fill_screen_with_noise(22);
  // The order was made from image and serves here with the mask too, since both are 5 x 7.
  dissolve_shape_masked(mask, image, order, 0, -4, 10);
  EXPECT_EQ(screen_copy(), masked);

  const Bytes before = screen_copy();
  dissolve_shape(image, nullptr, 0, 0, 0);
  dissolve_shape(77, order, 0, 0, 0);
  EXPECT_EQ(screen_copy(), before);
  free_shape_order(order);
}

}  // namespace
