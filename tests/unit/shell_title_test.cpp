// The title animation on pictures whose pieces are told apart by their
// bytes: where the walkers leave the letters, and what stays in the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "shell/shell.h"

namespace {

using namespace shell;

constexpr int kSlots[11] = {52, 68, 92, 108, 124, 140, 156, 172, 188, 204, 220};

int row_offset(int y) { return (y % 2) * 8192 + (y / 2) * 80; }

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    picture::init_screen_tables();
    picture_a = static_cast<uint8_t*>(std::calloc(1, picture::kPictureBufferBytes));
    picture_b = static_cast<uint8_t*>(std::calloc(1, picture::kPictureBufferBytes));
    // Walker frames get one byte each, letter k the byte 0x40 + k; the rows
    // of the pieces cut from the bottom strip are filled whole.
    for (int y = 179; y < 200; ++y) {
      for (int column = 0; column < 36; ++column)
        picture_a[row_offset(y) + column] = static_cast<uint8_t>(0x10 + column / 4 + (y >= 190));
      for (int k = 0; k < 11; ++k) std::memset(picture_a + row_offset(y) + 36 + 4 * k, 0x40 + k, 4);
    }
    pc::set_video_mode(4);
  }
  void TearDown() override {
    picture::free_all_shapes();
    std::free(picture_a);
    std::free(picture_b);
    picture_a = picture_b = nullptr;
  }
};

TEST_F(TitleTest, LettersStandOnTheSlotsAndOnlyTheFiguresRemain) {
  run_title();
  EXPECT_EQ(picture::shape_count(), 2);
  EXPECT_EQ(title_figure, 0);
  EXPECT_EQ(title_figure_2, 1);
  const uint8_t* screen = pc::screen_memory();
  for (int y = 180; y < 190; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    uint8_t expected[80] = {};
    for (int k = 0; k < 11; ++k) std::memset(expected + kSlots[k] / 4, 0x40 + k, 4);
    // No walker is left anywhere on the row, stopped or walking.
    EXPECT_EQ(0, std::memcmp(screen + row_offset(y), expected, 80));
  }
}

// The title's last picture, every letter and the last caption, stands about
// 2.4 s (as long as the first caption) before the name entry clears it.
TEST_F(TitleTest, FinishedTitleIsHeldBeforeTheNameEntry) {
  install_tick_hook();
  run_title();
  const long end = pc::milliseconds_since_start();
  remove_tick_hook();
  // The last letter's beep ends just before the letter is drawn.
  const std::string log = pc::testing::sound_log();
  const std::size_t last_off = log.rfind(" off\n");
  ASSERT_NE(last_off, std::string::npos) << log;
  const std::size_t line = log.rfind('\n', last_off);
  const double beep_end = std::atof(log.c_str() + (line == std::string::npos ? 0 : line + 1));
  const double held_ms = end - beep_end;
  EXPECT_GE(held_ms, 2000) << log;
  EXPECT_LE(held_ms, 2600) << log;
}

}  // namespace
