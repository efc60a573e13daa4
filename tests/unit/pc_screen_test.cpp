// The interlaced layout of the graphics screen and pixel access to it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace {

// Even rows fill the memory from 0 and odd rows from 8192, 80 bytes each, so a row starts at y / 2
// * 80, plus 8192 if y is odd: row 199 is at 8192 + 99 * 80 = 16112.
TEST(ScreenLayout, RowsInterlaceEvenThenOdd) {
  const struct {
    int y;
    int offset;
  } cases[] = {{0, 0}, {1, 8192}, {2, 80}, {3, 8272}, {198, 7920}, {199, 16112}};
  for (const auto& c : cases) EXPECT_EQ(pc::screen_row_offset(c.y), c.offset) << c.y;
}

using Image = std::array<uint8_t, pc::kScreenMemoryBytes>;

// Four pixels share a byte, the leftmost in the top two bits. Pixel 5 of row 1 is the second in
// byte 8193, so colour 2 turns 11111111 into 11101111, 0xEF.
TEST(ScreenLayout, PixelsSitInTheirBitsAndLeaveTheirNeighbours) {
  const struct {
    int x, y, colour;
    int byte;
    uint8_t value;  // the byte after setting, all its other pixels 3
  } cases[] = {
      {0, 0, 1, 0, 0x7F},        {1, 0, 0, 0, 0xCF},         {3, 0, 2, 0, 0xFE},
      {5, 1, 2, 8192 + 1, 0xEF}, {319, 199, 0, 16191, 0xFC}, {8, 2, 6, 82, 0xBF},  // colour & 3
  };
  for (const auto& c : cases) {
    Image image;
    image.fill(0xFF);
    pc::set_image_pixel(image.data(), c.x, c.y, c.colour);
    EXPECT_EQ(image[c.byte], c.value) << c.x << "," << c.y;
    EXPECT_EQ(pc::image_pixel(image.data(), c.x, c.y), c.colour & 3) << c.x << "," << c.y;
    // With the checked byte put back, one scan for 0xFF finds a stray write elsewhere.
    image[c.byte] = 0xFF;
    for (uint8_t byte : image) ASSERT_EQ(byte, 0xFF) << "another byte changed";
  }
}

// Some of these would land on real bytes if only the offset were checked: x = 320 in row 0 is byte
// 80, the start of row 2.
TEST(ScreenLayout, NothingOutsideTheScreenIsReadOrWritten) {
  const struct {
    int x, y;
  } outside[] = {{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-4, 100}, {400, 300}};
  for (const auto& c : outside) {
    Image image;
    image.fill(0xFF);
    pc::set_image_pixel(image.data(), c.x, c.y, 0);
    for (uint8_t byte : image) ASSERT_EQ(byte, 0xFF) << c.x << "," << c.y;
    // The memory is full of 3s, so a 0 cannot have been read from it.
    EXPECT_EQ(pc::image_pixel(image.data(), c.x, c.y), 0) << c.x << "," << c.y;
  }
}

TEST(ScreenLayout, ScreenPixelsAreTheScreenMemory) {
  pc::testing::reset();
  pc::set_video_mode(4);
  pc::write_pixel(6, 3, 2);
  // Pixel 6 is the third in its byte, so colour 2 stands in bits 3 and 2: 0x08.
  EXPECT_EQ(pc::screen_memory()[8192 + 80 + 1], 0x08);
  EXPECT_EQ(pc::read_pixel(6, 3), 2);
  EXPECT_EQ(pc::read_pixel(7, 3), 0);
}

}  // namespace
