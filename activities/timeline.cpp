// chronal, Timeline: which of two states joined the Union first? Ten pairs;
// each answer puts both states on a timeline from 1787 to 1959, so the line
// fills up as the round goes on. in.dat: right answers, pairs answered.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "activities/activities.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"

namespace {

// The column from which a text of so many cells stands centred on x, as near
// as the cells allow, kept on the screen.
int column_centred_on(int x, int cells) {
  return std::clamp((x - 4 * cells + 4) / 8 + 1, 1, pc::kGraphicsColumns - cells + 1);
}

}  // namespace

namespace timeline {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

namespace {

constexpr int kPairs = 10;
constexpr int kPicked = 2 * kPairs;

// Where things stand on the screen, in text rows and pixels.
constexpr int kQuestionRow = 1;
constexpr int kAxisY = kTimelineAxisY;
constexpr int kScaleRow = 14;
constexpr int kChoiceRows[2] = {16, 18};
constexpr int kChoiceColumn = 2;
constexpr int kYearColumn = 21;
constexpr int kPromptRow = 21;
// The question area, cleared between pairs: rows 16-19 left of the score box.
constexpr int kClearX2 = 263;
constexpr int kClearY1 = 120;
constexpr int kClearY2 = 151;
// Under it, left of the balloon, the prompt and the right answer's sentence
// (a state's name does not always fit a balloon line): rows 21-23.
constexpr int kAnswerWidth = 17;
constexpr int kAnswerX2 = 8 * (kChoiceColumn + kAnswerWidth - 1) - 1;
constexpr int kAnswerY1 = 8 * kPromptRow - 8;
constexpr int kAnswerY2 = kAnswerY1 + 3 * 8 - 1;

// Marks and their leaders are one colour: the settled ones green, the newest
// pair's red.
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
  int year;
};
placed_label newest[2];
int newest_count = 0;
// "Press a or b." stands under the pair until a wrong answer's sentence
// takes its place.
bool prompt_shown = false;

void reset_round() {
  first_name.clear();
  last_name.clear();
  for (int& order : picked) order = -1;
  right = 0;
  asked = 0;
  lanes = timeline_lanes{};
  newest_count = 0;
  prompt_shown = false;
}

int lane_top_row(int lane) { return timeline_label_row(lane); }

// The label's cells as text: the abbreviation over the year.
void invert_label(const timeline_place& place) {
  invert_text(lane_top_row(place.lane), place.column + 1, 2);
  invert_text(lane_top_row(place.lane) + 1, place.column, kTimelineLabelWidth);
}

// Printed text is colour 3; a settled label's year is tinted so that each
// label reads as its abbreviation over its year, lane apart from lane. The
// newest pair's years stay colour 3, which inverted is dark on brown.
void tint_text(int row, int column, int length, int colour) {
  const int x0 = 8 * column - 8, y0 = 8 * row - 8;
  for (int y = y0; y < y0 + 8; ++y) {
    for (int x = x0; x < x0 + 8 * length; ++x) {
      if (point(x, y) == 3) set_pixel(x, y, colour);
    }
  }
}

void draw_mark(int x, int colour) { draw_line(x, kTimelineMarkTop, x, kAxisY + 3, colour); }

void draw_leader(const timeline_place& place, int year, int colour) {
  for (const timeline_pixel& p : timeline_leader(place, year)) set_pixel(p.x, p.y, colour);
  draw_mark(timeline_x(year), colour);
}

[[noreturn]] void finish_round() {
  if (asked > 0) {
    // Once the round is over only the balloon's prompt holds.
    if (prompt_shown) draw_line(0, kAnswerY1, kAnswerX2, kAnswerY2, 0, line_kind::filled_box);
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
  int row = print_wrapped("States joined the United States one by one from " +
                              std::to_string(kFirstUnionYear) + " to " +
                              std::to_string(kLastUnionYear) + ", and some in the same year.",
                          28, 9, 2, true);
  row = print_wrapped("I will show you two states. Press a or b for the one that joined first.", 28,
                      row + 2, 2, true);
  row = print_wrapped("Both go on the timeline. We will do " + std::to_string(kPairs) + " pairs.",
                      28, row + 2, 2, true);
  print_wrapped("Press <ESC> to stop.", 28, row + 2, 2, true);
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
    const timeline_place& place = newest[i].place;
    invert_label(place);
    tint_text(lane_top_row(place.lane) + 1, place.column, kTimelineLabelWidth, kYearColour);
    draw_leader(place, newest[i].year, kMarkColour);
  }
  newest_count = 0;
}

void put_on_line(const union_state& state) {
  draw_mark(timeline_x(state.year), kNewMarkColour);
  timeline_place place{};
  // Five lanes always hold a round's twenty labels; a label without a place
  // would still leave its mark.
  if (!place_timeline_label(lanes, state.year, place)) return;
  print_at(lane_top_row(place.lane), place.column + 1, state.abbreviation);
  print_at(lane_top_row(place.lane) + 1, place.column, std::to_string(state.year));
  invert_label(place);
  draw_leader(place, state.year, kNewMarkColour);
  newest[newest_count++] = {place, state.year};
}

char wait_for_letter() {
  const pc::ExpectingKeys expecting(pc::WaitKind::choice, "ab", "esc");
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
  draw_line(0, kAnswerY1, kAnswerX2, kAnswerY2, 0, line_kind::filled_box);
  for (int i = 0; i < 2; ++i) {
    print_at(kChoiceRows[i], kChoiceColumn,
             std::string(1, static_cast<char>('a' + i)) + "  " + title_case(states[i].name));
  }
  print_at(kPromptRow, kChoiceColumn, "Press a or b.");
  prompt_shown = true;
  clear_balloon();
  say_centred(22, "Which one");
  say_centred(23, "was first?");

  const char letter = wait_for_letter();
  const int chosen = letter - 'a';
  const bool tie = states[0].year == states[1].year;
  const int first = states[0].year < states[1].year ? 0 : 1;
  ++asked;
  record_answer(title_case(states[0].name) + " or " + title_case(states[1].name),
                title_case(states[chosen].name), tie || chosen == first);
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
    say_centred(22, "Not quite,");
    say_centred(23, first_name + ".");
    draw_line(0, kAnswerY1, kAnswerX2, kAnswerY2, 0, line_kind::filled_box);
    prompt_shown = false;
    print_wrapped(title_case(states[first].name) + " was first, in " +
                      std::to_string(states[first].year) + ".",
                  kAnswerWidth, kPromptRow, kChoiceColumn, true);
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

int timeline_label_row(int lane) {
  // Lane 0's year row ends a text row above the marks, so that its leaders
  // have room to reach marks that do not stand under them.
  constexpr int kLaneZeroRow = 10;
  return kLaneZeroRow - 2 * lane;
}

namespace {

// Labels stand in eight slots a lane, at the same columns in every lane, so
// that the blank columns between them run from the top lane down to the band:
// a leader comes down one of them, hooked to its label along the label's
// bottom pixel row, which the font leaves blank.
constexpr int kSlots = 8;
constexpr int kSlotWidth = kTimelineLabelWidth + 1;
constexpr int kLabelWidthPixels = 8 * kTimelineLabelWidth;
int slot_column(int slot) { return 2 + kSlotWidth * slot; }
int column_left(int column) { return 8 * column - 8; }

}  // namespace

std::vector<timeline_pixel> timeline_leader(const timeline_place& place, int year) {
  std::vector<timeline_pixel> pixels;
  const int left = column_left(place.column), right = left + kLabelWidthPixels - 1;
  const int under = 8 * (timeline_label_row(place.lane) + 1);
  if (place.drop_x < left || place.drop_x > right) {
    const int from = place.drop_x < left ? left : right;
    const int step = place.drop_x < from ? -1 : 1;
    for (int x = from; x != place.drop_x; x += step) pixels.push_back({x, under - 1});
    pixels.push_back({place.drop_x, under - 1});
  }
  for (int y = under; y < kTimelineBandTop; ++y) pixels.push_back({place.drop_x, y});
  const int dx = timeline_x(year) - place.drop_x, dy = kTimelineMarkTop - kTimelineBandTop;
  const int steps = std::max(std::abs(dx), dy);
  for (int i = 0; i <= steps; ++i) {
    pixels.push_back(
        {place.drop_x + static_cast<int>(std::lround(static_cast<double>(dx) * i / steps)),
         kTimelineBandTop + static_cast<int>(std::lround(static_cast<double>(dy) * i / steps))});
  }
  return pixels;
}

bool place_timeline_label(timeline_lanes& lanes, int year, timeline_place& place) {
  const int mark_x = timeline_x(year);
  auto lane_of = [](int y) {
    for (int lane = 0; lane < kTimelineLanes; ++lane) {
      const int top = 8 * timeline_label_row(lane) - 8;
      if (y >= top && y < top + 16) return lane;
    }
    return -1;
  };
  auto label_fits = [&](int lane, int column) {
    for (int c = column; c < column + kTimelineLabelWidth; ++c) {
      if (lanes.taken[lane][c] || lanes.crossed[lane][c]) return false;
    }
    return true;
  };
  // Through no label but its own, and a blank pixel from other leaders
  // above the band, where leaders gather to their marks; leaders to marks
  // side by side (years a year or two apart) may run as one.
  constexpr int kSideBySide = 3;
  auto leader_fits = [&](const timeline_place& at) {
    for (const timeline_pixel& p : timeline_leader(at, year)) {
      const int l = lane_of(p.y);
      if (l >= 0 && lanes.taken[l][p.x / 8 + 1]) return false;
      if (p.y >= kTimelineBandTop) continue;
      for (int y = std::max(0, p.y - 1); y <= p.y + 1; ++y) {
        for (int x = std::max(0, p.x - 1); x <= std::min(319, p.x + 1); ++x) {
          const int other = lanes.leader_to[y][x] - 1;
          if (other >= 0 && std::abs(other - mark_x) > kSideBySide) return false;
        }
      }
    }
    return true;
  };
  struct candidate {
    int cost;
    timeline_place place;
  };
  std::vector<candidate> candidates;
  for (int lane = 0; lane < kTimelineLanes; ++lane) {
    for (int slot = 0; slot < kSlots; ++slot) {
      const int column = slot_column(slot);
      if (!label_fits(lane, column)) continue;
      // Under the label, or in the blank column on either side of it.
      const int left = column_left(column);
      for (int x = std::max(0, left - 8); x < std::min(320, left + kLabelWidthPixels + 8); ++x) {
        const int hook = x < left ? left - x : std::max(0, x - (left + kLabelWidthPixels - 1));
        candidates.push_back({hook + 3 * std::abs(x - mark_x), {lane, column, x}});
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const candidate& a, const candidate& b) { return a.cost < b.cost; });
  for (const candidate& c : candidates) {
    if (!leader_fits(c.place)) continue;
    place = c.place;
    for (int col = place.column; col < place.column + kTimelineLabelWidth; ++col)
      lanes.taken[place.lane][col] = true;
    for (const timeline_pixel& p : timeline_leader(place, year)) {
      const int l = lane_of(p.y);
      if (l >= 0) lanes.crossed[l][p.x / 8 + 1] = true;
      if (p.y < kTimelineMarkTop) lanes.leader_to[p.y][p.x] = static_cast<short>(mark_x + 1);
    }
    return true;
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
