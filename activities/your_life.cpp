// mybio, Your Life: my state on the map. The child types the state they
// live in; Zun colours it, tells its capital, abbreviation and year, and asks
// for its neighbours, each turning green when named. in.dat: neighbours
// found, neighbours the state has (Alaska and Hawaii: their capital, asked
// once).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"

namespace your_life {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

namespace {

constexpr int kMapBorder = 3;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kBackgroundRed = 2;

// The four kinds of state on the map, each with a look of its own that the
// four colours of either colour set keep apart: the home state solid in the
// border colour, a found neighbour solid green, a missed one striped red on
// black, the rest black.
enum class look { home, found, missed, rest };
int look_colour(look kind, int x, int y) {
  switch (kind) {
    case look::home:
      return kMapBorder;
    case look::found:
      return kGreen;
    case look::missed:
      return (x + y) / 2 % 2 == 0 ? kRed : 0;
    case look::rest:
      break;
  }
  return 0;
}

constexpr int kLongestName = 14;  // NORTH CAROLINA, SOUTH CAROLINA
// Where the typing goes: a dash for each letter that fits, as the states
// quiz marks its answer.
const std::string kAnswerDashes(kLongestName, '-');
constexpr int kPromptRow = 13;
constexpr char kPrompt[] = "My state: ";
constexpr int kPromptColumn = 2;
constexpr int kAnswerColumn = kPromptColumn + sizeof kPrompt - 1;
constexpr int kKindWordRow = 15;
constexpr int kKindWordRows = 2;
constexpr int kTextWidth = 28;
// Below Zun's picture the text may take the screen's width.
constexpr int kWideTextWidth = 37;
constexpr int kNextStepsRow = 18;
constexpr int kStopRow = 24;
constexpr char kStopWords[] = "Press <ESC> to stop.";
// Zun stands right of the text; clearing stops short of him.
constexpr int kHostX = 240;
constexpr int kHostY = 65;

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
// Alaska and Hawaii: the one question about the capital.
int far_right = 0;
int far_asked = 0;

void reset_game() {
  first_name.clear();
  last_name.clear();
  home = -1;
  neighbours.clear();
  found.clear();
  found_count = 0;
  map_shown = false;
  far_right = 0;
  far_asked = 0;
}

// Paints the state's region (every pixel 4-connected to its point and not of
// the border colour) in the look of its kind.
void fill_state(int map_row, look kind) {
  const int seed_x = kStateRows[map_row].x;
  const int seed_y = kStateRows[map_row].y;
  constexpr int kWidth = 320, kHeight = 200;
  if (point(seed_x, seed_y) == kMapBorder) return;
  std::vector<bool> reached(kWidth * kHeight, false);
  std::vector<std::pair<int, int>> pending{{seed_x, seed_y}};
  reached[seed_y * kWidth + seed_x] = true;
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    set_pixel(x, y, look_colour(kind, x, y));
    const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      if (reached[ny * kWidth + nx] || point(nx, ny) == kMapBorder) continue;
      reached[ny * kWidth + nx] = true;
      pending.emplace_back(nx, ny);
    }
  }
}

int asked_for() { return static_cast<int>(neighbours.size()); }

// The balloon's text rows and how many cells of each stay inside it.
struct balloon_row {
  int row;
  int cells;
};
constexpr balloon_row kBalloonRows[] = {{21, 8}, {22, 12}, {23, 12}, {24, 9}};
constexpr int kBalloonRowCount = sizeof kBalloonRows / sizeof kBalloonRows[0];
constexpr std::size_t kWidestBalloonRow = 12;

