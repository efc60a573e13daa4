// SCRATCH: literal-only stand-in until the library's encoder lands; delete then.
#include <cstring>

#include "picture/picture.h"

__attribute__((weak)) int compress_picture(const uint8_t* picture, uint8_t* output, int16_t) {
  int n = 0;
  output[n++] = 0x60;
  output[n++] = 16000 & 0xFF;
  output[n++] = 16000 >> 8;
  for (int column = 0; column < 80; ++column) {
    for (int row = 0; row < 200; ++row) {
      output[n++] = picture[picture_row_table[row] + column];
    }
  }
  output[n++] = 0;
  return n;
}
