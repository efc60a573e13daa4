// chronal, Timeline: which of two states joined the Union first? Ten pairs;
// each answer puts both states on a time line from 1787 to 1959, so the line
// fills up as the round goes on. in.dat: right answers, pairs answered.
#include <algorithm>
#include <array>
#include <string>

#include "activities/activities.h"
#include "quizkit/quizkit.h"

namespace {

// The column from which a text of so many cells stands centred on x, as near
// as the cells allow, kept on the screen.
int column_centred_on(int x, int cells) {
  return std::clamp((x - 4 * cells + 4) / 8 + 1, 1, kTextColumns - cells + 1);
}

}  // namespace

namespace timeline {

namespace {

constexpr int kPairs = 10;
constexpr int kPicked = 2 * kPairs;

// Where things stand on the screen, in text rows and pixels.
constexpr int kQuestionRow = 1;
constexpr int kLaneBottomRow = 12;  // lane 0's year row; its abbreviation is above
constexpr int kAxisY = 99;
constexpr int kScaleRow = 14;
constexpr int kChoiceRows[2] = {16, 18};
constexpr int kChoiceColumn = 2;
constexpr int kYearColumn = 21;
constexpr int kPromptRow = 21;
// The question area, cleared between pairs: rows 16-19 left of the score box.
constexpr int kClearX2 = 263;
constexpr int kClearY1 = 120;
constexpr int kClearY2 = 151;

constexpr int kMarkColour = 1;
constexpr int kNewMarkColour = 2;
constexpr int kLineColour = 3;
constexpr int kYearColour = 1;

constexpr int kScaleYears[] = {kFirstUnionYear, 1850, 1900, kLastUnionYear};

constexpr double kVerdictSeconds = 2;
constexpr double kResultSeconds = 2;

std::string first_name;
std::string last_name;
int picked[kPicked];  // orders of the states, two a pair
int right = 0;
int asked = 0;
timeline_lanes lanes;
// The last pair put on the line: shown dark on the line's colour until the
// next pair comes.
struct placed_label {
  timeline_place place;
  int x;
};
placed_label newest[2];
int newest_count = 0;

void reset_round() {
  first_name.clear();
  last_name.clear();
  for (int& order : picked) order = -1;
  right = 0;
  asked = 0;
  lanes = timeline_lanes{};
  newest_count = 0;
}

// A balloon line centred on its column, as Zun's other messages are.

int lane_top_row(int lane) { return kLaneBottomRow - 1 - 2 * lane; }

// The label's cells as text: the abbreviation over the year.
void invert_label(const timeline_place& place) {
  invert_text(lane_top_row(place.lane), place.column + 1, 2);
  invert_text(lane_top_row(place.lane) + 1, place.column, kTimelineLabelWidth);
}

// Printed text is colour 3; a label's year is tinted so that each label
// reads as its abbreviation over its year, lane apart from lane.
void tint_text(int row, int column, int length, int colour) {
  const int x0 = 8 * column - 8, y0 = 8 * row - 8;
  for (int y = y0; y < y0 + 8; ++y) {
    for (int x = x0; x < x0 + 8 * length; ++x) {
      if (point(x, y) == 3) set_pixel(x, y, colour);
    }
  }
}

void draw_mark(int x, int colour) { draw_line(x, kAxisY - 3, x, kAxisY + 3, colour); }

[[noreturn]] void finish_round() {
  if (asked > 0) {
    clear_balloon();
    say_centred(22, "You got");
    say_centred(23, std::to_string(right) + " of " + std::to_string(asked) + "!");
    pause(kResultSeconds);
    // What the round left on the screen stays until the child has looked.
    press_enter_in_balloon(true);
  }
  hand_back_score(right, asked);
}

void start() { start_activity(first_name, last_name); }

// Twenty different states, so no label stands on the line twice.
void pick_states() {
  bool used[kUnionStates] = {};
  for (int& order : picked) {
    int r = 0;
    do {
      r = static_cast<int>(random_fraction() * kUnionStates);
    } while (used[r]);
    used[r] = true;
    order = r;
  }
}

void title_screen() {
  const centred_text title = print_centred("Timeline: Which Came First?", 4);
  frame_title(title.column, title.length);
  host_point_left[kImageHeightWord] = 51;
  host_point_up_left[kImageHeightWord] = 51;
  put_image(240, 65, host_point_up_left, put_action::exclusive);
  print_at(7, 2, "Hello, " + first_name + "!", true);
  int row = print_wrapped("Each state joined the United States in its own year.", 28, 9, 2, true);
  row = print_wrapped("I will show you two states. Press a or b for the one that joined first.", 28,
                      row + 2, 2, true);
  row = print_wrapped("Both go on the time line. There are 10 pairs; <ESC> stops.", 28, row + 2, 2,
                      true);
  wait_space_or_esc(finish_round);
}

void draw_line_and_scale() {
  draw_line(timeline_x(kFirstUnionYear), kAxisY, timeline_x(kLastUnionYear), kAxisY, kLineColour);
  for (int year : kScaleYears) {
    const int x = timeline_x(year);
    draw_line(x, kAxisY, x, kAxisY + 3, kLineColour);
    const std::string text = std::to_string(year);
    print_at(kScaleRow, column_centred_on(x, static_cast<int>(text.size())), text);
  }
}

void draw_stage() {
  clear_screen();
  print_centred("Which joined the United States first?", kQuestionRow);
  draw_line_and_scale();
  draw_score_box(right);
  draw_balloon();
  clear_balloon();
}

// The pair answered before goes back to plain labels and green marks.
void settle_newest() {
  for (int i = 0; i < newest_count; ++i) {
    invert_label(newest[i].place);
    draw_mark(newest[i].x, kMarkColour);
  }
  newest_count = 0;
}

void put_on_line(const union_state& state) {
  const int x = timeline_x(state.year);
  draw_mark(x, kNewMarkColour);
  timeline_place place{};
  // Five lanes always hold a round's twenty labels; a label without a place
  // would still leave its mark.
  if (!place_timeline_label(lanes, state.year, place)) return;
  print_at(lane_top_row(place.lane), place.column + 1, state.abbreviation);
  print_at(lane_top_row(place.lane) + 1, place.column, std::to_string(state.year));
  tint_text(lane_top_row(place.lane) + 1, place.column, kTimelineLabelWidth, kYearColour);
  invert_label(place);
  newest[newest_count++] = {place, x};
}

char wait_for_letter() {
  for (;;) {
    const std::string key = wait_key();
    if (key == "\x1b") finish_round();
    if (key == "a" || key == "A") return 'a';
    if (key == "b" || key == "B") return 'b';
  }
}

void ask_pair(int pair) {
  const union_state states[2] = {union_state_at(picked[2 * pair]),
                                 union_state_at(picked[2 * pair + 1])};
  draw_line(0, kClearY1, kClearX2, kClearY2, 0, line_kind::filled_box);
  for (int i = 0; i < 2; ++i) {
    print_at(kChoiceRows[i], kChoiceColumn,
             std::string(1, static_cast<char>('a' + i)) + "  " + title_case(states[i].name));
  }
  print_at(kPromptRow, kChoiceColumn, "Press a or b.");
  clear_balloon();
  say_centred(22, "Which one");
  say_centred(23, "was first?");

  const char letter = wait_for_letter();
  const int chosen = letter - 'a';
  const bool tie = states[0].year == states[1].year;
  const int first = states[0].year < states[1].year ? 0 : 1;
  ++asked;
  clear_balloon();
  if (tie || chosen == first) {
    ++right;
    show_score(right);
    if (tie) {
      say_centred(22, "Both joined");
      say_centred(23, "in " + std::to_string(states[0].year) + "!");
    } else {
      const std::string word = praise_word();
      say_centred(22, word);
      say_centred(23, first_name);
    }
  } else {
    beep();
    say_centred(22, std::string(1, static_cast<char>('a' + first)) + " was first,");
    say_centred(23, "in " + std::to_string(states[first].year) + ".");
  }
  for (int i = 0; i < 2; ++i) print_at(kChoiceRows[i], kYearColumn, std::to_string(states[i].year));
  settle_newest();
  for (const union_state& state : states) put_on_line(state);
  pause(kVerdictSeconds);
}

}  // namespace

}  // namespace timeline

