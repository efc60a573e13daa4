// The states quiz's own pieces: the display form of names, the hints'
// arithmetic, and the map operations on the built map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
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