// Splits a word too long for a line where a syllable may end, as far in as
// fits with the hyphen: before a consonant that a vowel follows, after a
// vowel or between two consonants (Massachu-setts).
std::pair<std::string, std::string> hyphenate(const std::string& word, int cells) {
  auto vowel = [&](std::size_t i) { return std::strchr("aeiouyAEIOUY", word[i]) != nullptr; };
  for (std::size_t i = std::min(word.size() - 2, static_cast<std::size_t>(cells - 1)); i >= 2;
       --i) {
    const bool pair = std::strchr("cstpwCSTPW", word[i - 1]) && (word[i] == 'h' || word[i] == 'H');
    const bool syllable_starts = !vowel(i) && vowel(i + 1) && !pair;
    if (syllable_starts && (vowel(i - 1) || vowel(i - 2)))
      return {word.substr(0, i) + "-", word.substr(i)};
  }
  const std::size_t cut = static_cast<std::size_t>(cells - 1);
  return {word.substr(0, cut) + "-", word.substr(cut)};
}

// Lays the words on the balloon's rows from row index first; what does not
// fit is returned.
std::vector<std::string> lay_words(std::vector<std::string> words, int first,
                                   std::vector<std::string>& lines) {
  lines.clear();
  std::size_t w = 0;
  for (int r = first; r < kBalloonRowCount && w < words.size(); ++r) {
    const std::size_t cells = static_cast<std::size_t>(kBalloonRows[r].cells);
    std::string line;
    while (w < words.size()) {
      const std::string candidate = line.empty() ? words[w] : line + " " + words[w];
      if (candidate.size() <= cells) {
        line = candidate;
        ++w;
        continue;
      }
      if (line.empty() && words[w].size() > kWidestBalloonRow) {  // too long for any row
        auto [head, tail] = hyphenate(words[w], static_cast<int>(cells));
        line = head;
        words[w] = tail;
      }
      break;
    }
    lines.push_back(line);
  }
  return {words.begin() + static_cast<std::ptrdiff_t>(w), words.end()};
}

// Clears the balloon's inside, its top and bottom rows to their ends too.
void clear_speech() {
  clear_balloon();
  for (const balloon_row& r : kBalloonRows) {
    const int x = 8 * (kBalloonMiddleColumn - r.cells / 2) - 8;
    draw_line(x, 8 * r.row - 8, x + 8 * r.cells - 1, 8 * r.row - 1, kBalloonColour,
              line_kind::filled_box);
  }
}

// Zun says the text in the balloon: on its two middle rows when it fits,
// else on all four; "|" and what does not fit start a new page, each page
// but the last held for reading.
void say_in_balloon(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c != ' ' && c != '|') {
      word += c;
      continue;
    }
    if (!word.empty()) pages.back().push_back(word);
    word.clear();
    if (c == '|') pages.emplace_back();
  }
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> words = pages[p];
    while (!words.empty()) {
      clear_speech();
      std::vector<std::string> lines;
      int first = 1;
      std::vector<std::string> left = lay_words(words, first, lines);
      if (!left.empty()) {
        first = 0;
        left = lay_words(words, first, lines);
      }
      for (std::size_t i = 0; i < lines.size(); ++i)
        say_centred(kBalloonRows[first + static_cast<int>(i)].row, lines[i]);
      words = left;
      if (!words.empty() || p + 1 < pages.size()) pause(kTellSeconds);
    }
  }
}

std::string shown_state(int order) { return title_case(union_state_at(order).name); }

// How the answer record names the neighbours' question.
std::string neighbours_way() { return "neighbor of " + shown_state(home); }

// The key of the last map, in the answer area: a sample of each look that
// the map shows, with its name.
void draw_key(int missed) {
  draw_line(7, 160, 121, 200, kBackgroundRed, line_kind::filled_box);
  struct entry {
    look kind;
    const char* words;
    bool shown;
  };
  const entry entries[] = {{look::home, "Your state", true},
                           {look::found, "You found", found_count > 0},
                           {look::missed, "You missed", missed > 0},
                           {look::rest, "Other states", true}};
  int row = kAskRow;
  for (const entry& e : entries) {
    if (!e.shown) continue;
    const int top = 8 * row - 8;
    draw_line(7, top, 119, top + 7, 0, line_kind::filled_box);
    draw_line(8, top, 22, top + 6, kMapBorder, line_kind::box);
    for (int y = top + 1; y < top + 6; ++y)
      for (int x = 9; x < 22; ++x) set_pixel(x, y, look_colour(e.kind, x, y));
    print_at(row, kAreaColumn + 2, e.words);
    ++row;
  }
}

