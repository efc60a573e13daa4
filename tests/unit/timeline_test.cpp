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

TEST(UnionTable, FiftyStatesInTheOrderTheyJoined) {
  std::set<std::string> names, abbreviations;
  std::set<int> map_rows;
  int previous_year = kFirstUnionYear;
  for (int order = 0; order < kUnionStates; ++order) {
    const union_state state = union_state_at(order);
    SCOPED_TRACE(state.abbreviation);
    EXPECT_GE(state.year, previous_year);
    EXPECT_LE(state.year, kLastUnionYear);
    previous_year = state.year;
    EXPECT_FALSE(std::string(state.name).empty());
    EXPECT_FALSE(std::string(state.capital).empty());
    EXPECT_EQ(std::string(state.abbreviation).size(), 2u);
    names.insert(state.name);
    abbreviations.insert(state.abbreviation);
    if (state.map_row >= 0) {
      map_rows.insert(state.map_row);
      EXPECT_STREQ(state.name, kStateRows[state.map_row].name);
      EXPECT_EQ(union_order_of_map_row(state.map_row), order);
    }
  }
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
  EXPECT_STREQ(union_state_at(-1).name, "");
  EXPECT_STREQ(union_state_at(kUnionStates).name, "");
}

TEST(TimelineLine, RunsAcrossTheScreenInOrder) {
  EXPECT_EQ(timeline_x(kFirstUnionYear), 16);
  EXPECT_EQ(timeline_x(kLastUnionYear), 303);
  for (int year = kFirstUnionYear; year < kLastUnionYear; ++year)
    EXPECT_LE(timeline_x(year), timeline_x(year + 1)) << year;
  EXPECT_EQ(timeline_x(1700), timeline_x(kFirstUnionYear));
  EXPECT_EQ(timeline_x(2000), timeline_x(kLastUnionYear));
}

// Every label of a round gets a place on the screen that keeps a blank cell
// to every other label of its lane.
void expect_legible(const std::vector<int>& years) {
  timeline_lanes lanes;
  std::vector<timeline_place> places;
  for (int year : years) {
    timeline_place place{};
    ASSERT_TRUE(place_timeline_label(lanes, year, place)) << year;
    EXPECT_GE(place.lane, 0);
    EXPECT_LT(place.lane, kTimelineLanes);
    EXPECT_GE(place.column, 1);
    EXPECT_LE(place.column + kTimelineLabelWidth - 1, kTextColumns);
    for (const timeline_place& other : places) {
      if (other.lane != place.lane) continue;
      EXPECT_GE(std::abs(other.column - place.column), kTimelineLabelWidth + 1)
          << year << " in lane " << place.lane;
    }
    places.push_back(place);
  }
}

TEST(TimelineLabels, EveryRoundFitsLegibly) {
  // Rounds drawn by a fixed generator, and the crowded cases: twenty labels
  // of one year, at either end and in the middle.
  unsigned seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::vector<int> orders;
    while (orders.size() < 20) {
      seed = seed * 1103515245u + 12345u;
      const int order = static_cast<int>((seed >> 16) % kUnionStates);
      bool seen = false;
      for (int o : orders) seen = seen || o == order;
      if (!seen) orders.push_back(order);
    }
    std::vector<int> years;
    for (int order : orders) years.push_back(union_state_at(order).year);
    expect_legible(years);
  }
  expect_legible(std::vector<int>(20, kFirstUnionYear));
  expect_legible(std::vector<int>(20, kLastUnionYear));
  expect_legible(std::vector<int>(20, 1870));
}

TEST(TimelineLabels, ALabelStandsOverItsYearWhenThereIsRoom) {
  timeline_lanes lanes;
  timeline_place place{};
  ASSERT_TRUE(place_timeline_label(lanes, 1850, place));
  EXPECT_EQ(place.lane, 0);
  // Its four cells are centred on the mark within half a cell.
  const int centre = 8 * place.column - 8 + 16;
  EXPECT_LE(std::abs(centre - timeline_x(1850)), 4);
  // The next one of the same year stacks above it.
  timeline_place next{};
  ASSERT_TRUE(place_timeline_label(lanes, 1850, next));
  EXPECT_EQ(next.lane, 1);
  EXPECT_EQ(next.column, place.column);
}

}  // namespace
