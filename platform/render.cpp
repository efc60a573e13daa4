// The screen as pixels: what the window shows and the screenshots save.
#include "platform/machine_state.h"

namespace pc {

// Only the low two bits of the value and the lowest bit of the palette count. Value 0 is the
// background in both palettes; value 3 with palette 1 picks entry [1][2], colour 7.
uint32_t adapter_pixel_colour(const Adapter& adapter, int pixel_value) {
  // Colours 1 to 3 of the two palettes, as adapter colour numbers.
  static const int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
  const int value = pixel_value & 3;
  if (value == 0) return cga_colour(adapter.background);
  return cga_colour(kPalettes[adapter.palette & 1][value - 1]);
}

namespace {

void render_graphics(const Adapter& adapter, Frame& frame) {
  uint32_t colours[4];
  // The four possible colours are looked up once per frame, so the pixel loop only indexes this
  // table.
  for (int v = 0; v < 4; ++v) colours[v] = adapter_pixel_colour(adapter, v);
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t* out = &frame.pixels[y * kScreenWidth];
    for (int x = 0; x < kScreenWidth; ++x) out[x] = colours[image_pixel(adapter.graphics, x, y)];
  }
}

void render_text(const Adapter& adapter, Frame& frame) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      // The low byte is the character, bits 8 to 11 the foreground and bits 12 to 14 the
      // background: 0x1F41 is character 0x41 in colour 15 on colour 1.
      const uint16_t cell = adapter.text[row][column];
      const uint8_t* glyph = character_glyph(static_cast<uint8_t>(cell & 0xFF));
      const uint32_t foreground = cga_colour((cell >> 8) & 15);
      const uint32_t background = cga_colour((cell >> 12) & 7);  // bit 7 blinks
      for (int y = 0; y < 8; ++y) {
        // Cells are 8 by 8 pixels in rows of 640, so row 1, column 2 starts at index 8 * 640 + 16
        // = 5136.
        uint32_t* out = &frame.pixels[(row * 8 + y) * 640 + column * 8];
        // The top bit of a glyph byte is the leftmost pixel.
        for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace

Frame render_frame(const Adapter& adapter) {
  Frame frame;
  frame.width = adapter.mode == 4 ? 320 : 640;
  frame.height = 200;
  // Sized before drawing, because both renderers write through raw pointers and never grow the
  // vector.
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
  if (adapter.mode == 4) {
    render_graphics(adapter, frame);
  } else {
    render_text(adapter, frame);
  }
  return frame;
}

}  // namespace pc
