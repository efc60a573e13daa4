// The PC's 8x8 character set: every code has a glyph, the printable ones are
// drawn, distinct and keep their cells apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/pc.h"

namespace {

bool blank(const uint8_t* glyph) {
  for (int row = 0; row < 8; ++row) {
    if (glyph[row] != 0) return false;
  }
  return true;
}

bool ink(uint8_t code, int x, int y) { return pc::character_glyph(code)[y] & (0x80 >> x); }

TEST(CharacterSet, PrintableCharactersHaveInk) {
  for (int code = 33; code <= 126; ++code) {
    EXPECT_FALSE(blank(pc::character_glyph(code))) << "code " << code;
  }
}

TEST(CharacterSet, PrintableGlyphsAreDistinct) {
  for (int a = 32; a <= 126; ++a) {
    for (int b = a + 1; b <= 126; ++b) {
      EXPECT_NE(std::memcmp(pc::character_glyph(a), pc::character_glyph(b), 8), 0)
          << "codes " << a << " and " << b;
    }
  }
}

TEST(CharacterSet, EveryCodeHasAGlyph) {
  const uint8_t* no_glyph = pc::character_glyph(128);
  ASSERT_NE(no_glyph, nullptr);
  EXPECT_FALSE(blank(no_glyph));
  for (int code = 0; code <= 255; ++code) {
    const uint8_t* glyph = pc::character_glyph(code);
    ASSERT_NE(glyph, nullptr) << "code " << code;
    if (code >= 128) {
      EXPECT_EQ(std::memcmp(glyph, no_glyph, 8), 0) << "code " << code;
    }
  }
  EXPECT_TRUE(blank(pc::character_glyph(0)));
  EXPECT_TRUE(blank(pc::character_glyph(32)));
  EXPECT_FALSE(blank(pc::character_glyph(127)));
}

// Neighbouring cells touch, so the right column stays paper and only the
// descenders reach the bottom row.
TEST(CharacterSet, PrintableGlyphsKeepTheirCellsApart) {
  constexpr std::string_view kMayUseRightColumn = "_";
  constexpr std::string_view kMayUseBottomRow = "gjpqy,;_";
  for (int code = 32; code <= 126; ++code) {
    const uint8_t* glyph = pc::character_glyph(code);
    if (kMayUseRightColumn.find(char(code)) == std::string_view::npos) {
      for (int row = 0; row < 8; ++row) EXPECT_FALSE(glyph[row] & 1) << "code " << code;
    }
    if (kMayUseBottomRow.find(char(code)) == std::string_view::npos) {
      EXPECT_EQ(glyph[7], 0) << "code " << code;
    }
  }
}

// The quiz's score box flood-fills from these points inside the letters of
// "SCORE"; on ink the fill would never start and the letter stays black.
TEST(CharacterSet, ScoreBoxFillStartsOnPaper) {
  struct Seed {
    char letter;
    int x, y;
  };
  constexpr Seed kSeeds[] = {{'C', 4, 2}, {'R', 4, 2}, {'O', 2, 3}};
  for (const Seed& seed : kSeeds) {
    EXPECT_FALSE(ink(seed.letter, seed.x, seed.y)) << seed.letter;
  }
}

}  // namespace