[[noreturn]] void finish() {
  if (map_shown) {
    const int missed = asked_for() - found_count;
    if (missed == 0) {
      draw_key(missed);
      say_in_balloon("You found them all!");
      pause(kTellSeconds);
    } else {
      // The neighbours not named turn striped, so the map shows them all.
      for (std::size_t i = 0; i < neighbours.size(); ++i) {
        if (found[i]) continue;
        fill_state(neighbours[i], look::missed);
        record_answer(title_case(kStateRows[neighbours[i]].name), "", false, neighbours_way());
      }
      draw_key(missed);
      say_in_balloon(missed == 1 ? "You missed the striped one." : "You missed the striped ones.");
      pause(kMissedSeconds);
    }
    clear_speech();
    press_enter_in_balloon(true);
    hand_back_score(found_count, asked_for());
  }
  hand_back_score(far_right, far_asked);
}
void start() { start_activity(first_name, last_name); }

void show_host() {
  host_point_up_left[kImageHeightWord] = 51;
  put_image(kHostX, kHostY, host_point_up_left, put_action::exclusive);
}

// Clears text rows from row on, left of Zun, so his picture stays whole.
void clear_text_rows(int row, int rows) {
  draw_line(0, 8 * row - 8, kHostX - 1, 8 * (row + rows) - 9, 0, line_kind::filled_box);
}

void show_dashes(int row, int column, int length) {
  print_at(row, column, std::string(kAnswerDashes, 0, static_cast<std::size_t>(length)));
  move_cursor(row, column);
}

// Asks until the child names a state; a name that is none gets a kind word.
void ask_home_state() {
  const centred_text title = print_centred("Your Life: My State", 4);
  frame_title(title.column, title.length);
  host_point_left[kImageHeightWord] = 51;
  show_host();
  print_at(7, 2, "Hello, " + first_name + "!", true);
  print_wrapped("Which state do you live in? Type its name or its abbreviation.", kTextWidth, 9, 2,
                true);
  print_wrapped(
      "Then you name its neighbors: the states that share a stretch of border with it. States "
      "that meet only at one point or across water are not neighbors.",
      kWideTextWidth, kNextStepsRow, 2, true);
  print_at(kStopRow, 2, kStopWords);
  for (;;) {
    print_at(kPromptRow, kPromptColumn, kPrompt);
    show_dashes(kPromptRow, kAnswerColumn, kLongestName);
    const std::string typed = read_answer("", kLongestName, finish);
    home = find_union_state(typed);
    if (home >= 0) return;
    beep();
    clear_text_rows(kKindWordRow, kKindWordRows);
    print_wrapped("Hmm, I don't know that state. Please try again!", kTextWidth, kKindWordRow, 2,
                  true);
  }
}

// Alaska and Hawaii: the map shows only the 48 states that touch one
// another, so Zun tells their facts and asks for the capital.
[[noreturn]] void far_state(const union_state& state) {
  clear_below(7);
  show_host();
  const std::string name = title_case(state.name);
  const std::string where = state.abbreviation == std::string("AK")
                                ? " is far up north, past Canada,"
                                : " is a chain of islands far out in the Pacific Ocean,";
  int row = print_wrapped(
      name + where + " so my map of the 48 states that touch one another leaves it out.",
      kTextWidth, 7, 2, true);
  print_at(row + 2, 2, "Capital: " + title_case(state.capital));
  print_at(row + 3, 2, "Abbreviation: " + std::string(state.abbreviation));
  print_at(row + 4, 2, "Joined the Union: " + std::to_string(state.year));
  print_wrapped("No state touches it, so there are no neighbors to find.", kTextWidth, row + 6, 2,
                true);
  wait_space_or_esc(finish);

  // One question, typed as the states quiz asks its capitals.
  clear_below(7);
  show_host();
  const std::string capital = state.capital;
  const int length = static_cast<int>(capital.size());
  print_wrapped("Do you remember? What is the capital of " + name + "?", kTextWidth, 7, 2, true);
  show_answer_field(length);
  show_dashes(kTypeRow, kAreaColumn, length);
  const std::string typed = read_answer("", length, finish);
  const bool right = check_answer(capital, typed, length, far_asked);
  record_answer(name, typed, right, "capital");
  far_right += right;
  draw_balloon();
  clear_balloon();
  if (right) {
    say_in_balloon(praise_word());
  } else {
    say_in_balloon("It is " + title_case(capital) + ".");
  }
  pause(kTellSeconds);
  clear_speech();
  press_enter_in_balloon(true);
  finish();
}

