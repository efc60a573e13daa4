// landmark's main line: the title, the question count, the questions with a
// throw after each answer, the goodbye and in.dat.
#include <cstdlib>

#include "landmarks/quiz_state.h"
#include "platform/pc.h"

namespace landmarks {

// Runs the landmarks quiz from the title to the score handed back. A shuffled list of rows sets
// the questions; for each, the current row gives the clue and the right state, two other rows give
// the wrong ones, and the throw decides whether the answer counts as right. Setup must seed the
// random draws and load the tables before the first question. The score and current question live
// in globals that the steps share, so they are reset on entry. Every way out goes through
// say_goodbye.
int question_order[kQuestionRows + 1];
bool used[kQuestionRows + 1];
std::string choices[4];
int correct_position = 1;
char correct_letter = 'a';
int question_count = 0;
int right_count = 0;
int answered_count = 0;
int current_row = 1;
std::string chosen_key;
std::string first_name;
std::string last_name;

namespace {

constexpr int kFewestQuestions = 3;
constexpr int kMostQuestions = 20;
constexpr char kCountPrompt[] = "How many questions? (3-20) ";
// Two digits are enough for the limit of 20, and the same width is used to blank a refused answer.
constexpr int kCountDigits = 2;
constexpr int kClueWidth = 31;
// Entry 0 is unused, so that choices 1 to 3 index their rows directly.
constexpr int kChoiceRows[4] = {0, 3, 6, 9};
constexpr int kChoiceColumn = 23;

void reset_quiz_state() {
  for (int i = 0; i <= kQuestionRows; ++i) {
    question_order[i] = 0;
    used[i] = false;
  }
  for (std::string& choice : choices) choice.clear();
  correct_position = 1;
  correct_letter = 'a';
  question_count = 0;
  right_count = 0;
  answered_count = 0;
  current_row = 1;
  chosen_key.clear();
  first_name.clear();
  last_name.clear();
}

// The frame and letters that stand for a question's areas are cleared
// before the next one.
void clear_areas() {
  draw_line(140, 12, 292, 74, 0, line_kind::filled_box);
  draw_line(0, 88, 319, 164, 0, line_kind::filled_box);
  draw_line(208, 164, 238, 181, 0, line_kind::filled_box);
  draw_line(152, 160, 174, 190, 0, line_kind::filled_box);
}

void start() {
  set_screen();
  read_player_names(first_name, last_name);
  // Seeds the draws before make_question_order makes the first of them.
  randomize_from_clock();
  make_question_order();
  load_question_table();
  load_pictures();
}

// Both counts are still 0 here, so the score handed back is 0 right of 0 asked.
[[noreturn]] void escape_at_count() {
  clear_below(6);
  say_goodbye();
}

void title_and_count() {
  pause(1);
  draw_scene();
  put_image(20, 20, host_frame(1), put_action::exclusive);
  print_at(4, 19, "Landmarks & Cities");
  print_at(6, 23, "QUIZ  'EMS");
  print_at(8, 24, "WITH ZUN");
  for (;;) {
    print_at(17, 7, kCountPrompt);
    const std::string typed = read_answer("0123456789", kCountDigits, escape_at_count);
    // An empty answer becomes 0 and is refused like any other number out of range.
    question_count = std::atoi(typed.c_str());
    if (question_count >= kFewestQuestions && question_count <= kMostQuestions) return;
    beep();
    // sizeof counts the closing zero, hence the - 1: 27 columns of prompt and 2 of digits are
    // blanked.
    print_at(17, 7, std::string(sizeof kCountPrompt - 1 + kCountDigits, ' '));
  }
}

std::string wait_for_choice() {
  const pc::ExpectingKeys expecting(pc::WaitKind::choice, "abc", "esc");
  for (;;) {
    const std::string key = wait_key();
    // Escape leaves the quiz with the score so far. The open question is not counted, as
    // answered_count goes up only after a throw.
    if (key == "\x1b") say_goodbye();
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'c') || (key[0] >= 'A' && key[0] <= 'C')))
      return key;
  }
}

void ask_question() {
  put_image(1, 90, host_frame(1), put_action::exclusive);
  draw_answer_discs();
  pick_choices();
  print_wrapped(clue[current_row] + " _______.", kClueWidth, 13, 10, false, wrap_copy::landmarks);
  for (int j = 1; j <= 3; ++j) print_at(kChoiceRows[j], kChoiceColumn, choices[j], true);

  chosen_key = wait_for_choice();
  const std::string& correct = choices[correct_position];
  const bool right = throw_disc(chosen_key);
  // Setting bit 32 folds capitals to small letters, so "B" and "b" both give choice 2.
  record_answer(clue[current_row], choices[(chosen_key[0] | 32) - 'a' + 1], right);
  if (right) {
    ++right_count;
    print_at(18, 12, correct + " is right!", true);
  } else {
    print_at(18, 12, "Sorry, it's " + correct + ".", true);
  }
  move_cursor(4, 3);
  print_formatted("####", right_count);
  ++answered_count;
  pause(2);
  take_down_throw_pose();
}

}  // namespace

// With a fraction from 0 up to but not including 1, the result runs from 1 to k: 0.5 of 50 gives
// 26.
int random_draw(int k) { return static_cast<int>(random_fraction() * k) + 1; }

void make_question_order() {
  for (int row = 1; row <= kQuestionRows; ++row) used[row] = false;
  for (int i = 1; i <= kQuestionRows; ++i) {
    int row = 0;
    // Draws again until a row is free. One always is, since only i - 1 of the 50 are taken, so the
    // order holds each row once.
    do {
      row = random_draw(kQuestionRows);
    } while (used[row]);
    used[row] = true;
    question_order[i] = row;
  }
}

void pick_choices() {
  // Reuses the marks of make_question_order, whose result is by now kept in question_order.
  for (int row = 1; row <= kQuestionRows; ++row) used[row] = false;
  // Marked first so that the right row cannot be drawn again as a wrong choice.
  used[current_row] = true;
  correct_position = random_draw(3);
  choices[correct_position] = state_name[current_row];
  for (int j = 1; j <= 3; ++j) {
    if (j == correct_position) continue;
    int row = 0;
    do {
      row = random_draw(kQuestionRows);
    } while (used[row]);
    used[row] = true;
    choices[j] = state_name[row];
  }
  correct_letter = static_cast<char>('a' + correct_position - 1);
}

void say_goodbye() {
  pause(1);
  clear_areas();
  walk_away();
  hand_back_score(right_count, answered_count);
}

}  // namespace landmarks

int run_landmark(int, char**) {
  using namespace landmarks;
  reset_runtime();
  reset_quiz_state();
  start();
  title_and_count();
  current_row = question_order[1];
  pause(1);
  clear_areas();
  // The title put this picture at the same spot; a second exclusive put there takes it off again.
  put_image(20, 20, host_frame(1), put_action::exclusive);
  draw_score_box();
  for (int i = 1; i <= question_count; ++i) {
    ask_question();
    // No notice of a next question after the last one.
    if (answered_count != question_count) {
      print_at(8, 1, "Next question");
      print_at(9, 1, "coming up.");
      pause(3);
      print_at(8, 1, std::string(14, ' '));
      print_at(9, 1, std::string(14, ' '));
      clear_areas();
    }
    // Guards the end of question_order, whose last index is kQuestionRows.
    if (i < kQuestionRows) current_row = question_order[i + 1];
  }
  say_goodbye();
}
