// mybio, Your Life: my state on the map. The child types the state they
// live in; Zun colours it, tells its capital, abbreviation and year, and asks
// for its neighbours, each turning green when named. in.dat: neighbours
// found, neighbours the state has.
#include <array>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"

namespace your_life {

namespace {

constexpr int kMapBorder = 3;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kBackgroundRed = 2;

constexpr int kLongestName = 14;  // NORTH CAROLINA, SOUTH CAROLINA
constexpr int kPromptRow = 13;
constexpr char kPrompt[] = "My state: ";
constexpr int kPromptColumn = 2;
constexpr int kAnswerColumn = kPromptColumn + sizeof kPrompt - 1;
constexpr int kKindWordRow = 15;
constexpr int kTextWidth = 28;

// The answer area of the map screen, where the neighbours are typed.
constexpr int kAskRow = 21;
constexpr int kTypeRow = 22;
constexpr int kHintRow = 23;
constexpr int kAreaColumn = 2;

constexpr double kTellSeconds = 2;
constexpr double kMissedSeconds = 4;

std::string first_name;
std::string last_name;
int home = -1;                // order of the child's state
std::vector<int> neighbours;  // map rows
std::vector<bool> found;
int found_count = 0;
bool map_shown = false;

void reset_game() {
  first_name.clear();
  last_name.clear();
  home = -1;
  neighbours.clear();
  found.clear();
  found_count = 0;
  map_shown = false;
}

void fill_state(int map_row, int colour) {
  flood_fill(kStateRows[map_row].x, kStateRows[map_row].y, colour, kMapBorder);
}

int asked_for() { return static_cast<int>(neighbours.size()); }

[[noreturn]] void finish() {
  if (map_shown) {
    clear_balloon();
    const int missed = asked_for() - found_count;
    if (missed == 0) {
      say_centred(22, "You found");
      say_centred(23, "them all!");
      pause(kTellSeconds);
    } else {
      // The neighbours not named turn red, so the map shows them all.
      for (std::size_t i = 0; i < neighbours.size(); ++i) {
        if (!found[i]) fill_state(neighbours[i], kRed);
      }
      say_centred(22, missed == 1 ? "The red one" : "The red ones");
      say_centred(23, "you missed.");
      pause(kMissedSeconds);
    }
    press_enter_in_balloon(true);
  }
  hand_back_score(found_count, asked_for());
}

void start() { start_activity(first_name, last_name); }

// Asks until the child names a state; a name that is none gets a kind word.
void ask_home_state() {
  const centred_text title = print_centred("Your Life: My State", 4);
  frame_title(title.column, title.length);
  host_point_left[kImageHeightWord] = 51;
  host_point_up_left[kImageHeightWord] = 51;
  put_image(240, 65, host_point_up_left, put_action::exclusive);
  print_at(7, 2, "Hello, " + first_name + "!", true);
  print_wrapped("Which state do you live in? Type its name or its abbreviation.", kTextWidth, 9, 2,
                true);
  for (;;) {
    print_at(kPromptRow, kPromptColumn, kPrompt);
    const std::string typed = read_answer("", kLongestName, finish);
    home = find_union_state(typed);
    if (home >= 0) return;
    beep();
    clear_below(kKindWordRow);
    print_wrapped("Hmm, I don't know that state. Please try again!", kTextWidth, kKindWordRow, 2,
                  true);
    print_at(kPromptRow, kAnswerColumn, std::string(kLongestName, ' '));
  }
}

// Alaska and Hawaii: the map shows only the 48 that touch, so Zun tells
// their facts and asks nothing.
[[noreturn]] void far_state(const union_state& state) {
  clear_below(7);
  put_image(240, 65, host_point_up_left, put_action::exclusive);
  const std::string name = title_case(state.name);
  const std::string where = state.abbreviation == std::string("AK")
                                ? " is far up north, past Canada,"
                                : " is a chain of islands far out in the Pacific Ocean,";
  int row = print_wrapped(name + where + " so my map of the 48 states that touch leaves it out.",
                          kTextWidth, 7, 2, true);
  print_at(row + 2, 2, "Capital: " + title_case(state.capital));
  print_at(row + 3, 2, "Abbreviation: " + std::string(state.abbreviation));
  print_at(row + 4, 2, "Joined the Union: " + std::to_string(state.year));
  print_wrapped("No state touches it, so there are no neighbors to find.", kTextWidth, row + 6, 2,
                true);
  wait_space_or_esc(finish);
  finish();
}

void draw_answer_area() {
  show_answer_field(kLongestName);
  print_at(kAskRow, kAreaColumn, "Neighbor?");
  print_at(kHintRow, kAreaColumn, "Enter: done");
}

void show_home(const union_state& state) {
  load_screen_file(kMapFile);
  // The background fill starts here, so it must not start on a border.
  draw_line(0, 0, 4, 4, 0, line_kind::filled_box);
  flood_fill(0, 0, kBackgroundRed, kMapBorder);
  fill_state(state.map_row, kGreen);
  // The capital's red plus, as the states quiz marks it.
  const state_row& row = kStateRows[state.map_row];
  draw_ellipse(row.x, row.y, 1, kRed);
  set_pixel(row.x, row.y, kRed);
  map_shown = true;

  print_centred(title_case(state.name) + " (" + state.abbreviation + "), joined " +
                    std::to_string(state.year),
                1);
  print_centred("Its capital is " + title_case(state.capital) + ".", 2);
  draw_score_box(0);
  draw_balloon();
  clear_balloon();
  say_centred(22, "Home sweet");
  say_centred(23, "home!");
  pause(kTellSeconds);
  clear_balloon();
  say_centred(22, "It has " + std::to_string(asked_for()));
  say_centred(23, asked_for() == 1 ? "neighbor." : "neighbors.");
  draw_answer_area();
}

// Enter on nothing typed ends the list; only the characters of state names
// are taken.
std::string read_state_name() {
  static const std::string kNameCharacters =
      " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  move_cursor(kTypeRow, kAreaColumn);
  return read_answer(kNameCharacters, kLongestName, finish, true);
}

// Judges one name typed for a neighbour; true when all are found.
bool judge(const std::string& typed) {
  clear_balloon();
  const int order = find_union_state(typed);
  if (order < 0) {
    say_centred(22, "I don't know");
    say_centred(23, "that state.");
    return false;
  }
  const union_state state = union_state_at(order);
  if (order == home) {
    say_centred(22, "That's your");
    say_centred(23, "own state!");
    return false;
  }
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    if (neighbours[i] != state.map_row) continue;
    if (found[i]) {
      say_centred(22, "You found");
      say_centred(23, "that one!");
      return false;
    }
    found[i] = true;
    ++found_count;
    fill_state(state.map_row, kGreen);
    show_score(found_count);
    const int left = asked_for() - found_count;
    say_centred(22, praise_word());
    if (left > 0) say_centred(23, std::to_string(left) + " to go!");
    return left == 0;
  }
  beep();
  say_centred(22, std::string(state.abbreviation) + " is not");
  say_centred(23, "a neighbor.");
  return false;
}

void ask_neighbours() {
  for (;;) {
    const std::string typed = read_state_name();
    if (typed.find_first_not_of(' ') == std::string::npos) return;
    const bool all = judge(typed);
    draw_answer_area();
    if (all) {
      pause(kTellSeconds);
      return;
    }
  }
}

}  // namespace

}  // namespace your_life

int run_mybio(int, char**) {
  using namespace your_life;
  reset_runtime();
  reset_game();
  start();
  load_host_pictures();
  ask_home_state();
  const union_state state = union_state_at(home);
  if (state.map_row < 0) far_state(state);
  neighbours = map_neighbours(state.map_row);
  found.assign(neighbours.size(), false);
  show_home(state);
  ask_neighbours();
  finish();
}