int timeline_x(int year) {
  constexpr int kLeft = 16, kRight = 303;
  const int span = kLastUnionYear - kFirstUnionYear;
  const int from_start = std::clamp(year, kFirstUnionYear, kLastUnionYear) - kFirstUnionYear;
  return kLeft + (2 * from_start * (kRight - kLeft) + span) / (2 * span);
}

bool place_timeline_label(timeline_lanes& lanes, int year, timeline_place& place) {
  constexpr int kLastColumn = kTextColumns - kTimelineLabelWidth + 1;
  const int wanted = column_centred_on(timeline_x(year), kTimelineLabelWidth);
  auto free_at = [&](int lane, int column) {
    if (column < 1 || column > kLastColumn) return false;
    // Its own cells and a blank cell on both sides.
    for (int c = std::max(1, column - 1); c <= std::min(kTextColumns, column + kTimelineLabelWidth);
         ++c) {
      if (lanes.taken[lane][c]) return false;
    }
    return true;
  };
  for (int distance = 0; distance < kTextColumns; ++distance) {
    for (int lane = 0; lane < kTimelineLanes; ++lane) {
      for (int column : {wanted - distance, wanted + distance}) {
        if (!free_at(lane, column)) continue;
        for (int c = column; c < column + kTimelineLabelWidth; ++c) lanes.taken[lane][c] = true;
        place = {lane, column};
        return true;
      }
    }
  }
  return false;
}

int run_chronal(int, char**) {
  using namespace timeline;
  reset_runtime();
  reset_round();
  start();
  pick_states();
  load_host_pictures();
  title_screen();
  draw_stage();
  for (int pair = 0; pair < kPairs; ++pair) ask_pair(pair);
  finish_round();
}
