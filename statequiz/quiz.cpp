// zunstate's main line: the title, the instructions, the mode choice, the 48
// questions on the map, the review of missed states and in.dat.
#include <algorithm>
#include <array>

#include "statequiz/quiz_state.h"

namespace statequiz {

std::string first_name;
std::string last_name;
int mode = 1;
// The state asked at each question, from 1 to kStateCount. Index 0 stays unused, as in used and
// state_table.
int order[kStateCount + 1];
bool used[kStateCount + 1];
int question_number = 1;
int current_state = 1;
int score = 0;
int asked = 0;

// Filled by load_state_table, which has to run before the first question reads a row.
state_row state_table[kStateCount + 1];

namespace {

const std::array<const char*, 3> kModeLabels = {"1. Name the state.", "2. Name the capital.",
                                                "3. Give the abbreviation."};
// How the answer record names the modes.
const std::array<const char*, 3> kModeWays = {"state", "capital", "abbreviation"};
const std::array<const char*, 3> kModeTitles = {" NAME THE STATES ", " NAME THE CAPITALS ",
                                                " NAME THE ABBREVIATION "};

const std::array<const char*, 8> kInstructions = {
    "With this game you can learn the locations of the 48 contiguous states, their capitals and "
    "abbreviations.",
    "(How do you like that big word?  It means \"stuck together\" so Alaska and Hawaii are not "
    "included.)",
    "You may choose to play with either the states, capitals, or abbreviations.  I will color the "
    "state green, and give you a hint for each question.",
    "A small red \"+\" will show you where the capital is located after you answer the question.  "
    "The state will remain green if you miss it.",
    "You may want to keep a map or an atlas handy when you first use the program.",
    "You get one point for each correct answer, and you may use the <ESC> key if you want to quit "
    "before you have finished all 48 contiguous states.",
    "Now, you have to spell the names right but in Pelzor we don't care whether you use capital "
    "letters or not, so I'll let you use either one.",
    "Speaking of letters, if you're in the mood drop me a line and tell me how you like the "
    "program.",
};
const std::array<const char*, 3> kAddress = {"Zun c/o Pelzor Learning Lab", "7 Comet Crater Road",
                                             "Starville, PZ 00001"};

// The three groups of instructions: their paragraphs, where Zun stands first
// and how far he moves down after each paragraph.
struct instruction_group {
  // first and last are indexes into kInstructions, both inclusive.
  int first;
  int last;
  int start_y;
  int step_y;
};
constexpr std::array<instruction_group, 3> kGroups = {
    {{0, 2, 60, 38}, {3, 5, 60, 30}, {6, 7, 70, 24}}};
constexpr int kInstructionWidth = 33;
constexpr int kShortWidth = 30;
constexpr int kHostX = 250;
// Longest hint word, in characters, that the balloon takes in the usual form; show_hint picks
// another hint for 12 or more.
constexpr int kLongHint = 11;
constexpr int kAnswerRow = 22;
constexpr int kAnswerColumn = 2;
constexpr double kAnswerHoldSeconds = 1.0;

bool instructions_shown = false;
// A state is coloured for the question being asked and not yet answered.
bool question_open = false;

// These variables outlive a run, so a second run in the same process would otherwise begin with
// the old score, names and question.
void reset_game_state() {
  first_name.clear();
  last_name.clear();
  mode = 1;
  for (int i = 0; i <= kStateCount; ++i) {
    order[i] = 0;
    used[i] = false;
  }
  question_number = 1;
  current_state = 1;
  score = 0;
  asked = 0;
  instructions_shown = false;
  question_open = false;
}

void start() { start_activity(first_name, last_name); }

// Draws states at random and draws again when one is taken, so each appears once in order. A
// fraction of 0.5 gives state 25. The fraction must stay below 1, since exactly 1 would give 49,
// past the end of used.
void shuffle() {
  // Marks left from an earlier shuffle would keep the inner loop from ever finding a free state.
  for (int r = 1; r <= kStateCount; ++r) used[r] = false;
  for (int i = 1; i <= kStateCount; ++i) {
    int r = 0;
    do {
      r = static_cast<int>(random_fraction() * kStateCount) + 1;
    } while (used[r]);
    used[r] = true;
    order[i] = r;
  }
}

void show_instructions() {
  clear_below(7);
  int text_row = 7;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    const instruction_group& group = kGroups[g];
    const bool last_group = g + 1 == kGroups.size();
    int y = group.start_y;
    for (int p = group.first; p <= group.last; ++p) {
      // Zun stands no lower than on top of the key picture, which would
      // otherwise be drawn over his feet.
      const int host_y = std::min(y, kKeyPictureTop - host_point_left[kImageHeightWord]);
      // Exclusive drawing is undone by the same call at the same place, so the later put_image has
      // to use this same host_y to take Zun away.
      put_image(kHostX, host_y, host_point_left, put_action::exclusive);
      const int ended = print_wrapped(kInstructions[p], kInstructionWidth, text_row, 1, true);
      text_row = ended + 2;
      pause(2);
      // In the first two groups Zun stays by the last paragraph while the
      // key picture waits.
      if (last_group || p != group.last)
        put_image(kHostX, host_y, host_point_left, put_action::exclusive);
      // y moves on by the full step even when host_y was held back; the arithmetic after the last
      // group relies on that.
      y += group.step_y;
    }
    if (!last_group) {
      // Esc goes to finish_game. No question has been asked yet, so it skips the look at missed
      // states and hands back the score at once.
      wait_space_or_esc(finish_game);
      clear_below(7);
      text_row = 7;
      continue;
    }
    // The last group leaves y at 70 + 2 * 24 = 118, so Zun stands at 88 and the line below runs
    // from 249, 124 to 260, 117.
    put_image(kHostX, y - 30, host_point_down_left, put_action::exclusive);
    draw_line(249, y + 6, 260, y - 1, 3);
    for (const char* line : kAddress) print_at(text_row++, 2, line, true);
    pause(2);
    wait_space_or_esc(finish_game);
    clear_below(7);
  }
}

void title_screen() {
  const centred_text title = print_centred("States, Capitals, and Abbreviations", 4);
  frame_title(title.column, title.length);
  // show_instructions reads this height too: it keeps Zun's top at kKeyPictureTop - 51 or higher.
  // The pictures have to be loaded before the word is set.
  host_point_left[kImageHeightWord] = 51;
  host_point_up_left[kImageHeightWord] = 51;
  put_image(240, 65, host_point_up_left, put_action::exclusive);
  print_at(7, 2, "Do you want instructions (Y/N)? ");
  const std::string answer = read_answer("ynYN", 1, finish_game);
  clear_below(7);
  if (answer == "y" || answer == "Y") {
    instructions_shown = true;
    show_instructions();
    clear_below(6);
  }
}

void choose_mode() {
  print_at(8, 2, "OK, " + first_name + ", let's get started!", true);
  print_wrapped("I will fill in the state on the map.  Do you want to:",
                instructions_shown ? kInstructionWidth : kShortWidth, 12, 2, true);
  for (int i = 0; i < 3; ++i) print_at(15 + i, 4, kModeLabels[i], true);
  put_image(240, 110, host_point_left, put_action::exclusive);
  print_at(19, 2, "Your choice? (1-3) ");
  // The digit becomes a number, so '2' gives 2. The rest of the quiz needs 1 to 3, because the
  // mode tables are indexed with mode - 1.
  mode = read_answer("123", 1, finish_game)[0] - '0';
}

// The reference points to one static string that the next call overwrites, so it holds for one
// question only.
const std::string& expected_answer(const state_row& state) {
  static std::string answer;
  answer = mode == 1 ? state.name : mode == 2 ? state.capital : state.abbreviation;
  return answer;
}

// The hint is never the answer itself: the capital for a state, the state for a capital, and
// either of them for an abbreviation. A word too long for the balloon is swapped for a shorter
// clue.
void show_hint(const state_row& state) {
  if (mode == 3) {
    const std::string capital = title_case(state.capital);
    // Jefferson City has 14 characters, so the hint names Missouri as the state instead.
    const bool long_capital = static_cast<int>(capital.size()) > kLongHint;
    const std::string word = long_capital ? title_case(state.name) : capital;
    const std::string last_line = long_capital ? "state." : "capital.";
    say_centred(22, word);
    say(23, 23, "is the");
    // Centres the line about column 27: "state." has 6 characters and starts at 24, "capital." has
    // 8 and starts at 23.
    say(24, 27 - static_cast<int>(last_line.size()) / 2, last_line);
    return;
  }
  const std::string word = title_case(mode == 1 ? state.capital : state.name);
  // A name such as Massachusetts, with 13 letters, is replaced by its abbreviation.
  if (static_cast<int>(word.size()) > kLongHint) {
    say(21, 26, state.abbreviation);
    say(22, 23, "is the");
    say(23, 20, "abbreviation.", true);
    return;
  }
  const std::string last_line = mode == 1 ? "capital." : "state.";
  say(23, 23, "is the");
  say(24, 27 - static_cast<int>(last_line.size()) / 2, last_line);
  say_centred(22, word);
}

// Shows the right answer after a miss. An abbreviation appears at once and stands for two seconds;
// a name is typed out a letter at a time, so ten letters take about one second.
void reveal(const std::string& expected) {
  if (mode == 3) {
    print_at(kAnswerRow, kAnswerColumn, expected, true);
    pause(2);
    return;
  }
  // Blanks what the player typed and the dashes left over, so that neither shows behind the
  // letters as they appear.
  print_at(kAnswerRow, kAnswerColumn, std::string(expected.size(), ' '), true);
  move_cursor(kAnswerRow, kAnswerColumn);
  for (char c : title_case(expected)) {
    print_text(std::string(1, c));
    pause(.1);
  }
}

void ask_question() {
  const state_row& state = state_table[current_state];
  const centred_text title = print_centred(kModeTitles[mode - 1], 2);
  // A black pixel row above the title's cells.
  draw_line(8 * title.column - 8, 7, 8 * (title.column + title.length) - 9, 7, 0);

  const std::string& expected = expected_answer(state);
  const int length = static_cast<int>(expected.size());
  show_answer_field(length);
  move_cursor(kAnswerRow, kAnswerColumn);
  if (mode == 3) {
    print_text("--", true);
  } else {
    std::string dashes;
    // Spaces stay blank, so New York shows as three dashes, a gap and four dashes, telling the
    // player where the words part.
    for (char c : expected) dashes += c == ' ' ? ' ' : '-';
    print_text(dashes);
  }
  draw_balloon();
  clear_balloon();
  show_hint(state);
  colour_state();
  // Set only while read_answer waits, so that finish_game, called from there on Esc, knows a state
  // is coloured but unanswered.
  question_open = true;

  const int limit = mode == 3 ? 2 : length;
  // Printing the dashes moved the cursor, so it goes back for the typing to cover them.
  move_cursor(kAnswerRow, kAnswerColumn);
  const std::string typed = read_answer("", limit, finish_game);
  question_open = false;
  const bool right = check_answer(expected, typed, limit, asked);
  record_answer(title_case(state.name), typed, right, kModeWays[mode - 1]);
  if (right) {
    show_praise();
    // Only a right answer takes the green away. A missed state keeps it, and finish_game relies on
    // that to show the misses.
    uncolour_state();
  } else {
    show_better_luck();
    print_text("\a");
    reveal(expected);
  }
  // Comes after uncolour_state, whose fill starts at the same point and would paint over the mark.
  mark_capital();
  // The old PC took about this long to draw the next question while the
  // praise or the typed-out answer stood; drawing is instant here. The
  // abbreviation's reveal has a pause of its own.
  if (right || mode != 3) pause(kAnswerHoldSeconds);
}

[[noreturn]] void play_questions() {
  question_number = 1;
  current_state = order[question_number];
  show_map();
  draw_score_box(score);
  fill_map_background();
  for (;;) {
    ask_question();
    ++question_number;
    // Tested before order is read again: after question 48 the number is 49, one past the last
    // entry.
    if (question_number > kStateCount) finish_game();
    current_state = order[question_number];
  }
}

}  // namespace

