// The states quiz's own pieces: the display form of names, the hints'
// arithmetic, and the map operations on the built map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "statequiz/quiz_state.h"
#include "tests/unit/quizkit_test_support.h"

namespace {

using namespace statequiz;

TEST(StatequizTitleCase, FirstLetterOfEveryWord) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"WASHINGTON", "Washington"},
      {"NEW YORK", "New York"},
      {"ST PAUL", "St Paul"},
      {"SALT LAKE CITY", "Salt Lake City"},
      {"A", "A"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(title_case(c.stored), c.shown) << c.stored;
}

TEST(StatequizTable, PointsAndNamesAsTheQuizNeedsThem) {
  load_state_table();
  for (int i = 1; i <= kStateCount; ++i) {
    const state_row& state = state_table[i];
    EXPECT_EQ(std::strlen(state.abbreviation), 2u) << state.name;
    EXPECT_TRUE(state.x >= 0 && state.x < 320 && state.y >= 0 && state.y < 200) << state.name;
    // A hint word longer than 11 characters takes the abbreviation form,
    // which must fit the balloon from column 20.
    EXPECT_LE(std::strlen(state.name), 14u) << state.name;
  }
  EXPECT_STREQ(state_table[1].name, "WASHINGTON");
  EXPECT_STREQ(state_table[48].capital, "COLUMBUS");
}

// The last page of the instructions: Zun pointing down at (250, y - 30) and
// the quiz's line from (249, y + 6) to (260, y - 1), y being 118 where the
// third group leaves him. His stick is every colour-3 pixel left of his arm;
// with the line it must be one piece, not a loose one beside him.
class StatequizInstructions : public quizkit_tests::QuizkitTest {};

TEST_F(StatequizInstructions, TheLineAndZunsStickAreOneStick) {
  load_host_pictures();
  constexpr int kY = 118;
  put_image(250, kY - 30, host_point_down_left, put_action::exclusive);
  int arm_x = pc::kScreenWidth;
  for (int y = 0; y < pc::kScreenHeight; ++y)
    for (int x = 0; x < pc::kScreenWidth; ++x)
      if (point(x, y) == 2) arm_x = std::min(arm_x, x);
  draw_line(249, kY + 6, 260, kY - 1, 3);
  std::vector<std::pair<int, int>> stick;
  for (int y = 0; y < pc::kScreenHeight; ++y)
    for (int x = 0; x < arm_x; ++x)
      if (point(x, y) == 3) stick.push_back({x, y});
  ASSERT_GT(stick.size(), 12u) << "no stick beside the line";
  // Pieces joined at edges or corners, counted from the line's far end.
  std::vector<std::pair<int, int>> reached = {{249, kY + 6}};
  for (std::size_t i = 0; i < reached.size(); ++i) {
    for (const auto& pixel : stick) {
      const bool touches = std::abs(pixel.first - reached[i].first) <= 1 &&
                           std::abs(pixel.second - reached[i].second) <= 1;
      if (touches && std::find(reached.begin(), reached.end(), pixel) == reached.end())
        reached.push_back(pixel);
    }
  }
  EXPECT_EQ(reached.size(), stick.size()) << "the stick is in more than one piece";
}

// The built map, filled and marked as the questions leave it.
class StatequizMap : public quizkit_tests::QuizkitTest {
 protected:
  void SetUp() override {
    QuizkitTest::SetUp();
    const std::filesystem::path game = ZUN_GAME_DIR;
    if (!std::filesystem::exists(game / kMapFile)) GTEST_SKIP() << "no built map";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(game);
    load_state_table();
    show_map();
    fill_map_background();
  }
  void TearDown() override {
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    QuizkitTest::TearDown();
  }
  static std::vector<uint8_t> screen() {
    return {pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes};
  }
  std::filesystem::path previous_;
};

TEST_F(StatequizMap, GreenAndBackLeavesEverythingElseAsItWas) {
  // Earlier questions left their marks, one on a state missed and green.
  const std::vector<int> asked_before = {1, 17, 25, 42};
  for (int state : asked_before) {
    current_state = state;
    if (state == 17) colour_state();
    mark_capital();
  }
  for (int state = 1; state <= kStateCount; ++state) {
    if (std::find(asked_before.begin(), asked_before.end(), state) != asked_before.end()) continue;
    current_state = state;
    const std::vector<uint8_t> before = screen();
    colour_state();
    EXPECT_EQ(pc::read_pixel(state_table[state].x, state_table[state].y), 1)
        << state_table[state].name;
    uncolour_state();
    EXPECT_EQ(screen(), before) << state_table[state].name;
  }
}

TEST_F(StatequizMap, TheCapitalIsAFivePixelPlus) {
  current_state = 20;
  const int x = state_table[20].x;
  const int y = state_table[20].y;
  mark_capital();
  for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
    EXPECT_EQ(pc::read_pixel(x + dx, y + dy), 2) << dx << "," << dy;
  for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, -1}, {1, -1}, {-1, 1}})
    EXPECT_EQ(pc::read_pixel(x + dx, y + dy), 0) << dx << "," << dy;
}

}  // namespace
