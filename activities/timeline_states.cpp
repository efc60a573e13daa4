// The 50 states in the order they joined the Union. The 48 on the map take
// their names and capitals from the states quiz's table; only Alaska and
// Hawaii carry their own.
#include <cctype>
#include <cstring>

#include "activities/activities.h"
#include "statequiz/statequiz.h"

namespace {

// Looks a state up by its place in the joining order or by typed text. The lookup by order matches
// two tables on the abbreviation: the year comes from here, the rest from the map's row if there
// is one. The text search builds each state through that same lookup, so the order it returns can
// go straight back in.
struct joined {
  const char* abbreviation;
  int16_t year;
  const char* name = nullptr;  // only for the two the map leaves out
  const char* capital = nullptr;
};

// A row's position is its order, from 0 for DE to 49 for HI, so moving a row changes the orders
// handed out.
const joined kJoined[kUnionStates] = {
    {"DE", 1787},
    {"PA", 1787},
    {"NJ", 1787},
    {"GA", 1788},
    {"CT", 1788},
    {"MA", 1788},
    {"MD", 1788},
    {"SC", 1788},
    {"NH", 1788},
    {"VA", 1788},
    {"NY", 1788},
    {"NC", 1789},
    {"RI", 1790},
    {"VT", 1791},
    {"KY", 1792},
    {"TN", 1796},
    {"OH", 1803},
    {"LA", 1812},
    {"IN", 1816},
    {"MS", 1817},
    {"IL", 1818},
    {"AL", 1819},
    {"ME", 1820},
    {"MO", 1821},
    {"AR", 1836},
    {"MI", 1837},
    {"FL", 1845},
    {"TX", 1845},
    {"IA", 1846},
    {"WI", 1848},
    {"CA", 1850},
    {"MN", 1858},
    {"OR", 1859},
    {"KS", 1861},
    {"WV", 1863},
    {"NV", 1864},
    {"NE", 1867},
    {"CO", 1876},
    {"ND", 1889},
    {"SD", 1889},
    {"MT", 1889},
    {"WA", 1889},
    {"ID", 1890},
    {"WY", 1890},
    {"UT", 1896},
    {"OK", 1907},
    {"NM", 1912},
    {"AZ", 1912},
    {"AK", 1959, "ALASKA", "JUNEAU"},
    {"HI", 1959, "HAWAII", "HONOLULU"},
};

int map_row_of(const char* abbreviation) {
  for (int row = 0; row < kStateCount; ++row) {
    if (std::strcmp(kStateRows[row].abbreviation, abbreviation) == 0) return row;
  }
  return -1;
}

// Capitals, single blanks, no blanks at the ends.
std::string plain_form(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // The empty test drops leading blanks and the back test merges runs, so "  new \t york "
      // becomes "NEW YORK " until the last blank is popped below.
      if (!plain.empty() && plain.back() != ' ') plain += ' ';
      continue;
    }
    // toupper is undefined for negative values other than EOF, which a signed char can hold; hence
    // the cast.
    plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

}  // namespace

union_state union_state_at(int order) {
  // Row -1 also comes back for AK and HI, so it alone does not mark a bad order; the year 0 does.
  if (order < 0 || order >= kUnionStates) return {"", "", "", 0, -1};
  const joined& entry = kJoined[order];
  const int row = map_row_of(entry.abbreviation);
  if (row < 0) {
    return {entry.name ? entry.name : "", entry.capital ? entry.capital : "", entry.abbreviation,
            entry.year, -1};
  }
  const state_row& state = kStateRows[row];
  return {state.name, state.capital, state.abbreviation, entry.year, row};
}

int find_union_state(const std::string& typed) {
  const std::string plain = plain_form(typed);
  if (plain.empty()) return -1;
  for (int order = 0; order < kUnionStates; ++order) {
    const union_state state = union_state_at(order);
    // The match is exact, so table names must be in capitals with single blanks: "ny" gives order
    // 10, "new" gives -1.
    if (plain == state.name || plain == state.abbreviation) return order;
  }
  return -1;
}
