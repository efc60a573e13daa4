// The state table, and the map with its fills and the capitals' marks.
#include <cstring>

#include "statequiz/quiz_state.h"

namespace statequiz {

namespace {

constexpr int kMapBorder = 3;
constexpr int kStateGreen = 1;
constexpr int kStateBlack = 0;
constexpr int kBackgroundRed = 2;
constexpr int kCapitalRed = 2;

const state_row& current() { return state_table[current_state]; }

}  // namespace

void load_state_table() {
  for (int i = 1; i <= kStateCount; ++i) state_table[i] = kStateRows[i - 1];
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

}  // namespace statequiz