void show_praise() {
  clear_balloon();
  // The score rises nowhere else, and it does so before show_score so that the box shows the new
  // total.
  ++score;
  show_score(score);
  const std::string word = praise_word();
  say_centred(22, word);
  say_centred(23, first_name);
}

void show_better_luck() {
  clear_balloon();
  say(22, 21, "Better luck");
  say(23, 21, "next time.", true);
}

// Ends the quiz after the last question or on Esc from a prompt. play_questions depends on it not
// returning.
void finish_game() {
  // A state left green by Esc was never counted, so it must not pass for
  // one of the missed ones.
  if (question_open) {
    uncolour_state();
    question_open = false;
  }
  // With 20 asked and 17 right, 3 were missed. When none were, the score is handed back without
  // the pause.
  const int missed = asked - score;
  if (missed != 0) {
    clear_balloon();
    say(21, 23, "Look at");
    say(22, 22, missed == 1 ? "the one" : "the ones");
    say(23, 21, "you missed.");
    pause(4);
    // The green states left on the map are the missed ones: they stay until
    // the player has looked.
    press_enter_in_balloon(false);
  }
  hand_back_score(score, asked);
}

}  // namespace statequiz

// The order matters: the reset clears the names before start passes them to start_activity, and
// the shuffle, the state table and Zun's pictures must be ready before the title and the questions
// use them.
int run_zunstate(int, char**) {
  using namespace statequiz;
  reset_runtime();
  reset_game_state();
  start();
  shuffle();
  load_state_table();
  load_host_pictures();
  title_screen();
  choose_mode();
  play_questions();
}
