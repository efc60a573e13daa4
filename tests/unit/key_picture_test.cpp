// The key picture's strings: the two key caps and the P exactly as fixed, and
// every other letter built the P's way, inside its own place on the keys.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "quizkit/quizkit.h"

using namespace quizkit;

namespace {

constexpr const char* kLongKey =
    "bm7,199c3r214e1L216h6u13e2r214d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3L212";
constexpr const char* kSmallKey =
    "bm291,199c3r26e1l28h6u13e2r26d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3l24";
constexpr const char* kP =
    "bm11,180c1r6c2r0bm11,181c1r2c2r0bm16,181c1r2c2r0bm11,182c1r2c2r0bm17,182c1r2c2r0bm11,"
    "183c1r2c2r0bm17,183c1r2c2r0bm11,184c1r2c2r0bm16,184c1r2c2r0bm11,185c1r6c2r0bm11,186c1r2c2r0"
    "bm11,187c1r2c2r0bm11,188c1r2c2r0bm11,189c1r2c2r0";

TEST(KeyPicture, KeyCapsAndTheFirstLetterAreTheFixedStrings) {
  EXPECT_STREQ(kKeyPicture[0], kLongKey);
  EXPECT_STREQ(kKeyPicture[1], kP);
  EXPECT_STREQ(kKeyPicture[18], kSmallKey);
}

// One run of a letter row: green from x for `green` pixels, red at x + green.
struct run {
  int x, y, green;
};

// The runs of a letter string, or an empty list when it holds anything but
// "bm" x,y "c1r" k "c2r0" groups.
std::vector<run> letter_runs(const std::string& text) {
  static const std::regex whole("(bm\\d+,\\d+c1r\\d+c2r0)+");
  static const std::regex group("bm(\\d+),(\\d+)c1r(\\d+)c2r0");
  std::vector<run> runs;
  if (!std::regex_match(text, whole)) return runs;
  for (std::sregex_iterator it(text.begin(), text.end(), group), end; it != end; ++it)
    runs.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
  return runs;
}

struct letter {
  const char* name;
  std::vector<int> strings;  // its indexes in kKeyPicture
  int start_x;
  int top;    // 180 for capitals, b and h; 183 for the other small letters
  int limit;  // the first x it must not reach: the next letter or the key's edge
};

// The right-hand limits of the last letter on each key are the caps' inner
// edges (the long cap's bevel at x 217, the small cap's at 313) and, for the
// "or" between the keys, the small cap's left side at 284.
const letter kLetters[] = {
    {"P of Push", {1}, 11, 180, 21},
    {"u", {2}, 21, 183, 31},
    {"s of Push", {3}, 31, 183, 39},
    {"h", {4, 5}, 39, 180, 72},
    {"S", {6}, 72, 180, 90},
    {"P of SPACE", {7}, 90, 180, 108},
    {"A", {8, 9}, 108, 180, 127},
    {"C", {10}, 127, 180, 145},
    {"E of SPACE", {11}, 145, 180, 178},
    {"b", {12, 13}, 178, 180, 187},
    {"a", {14}, 187, 183, 197},
    {"r of bar", {15}, 197, 183, 217},
    {"o", {16}, 247, 183, 257},
    {"r of or", {17}, 257, 183, 284},
    {"E of Esc", {19}, 287, 180, 296},
    {"s of Esc", {20}, 296, 183, 304},
    {"c", {21}, 304, 183, 313},
};

TEST(KeyPicture, EveryLetterIsDrawnRowByRowInItsOwnPlace) {
  for (const letter& l : kLetters) {
    SCOPED_TRACE(l.name);
    std::set<int> rows_drawn;
    int leftmost = 320;
    for (int index : l.strings) {
      const std::vector<run> runs = letter_runs(kKeyPicture[index]);
      ASSERT_FALSE(runs.empty()) << "string " << index + 1 << " is not made of letter runs";
      int previous_y = -1, runs_on_row = 0, row_end = -1;
      for (const run& r : runs) {
        SCOPED_TRACE("run at " + std::to_string(r.x) + "," + std::to_string(r.y));
        if (r.y != previous_y) {
          EXPECT_GT(r.y, previous_y) << "rows go top to bottom";
          previous_y = r.y;
          runs_on_row = 0;
          row_end = -1;
        }
        ++runs_on_row;
        EXPECT_LE(runs_on_row, 2);
        EXPECT_GT(r.x, row_end) << "runs of a row go left to right without overlapping";
        row_end = r.x + r.green;
        EXPECT_GE(r.green, 2) << "strokes are two green pixels wide";
        EXPECT_GE(r.y, l.top);
        EXPECT_LE(r.y, 189);
        EXPECT_GE(r.x, l.start_x);
        EXPECT_LT(r.x + r.green, l.limit) << "the red edge stays clear of the next letter";
        leftmost = std::min(leftmost, r.x);
        rows_drawn.insert(r.y);
      }
    }
    // Every row of the letter's band carries ink, and it starts where given.
    EXPECT_EQ(rows_drawn.size(), static_cast<size_t>(190 - l.top));
    EXPECT_EQ(leftmost, l.start_x);
  }
}

}  // namespace
