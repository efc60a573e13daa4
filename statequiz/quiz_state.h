// The states quiz's game state and the procedures its files share. Private
// to statequiz/.
#pragma once

#include <string>

#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"

namespace statequiz {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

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

// Map and state table
void load_state_table();
void show_map();
void fill_map_background();
void colour_state();
void uncolour_state();
void mark_capital();

// The main line's pieces that the others call
void show_praise();
void show_better_luck();
[[noreturn]] void finish_game();

}  // namespace statequiz
