// Stands in for the character set until charset.cpp lands; delete then.
#include "platform/pc.h"

namespace pc {
__attribute__((weak)) const uint8_t* character_glyph(uint8_t) {
  static const uint8_t blank[8] = {};
  return blank;
}
}  // namespace pc
