// Which states share a border: the asset compiler's table, from the same
// boundaries as the map.
#include "activities/activities.h"
#include "statequiz/statequiz.h"

// Made by the asset compiler from the map's boundary data.
#include "generated/activities/neighbours.inc"

std::vector<int> map_neighbours(int map_row) {
  std::vector<int> rows;
  if (map_row < 0 || map_row >= kStateCount) return rows;
  for (int8_t row : kNeighbourRows[map_row]) {
    if (row < 0) break;
    rows.push_back(row);
  }
  return rows;
}