void draw_answer_area() {
  show_answer_field(kLongestName);
  print_at(kAskRow, kAreaColumn, "Neighbor?");
  print_at(kHintRow, kAreaColumn, "Enter: done");
  show_dashes(kTypeRow, kAreaColumn, kLongestName);
}

void show_home(const union_state& state) {
  load_screen_file(kMapFile);
  // The background fill starts here, so it must not start on a border.
  draw_line(0, 0, 4, 4, 0, line_kind::filled_box);
  flood_fill(0, 0, kBackgroundRed, kMapBorder);
  fill_state(state.map_row, look::home);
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
  say_in_balloon("Home sweet home!");
  pause(kTellSeconds);
  say_in_balloon("It has " + std::to_string(asked_for()) +
                 (asked_for() == 1 ? " neighbor." : " neighbors."));
  draw_answer_area();
}

// Enter on nothing typed ends the list; only the characters of state names
// are taken.
std::string read_state_name() {
  static const std::string kNameCharacters =
      " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return read_answer(kNameCharacters, kLongestName, finish, true);
}

// States that touch the home state without sharing a stretch of border.
enum class meeting { at_a_point, across_water };
struct near_miss {
  const char* first;  // abbreviations
  const char* second;
  meeting how;
};
constexpr near_miss kNearMisses[] = {
    {"AZ", "CO", meeting::at_a_point},   {"UT", "NM", meeting::at_a_point},
    {"MI", "IL", meeting::across_water}, {"MI", "MN", meeting::across_water},
    {"NY", "RI", meeting::across_water},
};

// How the two states meet when they touch without being neighbours; false
// when they do not touch at all.
bool meets_without_border(const union_state& a, const union_state& b, meeting& how) {
  for (const near_miss& m : kNearMisses) {
    const bool one_way =
        std::strcmp(a.abbreviation, m.first) == 0 && std::strcmp(b.abbreviation, m.second) == 0;
    const bool other_way =
        std::strcmp(a.abbreviation, m.second) == 0 && std::strcmp(b.abbreviation, m.first) == 0;
    if (one_way || other_way) {
      how = m.how;
      return true;
    }
  }
  return false;
}

// Judges one name typed for a neighbour; true when all are found.
bool judge(const std::string& typed) {
  const int order = find_union_state(typed);
  if (order < 0) {
    say_in_balloon("I don't know that state.");
    return false;
  }
  const union_state state = union_state_at(order);
  const std::string name = shown_state(order);
  if (order == home) {
    say_in_balloon(name + " is your own state!");
    return false;
  }
  meeting how;
  if (meets_without_border(union_state_at(home), state, how)) {
    const std::string both = shown_state(home) + " and " + name;
    say_in_balloon(how == meeting::at_a_point ? both + " meet|only at one point, the Four Corners!"
                                              : both + " meet|only out in the water!");
    return false;
  }
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    if (neighbours[i] != state.map_row) continue;
    if (found[i]) {
      say_in_balloon("You found " + name + " already!");
      return false;
    }
    found[i] = true;
    ++found_count;
    record_answer(name, typed, true, neighbours_way());
    fill_state(state.map_row, look::found);
    show_score(found_count);
    const int left = asked_for() - found_count;
    clear_speech();
    say_centred(22, praise_word());
    if (left > 0) say_centred(23, std::to_string(left) + " to go!");
    return left == 0;
  }
  beep();
  say_in_balloon(name + " is not a neighbor.");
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
