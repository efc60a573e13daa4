// Shared pieces of the quiz run-time's tests: a fresh machine and run-time
// per test in graphics mode, reading text and pixels back from the screen,
// and catching a program's end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "tests/unit/program_exit.h"
#include "tests/unit/scratch_folder.h"

namespace quizkit_tests {

using namespace quizkit;

class QuizkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    reset_runtime();
    set_screen();
  }
  void TearDown() override { reset_runtime(); }
  static void type(const std::string& script) { ASSERT_TRUE(pc::testing::set_key_script(script)); }
};

// Colours of row y from x1 to x2 as digits.
inline std::string pixels(int y, int x1, int x2) {
  std::string out;
  for (int x = x1; x <= x2; ++x) out += static_cast<char>('0' + pc::read_pixel(x, y));
  return out;
}

inline int count_colour(int colour) {
  int count = 0;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) count += pc::read_pixel(x, y) == colour;
  }
  return count;
}

// The character whose glyph the cell (1-based row and column) shows in
// colour 3 on colour 0; '?' when none does.
inline char cell_char(int row, int column) {
  for (int code = 32; code < 127; ++code) {
    const uint8_t* glyph = pc::character_glyph(static_cast<uint8_t>(code));
    bool same = true;
    for (int y = 0; y < 8 && same; ++y) {
      for (int x = 0; x < 8 && same; ++x) {
        const int want = (glyph[y] & (0x80 >> x)) ? 3 : 0;
        same = pc::read_pixel(8 * column - 8 + x, 8 * row - 8 + y) == want;
      }
    }
    if (same) return static_cast<char>(code);
  }
  return '?';
}

// The 40 cells of a text row as characters.
inline std::string screen_line(int row) {
  std::string out;
  for (int column = 1; column <= pc::kGraphicsColumns; ++column) out += cell_char(row, column);
  return out;
}

using test_support::exit_code_of;

using test_support::ScratchFolder;

}  // namespace quizkit_tests
