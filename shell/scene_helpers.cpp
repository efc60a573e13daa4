// Helpers that the scenes share: loading a picture file and placing centred
// text.
#include <cstring>

#include "shell/shell.h"

namespace shell {

namespace {

// The certificate's centred lines stand in this font band.
constexpr int16_t kCentredBand = 2;

// Left x of a text centred on `centre`: half a cell per character.
int16_t left_of_centred(int16_t centre, const char* text) {
  return static_cast<int16_t>(centre - 4 * std::strlen(text));
}

}  // namespace

void load_picture(const char* name, uint8_t* buffer) {
  uint8_t* block = nullptr;
  const uint16_t length = picture::load_file(name, &block);
  picture::UNCOMPRESS(block, length, buffer);
  picture::free_loaded_file(block);
}

int16_t centre_x(int16_t length, int16_t width, int16_t left_x) {
  return static_cast<int16_t>(left_x + 4 * (width - length));
}

void draw_centred(int16_t centre, int16_t y, const char* text) {
  picture::draw_text(text, left_of_centred(centre, text), y, kCentredBand);
}

void draw_centred_opaque(int16_t centre, int16_t y, const char* text) {
  picture::draw_text_opaque(text, left_of_centred(centre, text), y, kCentredBand);
}

}  // namespace shell
