// The states quiz's game state and the procedures its files share. Private
// to statequiz/.
#pragma once

#include <string>

#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"

namespace statequiz {

constexpr int kNameLimit = 10;  // as the menu shell keeps names

// The game state, alive from start to end.
extern std::string first_name;
extern std::string last_name;
extern int mode;                    // 1 name the state, 2 name the capital, 3 give the abbreviation
extern int order[kStateCount + 1];  // 1-based: order[1] to order[48]
extern bool used[kStateCount + 1];
extern int question_number;
extern int current_state;  // 1 to 48
extern int score;
extern int asked;

extern state_row state_table[kStateCount + 1];  // 1-based
extern image_array host_point_left;
extern image_array host_point_down_left;
extern image_array host_point_up_left;

// The height word of an image array: the rows that put_image draws.
constexpr int kImageHeightWord = 1;

// Map and state table
void load_state_table();
void load_host_pictures();
void show_map();
void fill_map_background();
void colour_state();
void uncolour_state();
void mark_capital();
std::string title_case(const std::string& name);

// Banners, balloon, score box and jingle
void frame_title(int column, int length);
void draw_balloon();
void clear_balloon();
void invert_text(int row, int column, int length);
void draw_score_box(int score);
void show_score(int score);
void wait_space_or_esc();

// The main line's pieces that the others call
void show_praise();
void show_better_luck();
[[noreturn]] void finish_game();

}  // namespace statequiz
