// The landmarks quiz's state and the procedures its files share. Private to
// landmarks/.
#pragma once

#include <string>

#include "landmarks/landmarks.h"
#include "quizkit/quizkit.h"

namespace landmarks {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

// The question table, split: rows 1 to 50.
extern std::string clue[kQuestionRows + 1];
extern std::string state_name[kQuestionRows + 1];

extern int question_order[kQuestionRows + 1];
extern bool used[kQuestionRows + 1];
extern std::string choices[4];  // positions 1 to 3
extern int correct_position;
extern char correct_letter;
extern int question_count;
extern int right_count;
extern int answered_count;
extern int current_row;
extern std::string chosen_key;
extern std::string first_name;
extern std::string last_name;

// The fourteen pictures of ZUNDATA.DAT, by their place in the file.
enum picture_index {
  host_frame_1,  // host frames 1 to 7 follow one another
  held_item = 7,
  board_top_bar,
  board_side_bar,
  board_bottom_bar,
  launcher,
  goal_post,
  goal_base,
};
extern image_array pictures[kPictureCount];
image_array& host_frame(int f);  // 1 to 7; any other number is frame 1

// A random draw from 1 to k.
int random_draw(int k);

// Question data and pictures
void load_question_table();
void split_question(const std::string& row, std::string& clue_text, std::string& state);
void load_pictures();

// The main line's pieces
void make_question_order();
void pick_choices();
[[noreturn]] void say_goodbye();

// Scene, discs and animations
void draw_scene();
void draw_score_box();
void draw_answer_discs();
bool throw_disc(const std::string& key);
void take_down_throw_pose();
void walk_away();

}  // namespace landmarks
