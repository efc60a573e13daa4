// lexor's main line: the title, a round of ten words picked from their
// definitions, each answer shown with the word's picture, the goodbye and
// in.dat.
#include <array>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"

namespace terms {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

namespace {

constexpr char kTitle[] = "Zun's Word Book";
// The title's and the goodbye's text, left of Zun, above the key picture.
constexpr int kIntroRow = 8;
constexpr int kIntroWidth = 28;
// From a paragraph's last row to the next one's first: a half line between.
constexpr int kParagraphStep = 3;
constexpr int kChoiceRows[kChoices] = {12, 14, 16};
constexpr int kChoiceColumn = 4;
// The middle of the balloon's lines, and the middle of the picture's frame.
constexpr int kFrameMarkRow = 21;
constexpr int kFrameMarkColumn = 10;
constexpr double kAnswerSeconds = 3.0;
constexpr double kGoodbyeSeconds = 3.0;

std::string first_name;
std::string last_name;
using question = term_question;
// The whole round is settled at the start, so an answer never changes the
// questions after it.
std::vector<question> round_questions;
int score = 0;
int asked = 0;

void reset_round_state() {
  first_name.clear();
  last_name.clear();
  round_questions.clear();
  score = 0;
  asked = 0;
}

int random_term() { return static_cast<int>(random_fraction() * kTermCount); }

void start() {
  set_screen();
  read_player_names(first_name, last_name);
  first_name = shown_name(first_name);
  last_name = shown_name(last_name);
  randomize_from_clock();
  std::vector<bool> asked_already(kTermCount, false);
  while (static_cast<int>(round_questions.size()) < kRoundQuestions) {
    const int term = random_term();
    if (asked_already[term]) continue;
    asked_already[term] = true;
    round_questions.push_back(pick_choices(term));
  }
}

}  // namespace

question pick_choices(int term) {
  question q;
  q.term = term;
  // A word that the definition names would give the answer away.
  std::vector<bool> used(kTermCount, false);
  for (int other = 0; other < kTermCount; ++other) used[other] = definition_names(term, other);
  used[term] = true;
  q.right_choice = static_cast<int>(random_fraction() * kChoices);
  for (int j = 0; j < kChoices; ++j) {
    if (j == q.right_choice) {
      q.choices[j] = term;
      continue;
    }
    int other = 0;
    do {
      other = random_term();
    } while (used[other]);
    used[other] = true;
    q.choices[j] = other;
  }
  return q;
}

namespace {

std::string choice_line(const question& q, int j) {
  return std::string(1, static_cast<char>('a' + j)) + ". " + kTerms[q.choices[j]].word;
}

[[noreturn]] void finish_round() {
  if (asked > 0) {
    clear_screen();
    const centred_text title = print_centred(kTitle, 4);
    frame_title(title.column, title.length);
    host_point_left[kImageHeightWord] = 51;
    put_image(250, 60, host_point_left, put_action::exclusive);
    std::string words = asked == 1 ? " word" : " words";
    int row = print_wrapped("You knew " + std::to_string(score) + " of " + std::to_string(asked) +
                                words + ", " + first_name + ".",
                            kIntroWidth, kIntroRow, 2, false, wrap_copy::landmarks);
    const char* closing = score == asked ? "Every one!  You are a word wizard."
                                         : "Come back soon and learn some more.";
    print_wrapped(closing, kIntroWidth, row + kParagraphStep, 2, false, wrap_copy::landmarks);
    pause(kGoodbyeSeconds);
  }
  hand_back_score(score, asked);
}

void title_screen() {
  const centred_text title = print_centred(kTitle, 4);
  frame_title(title.column, title.length);
  host_point_up_left[kImageHeightWord] = 51;
  put_image(240, 65, host_point_up_left, put_action::exclusive);
  const std::string hello = first_name.empty() ? "Hello!" : "Hello, " + first_name + "!";
  int row = print_wrapped(hello + "  I will tell you what a geography word means.", kIntroWidth,
                          kIntroRow, 2, false, wrap_copy::landmarks);
  row = print_wrapped("You pick the word: press a, b or c.", kIntroWidth, row + kParagraphStep, 2,
                      false, wrap_copy::landmarks);
  print_wrapped("Press <ESC> to stop.", kIntroWidth, row + kParagraphStep, 2, false,
                wrap_copy::landmarks);
  wait_space_or_esc(finish_round);
}

void set_stage() {
  clear_screen();
  draw_score_box(score);
  draw_balloon();
}

// The question area, down to the last choice's row beside the score box,
// and the picture's frame.
void clear_question() {
  draw_line(0, 0, 319, kScoreBox.y1 - 1, 0, line_kind::filled_box);
  draw_line(0, 0, kScoreBox.x1 - 1, 8 * kChoiceRows[kChoices - 1] - 1, 0, line_kind::filled_box);
  draw_line(kPictureX, kPictureY, kPictureX + kPictureWidth - 1, kPictureY + kPictureHeight - 1, 0,
            line_kind::filled_box);
}

// a, b or c in either case: the choice's number; Esc ends the round.
int wait_for_choice() {
  std::string letters;
  for (char c = 'a'; c < 'a' + kChoices; ++c) letters += c;
  const pc::ExpectingKeys expecting(pc::WaitKind::choice, letters, "esc");
  for (;;) {
    const std::string key = wait_key();
    if (key == "\x1b") finish_round();
    if (key.size() != 1) continue;
    const char c = key[0];
    if (c >= 'a' && c < 'a' + kChoices) return c - 'a';
    if (c >= 'A' && c < 'A' + kChoices) return c - 'A';
  }
}

void ask_question(int number) {
  const question& q = round_questions[static_cast<std::size_t>(number - 1)];
  const int term = q.term;
  clear_question();
  print_centred(" WORD " + std::to_string(number) + " OF " + std::to_string(kRoundQuestions) + " ",
                2);
  print_wrapped(kTerms[term].definition, kDefinitionWidth, kDefinitionRow, kDefinitionColumn, false,
                wrap_copy::landmarks);
  for (int j = 0; j < kChoices; ++j)
    print_at(kChoiceRows[j], kChoiceColumn, choice_line(q, j), true);
  draw_line(kPictureX, kPictureY, kPictureX + kPictureWidth - 1, kPictureY + kPictureHeight - 1, 3,
            line_kind::box);
  print_at(kFrameMarkRow, kFrameMarkColumn, "?");
  clear_balloon();
  say_centred(22, "Which word");
  say_centred(23, "is it?");

  const int chosen = wait_for_choice();
  ++asked;
  record_answer(kTerms[term].word, kTerms[q.choices[chosen]].word, chosen == q.right_choice);
  clear_balloon();
  if (chosen == q.right_choice) {
    ++score;
    show_score(score);
    const std::string praise = praise_word();
    say_centred(22, praise);
    say_centred(23, first_name);
  } else {
    print_text("\a");
    say_centred(22, "The word is");
    say_centred(23, kTerms[term].word);
  }
  invert_text(kChoiceRows[q.right_choice], kChoiceColumn,
              static_cast<int>(choice_line(q, q.right_choice).size()));
  draw_term_picture(term, kPictureX, kPictureY);
  pause(kAnswerSeconds);
}

}  // namespace

}  // namespace terms

int run_lexor(int, char**) {
  using namespace terms;
  reset_runtime();
  reset_round_state();
  start();
  load_host_pictures();
  title_screen();
  set_stage();
  for (int number = 1; number <= kRoundQuestions; ++number) ask_question(number);
  finish_round();
}
