// Bitmap font text: three character sets of 8x8 cells in one large shape,
// each character drawn as a part of it.
#include <memory>
#include <vector>

#include "picture/picture.h"

namespace picture {

// Draws text from one shape, cut from a compressed picture, that holds three bands of 32 rows with
// a cell for each code from 0 to 127. Strings and single characters all go through draw_cell,
// which finds the cell and passes it to the chosen part-drawing procedure. load_font must come
// first, and after init_screen_tables, which fills the row table used in decoding and calls
// free_all_shapes.
shape_handle font_shape = -1;

namespace {

constexpr int kCellsPerLine = 40;
constexpr int kCellPixels = 8;
constexpr int kBandRows = 32;
constexpr int kLastWrapX = 312;

struct LoadedFile {
  void operator()(uint8_t* block) const { free_loaded_file(block); }
};

// Codes above 127 have no cell in the font.
bool has_cell(int code) { return code >= 0 && code <= 127; }

using PartDraw = void (*)(shape_handle, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);

void draw_cell(PartDraw draw, int code, int16_t x, int16_t y, int16_t band) {
  if (!has_cell(code)) return;
  draw(font_shape, static_cast<int16_t>(code % kCellsPerLine * kCellPixels),
       static_cast<int16_t>(code / kCellsPerLine * kCellPixels + band * kBandRows), 2, kCellPixels,
       x, y);
}

void draw_string(PartDraw draw, const char* text, int16_t x, int16_t y, int16_t band) {
  if (text == nullptr) return;
  for (const char* c = text; *c != '\0'; ++c) {
    // The signed cast makes bytes above 127 negative, so they draw nothing but still advance x.
    draw_cell(draw, static_cast<signed char>(*c), x, y, band);
    x += kCellPixels;
    // A cell at 312 still fits; the next one starts at x 0, not at the string's first x.
    if (x > kLastWrapX) {
      x = 0;
      y += kCellPixels;
    }
  }
}

}  // namespace

void load_font() {
  std::vector<uint8_t> picture(kPictureBufferBytes);
  uint8_t* block = nullptr;
  const uint16_t length = load_file("chrset.cpr", &block);
  std::unique_ptr<uint8_t, LoadedFile> loaded(block);
  UNCOMPRESS(block, length, picture.data());
  font_shape = INIT_SHAPE(picture.data(), 0, 0, kRowBytes, 3 * kBandRows);
}

void draw_text(const char* text, int16_t x, int16_t y, int16_t band) {
  draw_string(put_shape_part_xor, text, x, y, band);
}

void draw_text_opaque(const char* text, int16_t x, int16_t y, int16_t band) {
  draw_string(put_shape_part, text, x, y, band);
}

void draw_char(int16_t code, int16_t x, int16_t y, int16_t band) {
  draw_cell(put_shape_part_xor, code, x, y, band);
}

}  // namespace picture
