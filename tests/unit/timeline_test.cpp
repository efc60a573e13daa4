// The states in the order they joined, the lookup of a typed state, and
// where Timeline puts its labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "statequiz/statequiz.h"

namespace {

// Checks the table of states in joining order, the lookup that turns typed text into a position in
// that table, and the geometry of the timeline drawn from the years. Positions run from 0 to
// kUnionStates - 1, and union_state_at turns one into a record holding the year. The label tests
// turn positions into years and hand them, a round at a time, to expect_legible, which places the
// labels in the given order and then inspects their leaders. Random rounds share one seeded
// generator, so a failing round comes back on the next run.
TEST(UnionTable, FiftyStatesInTheOrderTheyJoined) {
  std::set<std::string> names, abbreviations;
  std::set<int> map_rows;
  int previous_year = kFirstUnionYear;
  for (int order = 0; order < kUnionStates; ++order) {
    const union_state state = union_state_at(order);
    SCOPED_TRACE(state.abbreviation);
    // Equal years pass, since several states joined in the same year: Delaware and New Jersey both
    // have 1787.
    EXPECT_GE(state.year, previous_year);
    EXPECT_LE(state.year, kLastUnionYear);
    previous_year = state.year;
    EXPECT_FALSE(std::string(state.name).empty());
    EXPECT_FALSE(std::string(state.capital).empty());
    EXPECT_EQ(std::string(state.abbreviation).size(), 2u);
    names.insert(state.name);
    abbreviations.insert(state.abbreviation);
    // A negative map_row marks a state the map doesn't draw, so it must be tested before it
    // indexes kStateRows.
    if (state.map_row >= 0) {
      map_rows.insert(state.map_row);
      EXPECT_STREQ(state.name, kStateRows[state.map_row].name);
    }
  }
  // Sets drop repeats, so a size of 50 after 50 inserts proves that no name occurs twice.
  EXPECT_EQ(names.size(), 50u);
  EXPECT_EQ(abbreviations.size(), 50u);
  EXPECT_EQ(map_rows.size(), 48u);  // every state of the map, once
  EXPECT_EQ(union_state_at(0).year, 1787);
  EXPECT_EQ(union_state_at(49).year, 1959);
}

TEST(UnionTable, KnownYearsAndTheTwoTheMapLeavesOut) {
  const struct {
    const char* typed;
    int year;
    const char* capital;
    bool on_map;
  } cases[] = {
      {"DE", 1787, "DOVER", true},         {"NJ", 1787, "TRENTON", true},
      {"GA", 1788, "ATLANTA", true},       {"NY", 1788, "ALBANY", true},
      {"NC", 1789, "RALEIGH", true},       {"RI", 1790, "PROVIDENCE", true},
      {"ME", 1820, "AUGUSTA", true},       {"WV", 1863, "CHARLESTON", true},
      {"AZ", 1912, "PHOENIX", true},       {"ALASKA", 1959, "JUNEAU", false},
      {"hawaii", 1959, "HONOLULU", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const int order = find_union_state(c.typed);
    // find_union_state gives -1 for no match. The ASSERT leaves the whole test there, so the cases
    // after a failing one aren't tried.
    ASSERT_GE(order, 0);
    const union_state state = union_state_at(order);
    EXPECT_EQ(state.year, c.year);
    EXPECT_STREQ(state.capital, c.capital);
    EXPECT_EQ(state.map_row >= 0, c.on_map);
  }
  // The first thirteen are the thirteen original states.
  EXPECT_STREQ(union_state_at(12).abbreviation, "RI");
  EXPECT_STREQ(union_state_at(13).abbreviation, "VT");
}

// A run of blanks counts as one and blanks at the ends don't count, but the blank between two
// words is required: "  New   york " finds NY while "newyork" finds nothing. A mere beginning such
// as "new" doesn't match either.
TEST(UnionTable, TypedStatesIgnoreCaseAndExtraBlanks) {
  const struct {
    const char* typed;
    const char* abbreviation;  // "" when it names no state
  } cases[] = {
      {"maine", "ME"}, {"  New   york ", "NY"},
      {"nh", "NH"},    {"North Carolina", "NC"},
      {"Ak", "AK"},    {"newyork", ""},
      {"new", ""},     {"", ""},
      {"   ", ""},     {"xx", ""},
      {"maine1", ""},  {"washington dc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const int order = find_union_state(c.typed);
    if (*c.abbreviation == '\0') {
      EXPECT_EQ(order, -1);
    } else {
      ASSERT_GE(order, 0);
      EXPECT_STREQ(union_state_at(order).abbreviation, c.abbreviation);
    }
  }
  // EXPECT_STREQ tells a null pointer from "", so a position just outside either end must give a
  // record whose name is a real empty string.
  EXPECT_STREQ(union_state_at(-1).name, "");
  EXPECT_STREQ(union_state_at(kUnionStates).name, "");
}

TEST(TimelineLine, RunsAcrossTheScreenInOrder) {
  EXPECT_EQ(timeline_x(kFirstUnionYear), 16);
  EXPECT_EQ(timeline_x(kLastUnionYear), 303);
  // Neighbouring years may share a pixel but never run backwards. The 172 years cover 287 pixels,
  // about 1.67 pixels a year.
  for (int year = kFirstUnionYear; year < kLastUnionYear; ++year)
    EXPECT_LE(timeline_x(year), timeline_x(year + 1)) << year;
  // Years outside the range are held at the nearer end of the line.
  EXPECT_EQ(timeline_x(1700), timeline_x(kFirstUnionYear));
  EXPECT_EQ(timeline_x(2000), timeline_x(kLastUnionYear));
}

// Every label of a round gets a place that keeps a blank cell to every other
// label of its lane, and a leader that starts at the label, ends on the top
// of its mark and passes through no other label.
void expect_legible(const std::vector<int>& years) {
  // The lanes carry what is already placed from one call to the next, so each round needs a fresh
  // object.
  timeline_lanes lanes;
  std::vector<timeline_place> places;
  for (int year : years) {
    timeline_place place{};
    // A failed ASSERT returns only from this helper; the calling test goes on with its next round.
    ASSERT_TRUE(place_timeline_label(lanes, year, place)) << year;
    EXPECT_GE(place.lane, 0);
    EXPECT_LT(place.lane, kTimelineLanes);
    EXPECT_GE(place.column, 1);
    // Columns count from 1, so a label's last cell is column + width - 1.
    EXPECT_LE(place.column + kTimelineLabelWidth - 1, pc::kGraphicsColumns);
    for (const timeline_place& other : places) {
      if (other.lane != place.lane) continue;
      // Distance is measured between first columns. If labels were 4 cells wide, columns 1 and 6
      // would pass, with cell 5 blank, and columns 1 and 5 would not.
      EXPECT_GE(std::abs(other.column - place.column), kTimelineLabelWidth + 1)
          << year << " in lane " << place.lane;
    }
    places.push_back(place);
  }
  // Turns cells counted from 1 into pixels counted from 0: column 1 starts at x = 0. A label is
  // two cells, 16 pixels, high, and its right and bottom limits are exclusive.
  auto in_label = [](const timeline_place& at, int x, int y) {
    const int top = 8 * timeline_label_row(at.lane) - 8;
    return y >= top && y < top + 16 && x >= 8 * at.column - 8 &&
           x < 8 * (at.column + kTimelineLabelWidth) - 8;
  };
  // Leaders wait until every label is placed, because a later label could land on an earlier
  // leader.
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(std::to_string(years[i]) + " label " + std::to_string(i));
    const std::vector<timeline_pixel> leader = timeline_leader(places[i], years[i]);
    ASSERT_FALSE(leader.empty());
    const timeline_pixel first = leader.front(), last = leader.back();
    // The first pixel may lie inside the label or directly beneath it: with a top of 8 the label
    // covers y 8 to 23, and a leader starting at y 24 passes through the y - 1 test.
    EXPECT_TRUE(in_label(places[i], first.x, first.y) || in_label(places[i], first.x, first.y - 1));
    EXPECT_EQ(last.x, timeline_x(years[i]));
    EXPECT_EQ(last.y, kTimelineMarkTop);
    for (size_t j = 0; j < places.size(); ++j) {
      if (j == i) continue;
      for (const timeline_pixel& p : leader)
        ASSERT_FALSE(in_label(places[j], p.x, p.y)) << "through label " << j;
    }
  }
}

std::vector<int> years_of(const std::vector<int>& orders) {
  std::vector<int> years;
  for (int order : orders) years.push_back(union_state_at(order).year);
  return years;
}

TEST(TimelineLabels, EveryRoundFitsLegibly) {
  // Rounds drawn by a fixed generator, and the most crowded rounds there are:
  // the twenty states that joined first and the twenty that joined last, in
  // orders from the same generator.
  unsigned seed = 12345;
  // The seed is captured by reference, so every draw depends on all draws before it, and an added
  // call changes every later round. The high bits are used because the low bits of such a
  // generator repeat quickly. The first step gives 3554416254, whose upper half is 54236, so
  // next(50) returns 36.
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % below);
  };
  for (int round = 0; round < 500; ++round) {
    std::vector<int> orders;
    // Repeated draws are thrown away until 20 different states are held.
    while (orders.size() < 20) {
      const int order = next(kUnionStates);
      bool seen = false;
      for (int o : orders) seen = seen || o == order;
      if (!seen) orders.push_back(order);
    }
    expect_legible(years_of(orders));
  }
  // Starts at 0 and 30, giving positions 0 to 19 and 30 to 49.
  for (int first : {0, kUnionStates - 20}) {
    for (int round = 0; round < 50; ++round) {
      std::vector<int> orders;
      for (int i = 0; i < 20; ++i) orders.push_back(first + i);
      // A Fisher-Yates shuffle: position i swaps with one from 0 to i. The order matters because
      // labels are placed one after another.
      for (int i = 19; i > 0; --i) std::swap(orders[i], orders[next(i + 1)]);
      expect_legible(years_of(orders));
    }
  }
}

TEST(TimelineLabels, ALabelStandsOverItsMarkWhenThereIsRoom) {
  timeline_lanes lanes;
  timeline_place place{};
  ASSERT_TRUE(place_timeline_label(lanes, 1845, place));
  EXPECT_EQ(place.lane, 0);
  EXPECT_EQ(place.drop_x, timeline_x(1845));  // its leader goes straight down
  // Together these two checks put the mark's x within the label's width, left edge included and
  // right edge excluded.
  EXPECT_LE(8 * place.column - 8, timeline_x(1845));
  EXPECT_GT(8 * (place.column + kTimelineLabelWidth) - 8, timeline_x(1845));
}

}  // namespace
