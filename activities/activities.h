// Our own three activities beside the two quizzes, on the quiz run-time and
// Zun's stage: Terms (lexor), Zun's word book; Timeline (chronal), which
// state joined first; Your Life (mybio), my state and its neighbours on the
// map. Each keeps the hand-off of the quizzes: the names from out.dat, two
// numbers to in.dat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

// Entries of the three programs; they take no arguments. Each returns the
// exit code.
int run_lexor(int argc, char** argv);
int run_chronal(int argc, char** argv);
int run_mybio(int argc, char** argv);

// The mark in each program file of ours, by which the driver tells it from
// another program of the same name.
#define ZUN_PROGRAM_MARK(name) "\nzun-geography program " name "\n"

// ---------------------------------------------------------------------------
// Terms

namespace terms {

// A term's picture fills a frame of kPictureWidth by kPictureHeight pixels
// with its top left at (x, y) and never draws outside it. Land is green,
// water black, shores, rock and sand brown, and marks (arrows, borders, the
// lines of the globe) red.
constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 60;
// Where the round shows it: below the three words, left of the balloon.
constexpr int kPictureX = 12;
constexpr int kPictureY = 132;

// The definition stands in the upper screen, double spaced, from this row
// and column, wrapped at this width; it must end by the last row.
constexpr int kDefinitionRow = 4;
constexpr int kDefinitionColumn = 2;
constexpr int kDefinitionWidth = 30;
constexpr int kDefinitionLastRow = 10;
// The longest word: it must fit a balloon line when Zun names it.
constexpr int kWordLimit = 12;
constexpr int kRoundQuestions = 10;
constexpr int kChoices = 3;

struct term_row {
  const char* word;
  const char* definition;
  void (*draw)();  // draws with the frame's top left as the origin (below)
};
// The word book: one row a term, the source of every word, definition and picture.
extern const term_row kTerms[];
extern const int kTermCount;
// Whether term's definition names other's word (in any case, also inside a
// longer word): a question never offers such a word beside it.
bool definition_names(int term, int other);
// A question of a round: its term, the words offered (a, b, c) and which of
// them is right. Drawn from the quiz's random numbers.
struct term_question {
  int term = 0;
  int choices[kChoices] = {};
  int right_choice = 0;
};
// term must be one of the table's.
term_question pick_choices(int term);
// Draws term i's picture, its frame included, with the frame's top left at (x, y).
void draw_term_picture(int i, int x, int y);

}  // namespace terms

// ---------------------------------------------------------------------------
// Timeline and Your Life: the 50 states and the years they joined the Union

constexpr int kUnionStates = 50;
constexpr int kFirstUnionYear = 1787;
constexpr int kLastUnionYear = 1959;

// A state as both activities show it. Name and capital are in capitals with
// single blanks, as in the states quiz's table; map_row is the state's row
// of kStateRows (0-47), or -1 for Alaska and Hawaii, which the map leaves out.
struct union_state {
  const char* name;
  const char* capital;
  const char* abbreviation;
  int year;
  int map_row;
};
// The states in the order they joined, 0 to 49: the first thirteen by the
// day each ratified the Constitution.
union_state union_state_at(int order);
// The order of the state that typed names by its name or abbreviation (case
// and extra blanks ignored), or -1 when it names none.
int find_union_state(const std::string& typed);

// Timeline's line runs across the screen: x of a year's mark.
int timeline_x(int year);
// The line's y; each year's mark is a tick from kTimelineMarkTop down
// through it.
constexpr int kTimelineAxisY = 99;
constexpr int kTimelineMarkTop = kTimelineAxisY - 3;
// The states' labels (the abbreviation over the year, four cells) stand in
// lanes of two text rows above the line, with a blank cell between two. A
// leader joins each label to its mark: straight down from under the label
// through the gaps of the lanes below, then across the band of pixel rows
// between lane 0 and the marks.
constexpr int kTimelineLanes = 5;
constexpr int kTimelineLabelWidth = 4;
constexpr int kTimelineBandTop = kTimelineMarkTop - 8;
struct timeline_lanes {
  bool taken[kTimelineLanes][pc::kGraphicsColumns + 1] = {};    // by a label: [lane][column 1-40]
  bool crossed[kTimelineLanes][pc::kGraphicsColumns + 1] = {};  // by a leader
  // Above the marks: 1 + the mark's x of the leader drawn there, or 0.
  short leader_to[kTimelineMarkTop][320] = {};
};
struct timeline_place {
  int lane;    // 0 next to the line
  int column;  // of the label's first cell, 1 to 37
  int drop_x;  // where its leader leaves it, under one of its cells
};
// The text row of a lane's abbreviation; its year is on the row below.
int timeline_label_row(int lane);
struct timeline_pixel {
  int x;
  int y;
};
// The leader of a label at place for year, from the pixel just under the
// label to the top of the year's mark.
std::vector<timeline_pixel> timeline_leader(const timeline_place& place, int year);
// Takes the free place with the shortest leader that crosses no label and
// keeps a blank pixel from other leaders (but where leaders come down to
// marks side by side); no label stands on a leader. False when no place is
// left.
bool place_timeline_label(timeline_lanes& lanes, int year, timeline_place& place);

// Your Life's neighbour table, which the asset compiler makes from the map's
// boundaries: the rows of kStateRows whose state shares a stretch of border
// with the state on row map_row (a meeting at one point is no border).
std::vector<int> map_neighbours(int map_row);
