// The places on the map picture that the quiz draws over, which the map's
// outline keeps clear of: the map's generator and its test read them.
#pragma once

#include <cstdint>

#include "quizkit/quizkit.h"

struct map_area {
  const char* name;
  int16_t x1, y1, x2, y2;  // inclusive
};
constexpr map_area kMapKeepClear[] = {
    {"title strip", 0, 0, 319, 15},
    {"answer area", 7, 160, 121, 199},
    {"host's head", quizkit::kHostHead.x1, quizkit::kHostHead.y1, quizkit::kHostHead.x2,
     quizkit::kHostHead.y2},
    {"score box", quizkit::kScoreBox.x1, quizkit::kScoreBox.y1, quizkit::kScoreBox.x2,
     quizkit::kScoreBox.y2},
};
