// Your Life's neighbour table, made by the asset compiler from the map's
// boundaries: checked against what every atlas shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "statequiz/statequiz.h"

namespace {

// Checks the lists that map_neighbours returns for each map row. Tests name states by
// abbreviation; row_of finds the row by a linear search, and neighbours looks for the second
// state's row in the first one's list. That lookup goes one way only, so the symmetry test is what
// makes a single direction enough for the known borders.
int row_of(const char* abbreviation) {
  for (int row = 0; row < kStateCount; ++row)
    if (std::strcmp(kStateRows[row].abbreviation, abbreviation) == 0) return row;
  // ADD_FAILURE records the failure without returning, which a function with a result needs, as
  // ASSERT macros only work in void ones. Row 0 then merely lets the test run on.
  ADD_FAILURE() << "no state " << abbreviation;
  return 0;
}

bool neighbours(const char* a, const char* b) {
  const std::vector<int> rows = map_neighbours(row_of(a));
  return std::find(rows.begin(), rows.end(), row_of(b)) != rows.end();
}

TEST(NeighbourTable, SymmetricAndEveryStateHasOne) {
  for (int row = 0; row < kStateCount; ++row) {
    SCOPED_TRACE(kStateRows[row].name);
    const std::vector<int> list = map_neighbours(row);
    EXPECT_FALSE(list.empty());
    for (int other : list) {
      // These bounds must hold before other indexes kStateRows below.
      ASSERT_GE(other, 0);
      ASSERT_LT(other, kStateCount);
      EXPECT_NE(other, row);
      const std::vector<int> back = map_neighbours(other);
      // Exactly one catches both a missing return entry and a doubled one: if Maine lists New
      // Hampshire, New Hampshire must list Maine once.
      EXPECT_EQ(std::count(back.begin(), back.end(), row), 1) << kStateRows[other].name;
    }
  }
  EXPECT_TRUE(map_neighbours(-1).empty());
  EXPECT_TRUE(map_neighbours(kStateCount).empty());
}

TEST(NeighbourTable, MaineHasOnlyNewHampshire) {
  const std::vector<int> maine = map_neighbours(row_of("ME"));
  // Stops here on an empty list, before maine[0] is read.
  ASSERT_EQ(maine.size(), 1u);
  EXPECT_STREQ(kStateRows[maine[0]].abbreviation, "NH");
}

TEST(NeighbourTable, KnownBordersAndNoneThatOnlyMeetAtAPointOrAcrossWater) {
  const struct {
    const char* a;
    const char* b;
    bool share;
  } cases[] = {
      {"AZ", "CO", false},                       // the Four Corners
      {"UT", "NM", false}, {"MI", "MN", false},  // only across Lake Superior
      {"WA", "CA", false}, {"ME", "VT", false}, {"FL", "MS", false}, {"WI", "MI", true},
      {"NY", "PA", true},  {"TX", "OK", true},  {"NH", "VT", true},  {"TN", "MO", true},
      {"DE", "NJ", true},  {"RI", "CT", true},  {"MD", "WV", true},  {"ND", "MN", true},
      {"AZ", "UT", true},  {"CO", "NM", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(neighbours(c.a, c.b), c.share) << c.a << "-" << c.b;
  }
  // The states with the most neighbours.
  EXPECT_EQ(map_neighbours(row_of("TN")).size(), 8u);
  EXPECT_EQ(map_neighbours(row_of("MO")).size(), 8u);
}

}  // namespace
