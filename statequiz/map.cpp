// The state table, the map and its fills, the display form of names, and
// Zun's three pointing pictures.
#include <cstring>

#include "statequiz/quiz_state.h"

// Made by the asset compiler from Zun's sprites.
#include "statequiz/host_pictures.inc"

namespace statequiz {

namespace {

constexpr int kMapBorder = 3;
constexpr int kStateGreen = 1;
constexpr int kStateBlack = 0;
constexpr int kBackgroundRed = 2;
constexpr int kCapitalRed = 2;

constexpr int kHostWidth = 51;
constexpr int kHostWidthWord = kHostWidth * 2;
// The heights the pictures are kept with; the title screen makes the first
// one whole before it is shown.
constexpr int kStoredHeightLeft = 31;
constexpr int kStoredHeightDownLeft = 51;
constexpr int kStoredHeightUpLeft = 51;

template <std::size_t N>
image_array build_picture(int stored_height, int skipped, const int16_t (&words)[N]) {
  image_array picture(static_cast<std::size_t>(image_words(kHostWidth, kHostWidth)), 0);
  picture[0] = kHostWidthWord;
  picture[kImageHeightWord] = static_cast<int16_t>(stored_height);
  std::size_t place = 2 + static_cast<std::size_t>(skipped);
  for (std::size_t i = 0; i < N && place < picture.size(); ++i) picture[place++] = words[i];
  return picture;
}

const state_row& current() { return state_table[current_state]; }

}  // namespace

void load_state_table() {
  for (int i = 1; i <= kStateCount; ++i) state_table[i] = kStateRows[i - 1];
}

void load_host_pictures() {
  host_point_left = build_picture(kStoredHeightLeft, kHostPointLeftSkipped, kHostPointLeftWords);
  host_point_down_left =
      build_picture(kStoredHeightDownLeft, kHostPointDownLeftSkipped, kHostPointDownLeftWords);
  host_point_up_left =
      build_picture(kStoredHeightUpLeft, kHostPointUpLeftSkipped, kHostPointUpLeftWords);
}

void show_map() {
  load_screen_file(kMapFile);
  // The background fill starts here, so it must not start on a border.
  draw_line(0, 0, 4, 4, 0, line_kind::filled_box);
}

void fill_map_background() { flood_fill(0, 0, kBackgroundRed, kMapBorder); }

void colour_state() { flood_fill(current().x, current().y, kStateGreen, kMapBorder); }

void uncolour_state() { flood_fill(current().x, current().y, kStateBlack, kMapBorder); }

void mark_capital() {
  draw_ellipse(current().x, current().y, 1, kCapitalRed);
  set_pixel(current().x, current().y, kCapitalRed);
}

std::string title_case(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool starts_word = i == 0 || shown[i - 1] == ' ';
    if (starts_word && shown[i] >= 'a' && shown[i] <= 'z')
      shown[i] = static_cast<char>(shown[i] - 32);
  }
  return shown;
}

}  // namespace statequiz
