// The colour graphics adapter: mode, palette, background, cursor and the
// two screen buffers.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace pc {

// Holds the adapter's state for the rest of the machine: setters force their arguments into range
// before storing them, and a mode set goes through clear_adapter, which blanks both buffers
// whichever mode is chosen. Pixel routines take any interlaced image, the screen memory being one,
// and find a pixel through screen_row_offset and pixel_shift. Text cells are blanked to 0x0720, a
// space with attribute 7, not to zero.
void clear_adapter(Adapter& adapter, int mode) {
  std::memset(adapter.graphics, 0, sizeof adapter.graphics);
  for (auto& row : adapter.text) std::fill(std::begin(row), std::end(row), uint16_t{0x0720});
  adapter.mode = mode;
  // The mode set reloads the colour select register: palette 0, black.
  adapter.palette = 0;
  adapter.background = 0;
  adapter.cursor_row = 0;
  adapter.cursor_column = 0;
}

uint8_t* screen_memory() { return machine().adapter.graphics; }

namespace {

bool on_screen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Pixel x sits in the two bits counted from the left of its byte.
int pixel_shift(int x) { return 6 - 2 * (x & 3); }

}  // namespace

int image_pixel(const uint8_t* image, int x, int y) {
  // Checked before the offset is formed, since a coordinate outside would reach another row or
  // leave the buffer.
  if (!on_screen(x, y)) return 0;
  // Pixel (5, 3) lies in byte 8192 + 80 + 1 = 8273, shifted right by 4.
  return (image[screen_row_offset(y) + (x >> 2)] >> pixel_shift(x)) & 3;
}

void set_image_pixel(uint8_t* image, int x, int y, int colour) {
  if (!on_screen(x, y)) return;
  uint8_t& byte = image[screen_row_offset(y) + (x >> 2)];
  const int shift = pixel_shift(x);
  // Only this pixel's two bits are replaced; the other three pixels of the byte keep theirs.
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (colour & 3) << shift);
}

void set_video_mode(int mode) {
  transcript_end_line();
  clear_adapter(machine().adapter, mode == 4 ? 4 : 3);
}

int video_mode() { return machine().adapter.mode; }

// Only the low bit counts, so 2 selects palette 0.
void set_palette(int palette) { machine().adapter.palette = palette & 1; }
int palette() { return machine().adapter.palette; }

void set_background(int colour) { machine().adapter.background = colour & 15; }
int background() { return machine().adapter.background; }

void set_cursor(int row, int column) {
  transcript_end_line();
  Adapter& adapter = machine().adapter;
  // Clamped so that the stored cursor always names a real cell: row 30 becomes 24, column -1
  // becomes 0.
  adapter.cursor_row = std::clamp(row, 0, kTextRows - 1);
  adapter.cursor_column = std::clamp(column, 0, kTextColumns - 1);
}

int cursor_row() { return machine().adapter.cursor_row; }
int cursor_column() { return machine().adapter.cursor_column; }

uint16_t text_cell(int row, int column) {
  // Outside the screen the result is 0, which differs from a blank cell's 0x0720.
  if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return 0;
  return machine().adapter.text[row][column];
}

uint32_t cga_colour(int index) {
  static const uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // The mask keeps the index inside the table: 16 wraps round to black.
  return kColours[index & 15];
}

uint32_t graphics_pixel_colour(int pixel_value) {
  const Adapter& adapter = machine().adapter;
  return adapter_pixel_colour(adapter, pixel_value);
}

}  // namespace pc
