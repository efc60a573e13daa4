// Zun's word book: the terms, where their definitions are shown and the
// pictures inside their frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using namespace terms;
using quizkit_tests::QuizkitTest;
using test_support::exit_code_of;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(TermsTable, EnoughDifferentWordsThatFitTheBalloon) {
  EXPECT_GE(kTermCount, 24);
  std::set<std::string> words;
  for (int i = 0; i < kTermCount; ++i) {
    const std::string word = kTerms[i].word;
    SCOPED_TRACE(word);
    EXPECT_TRUE(words.insert(lower(word)).second) << "twice";
    EXPECT_FALSE(word.empty());
    EXPECT_LE(static_cast<int>(word.size()), kWordLimit);
    ASSERT_NE(kTerms[i].draw, nullptr);
    // A definition that names its word gives the answer away.
    EXPECT_EQ(lower(kTerms[i].definition).find(lower(word)), std::string::npos);
  }
  // The round and its choices need that many different terms.
  EXPECT_GE(kTermCount, kRoundQuestions);
  EXPECT_GE(kTermCount, kChoices);
}

int term_named(const std::string& word) {
  for (int i = 0; i < kTermCount; ++i) {
    if (word == kTerms[i].word) return i;
  }
  ADD_FAILURE() << word << " is not in the word book";
  return 0;
}

// What a teacher would correct: each case a fact the definition must state
// and a wrong or giveaway wording it must not.
TEST(TermsTable, DefinitionsStateTheirFacts) {
  const struct {
    const char* word;
    const char* says;
    const char* never;
  } cases[] = {
      // Some bays are bigger than some gulfs: they differ in shape, not size.
      {"bay", "wide open", "smaller"},
      {"gulf", "land almost all around", "bigger"},
      {"border", "on the land or water", "line on a map where"},
      {"delta", "meets a sea or a lake", "before the sea"},
      {"latitude", "how far north or south a place is, measured by lines", "lines on a globe that"},
      {"longitude", "how far east or west a place is, measured by lines", "lines on a globe that"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string definition = lower(kTerms[term_named(c.word)].definition);
    EXPECT_NE(definition.find(c.says), std::string::npos) << definition;
    EXPECT_EQ(definition.find(c.never), std::string::npos) << definition;
  }
}

class TermsScreen : public QuizkitTest {};

TEST_F(TermsScreen, NoDefinitionNamesAnotherOfItsChoices) {
  // The rule itself: the pairs the word book has, in any case and inside a
  // longer word, and not the other way round.
  EXPECT_TRUE(definition_names(term_named("canyon"), term_named("valley")));
  EXPECT_TRUE(definition_names(term_named("mesa"), term_named("plateau")));
  EXPECT_FALSE(definition_names(term_named("valley"), term_named("canyon")));
  EXPECT_FALSE(definition_names(term_named("plateau"), term_named("mesa")));
  // Every term's questions, drawn many times: three different words, the
  // right one where the question says, and none that the definition names.
  constexpr int kDraws = 300;
  for (int term = 0; term < kTermCount; ++term) {
    const std::string definition = lower(kTerms[term].definition);
    SCOPED_TRACE(kTerms[term].word);
    for (int draw = 0; draw < kDraws; ++draw) {
      const term_question q = pick_choices(term);
      ASSERT_EQ(q.term, term);
      ASSERT_GE(q.right_choice, 0);
      ASSERT_LT(q.right_choice, kChoices);
      EXPECT_EQ(q.choices[q.right_choice], term);
      std::set<int> offered(std::begin(q.choices), std::end(q.choices));
      EXPECT_EQ(offered.size(), static_cast<std::size_t>(kChoices));
      for (int j = 0; j < kChoices; ++j) {
        if (j == q.right_choice) continue;
        ASSERT_GE(q.choices[j], 0);
        ASSERT_LT(q.choices[j], kTermCount);
        EXPECT_EQ(definition.find(lower(kTerms[q.choices[j]].word)), std::string::npos)
            << kTerms[q.choices[j]].word;
      }
    }
  }
}

TEST_F(TermsScreen, EveryDefinitionEndsByItsLastRow) {
  for (int i = 0; i < kTermCount; ++i) {
    SCOPED_TRACE(kTerms[i].word);
    clear_screen();
    int ended = 0;
    // A word wider than the width would end the program.
    EXPECT_EQ(exit_code_of([&] {
                ended = print_wrapped(kTerms[i].definition, kDefinitionWidth, kDefinitionRow,
                                      kDefinitionColumn, false, wrap_copy::landmarks);
              }),
              -1);
    EXPECT_GE(ended, kDefinitionRow);
    EXPECT_LE(ended, kDefinitionLastRow);
    // Nothing lands right of the width.
    for (int row = kDefinitionRow; row <= kDefinitionLastRow; ++row) {
      const std::string line = quizkit_tests::screen_line(row);
      EXPECT_EQ(line.find_first_not_of(' ', kDefinitionColumn - 1 + kDefinitionWidth),
                std::string::npos)
          << line;
    }
  }
}

// The pixels of the frame at (x, y) as one string, and whether anything
// outside the frame is not black.
struct drawn {
  std::string inside;
  bool outside_touched = false;
};

drawn draw_alone(int term, int x, int y) {
  set_screen();
  draw_term_picture(term, x, y);
  drawn result;
  for (int py = 0; py < pc::kScreenHeight; ++py) {
    for (int px = 0; px < pc::kScreenWidth; ++px) {
      const bool in = px >= x && px < x + kPictureWidth && py >= y && py < y + kPictureHeight;
      const int colour = pc::read_pixel(px, py);
      if (in) {
        result.inside += static_cast<char>('0' + colour);
      } else if (colour != 0) {
        result.outside_touched = true;
      }
    }
  }
  return result;
}

TEST_F(TermsScreen, PicturesStayInsideTheirFrameWhereverItStands) {
  struct place {
    int x, y;
  };
  // Where the round shows them, and the two corners of the screen: a picture
  // drawn anywhere but from its frame's corner, or a fill that leaks, shows.
  const place places[] = {{kPictureX, kPictureY},
                          {0, 0},
                          {pc::kScreenWidth - kPictureWidth, pc::kScreenHeight - kPictureHeight}};
  std::set<std::string> seen;
  for (int i = 0; i < kTermCount; ++i) {
    SCOPED_TRACE(kTerms[i].word);
    std::string first;
    for (const place& p : places) {
      const drawn d = draw_alone(i, p.x, p.y);
      EXPECT_FALSE(d.outside_touched) << p.x << "," << p.y;
      if (first.empty()) first = d.inside;
      EXPECT_EQ(d.inside, first) << "differs at " << p.x << "," << p.y;
    }
    // More than the frame: at least two colours inside it besides brown's frame.
    std::set<char> colours;
    for (int y = 1; y < kPictureHeight - 1; ++y) {
      for (int x = 1; x < kPictureWidth - 1; ++x) colours.insert(first[y * kPictureWidth + x]);
    }
    EXPECT_GE(colours.size(), 2u);
    EXPECT_TRUE(seen.insert(first).second) << "the same picture as another term";
  }
}

TEST_F(TermsScreen, ATermOutsideTheTableDrawsNothing) {
  for (int i : {-1, kTermCount}) {
    const drawn d = draw_alone(i, kPictureX, kPictureY);
    EXPECT_FALSE(d.outside_touched);
    EXPECT_EQ(d.inside.find_first_not_of('0'), std::string::npos);
  }
}

// The pictures that must show their word: each rule below fails on the
// picture that hid it.
class TermsPicture : public QuizkitTest {
 protected:
  static constexpr int kWater = 0, kLand = 1, kMark = 2, kRock = 3;
  void draw(const std::string& word) {
    set_screen();
    draw_term_picture(term_named(word), 0, 0);
  }
  static int at(int x, int y) { return pc::read_pixel(x, y); }
  // The run of water through (x, y) along its row, inside the frame.
  static int water_width(int x, int y) {
    if (at(x, y) != kWater) return 0;
    int left = x, right = x;
    while (left > 1 && at(left - 1, y) == kWater) --left;
    while (right < kPictureWidth - 2 && at(right + 1, y) == kWater) ++right;
    return right - left + 1;
  }
};

TEST_F(TermsPicture, ABayIsWidestAtItsOpeningAndAGulfOpensNarrowly) {
  const int full = kPictureWidth - 2;
  const int middle = kPictureWidth / 2;
  for (const char* word : {"bay", "gulf"}) {
    SCOPED_TRACE(word);
    draw(word);
    int y = 1;
    while (y < kPictureHeight - 1 && water_width(middle, y) == full) ++y;
    const int opening = water_width(middle, y);
    ASSERT_GT(opening, 0) << "no water below the sea";
    int widest_inside = 0;
    for (; y < kPictureHeight - 1; ++y)
      widest_inside = std::max(widest_inside, water_width(middle, y));
    if (std::string(word) == "bay") {
      EXPECT_EQ(widest_inside, opening);
      EXPECT_GT(opening, full / 2);
    } else {
      EXPECT_GE(widest_inside, 3 * opening);
    }
  }
}

TEST_F(TermsPicture, TheCanyonHoldsARiverApartFromTheSky) {
  draw("canyon");
  const int middle = kPictureWidth / 2;
  int y = 1;
  while (at(middle, y) == kWater) ++y;  // the sky
  while (y < kPictureHeight - 1 && at(middle, y) != kWater) ++y;
  EXPECT_LT(y, kPictureHeight - 1) << "no water between the walls below the sky";
  int river_rows = 0;
  for (; y < kPictureHeight - 1 && at(middle, y) == kWater; ++y) ++river_rows;
  EXPECT_GE(river_rows, 3);
}

TEST_F(TermsPicture, TheGlaciersIceIsNotWaterColoured) {
  draw("glacier");
  int ground = 1;
  while (at(2, ground) == kWater) ++ground;
  // Below each column's first rock or ice, down to the ground: the mountain.
  int mountain = 0, water = 0, green = 0;
  for (int x = 1; x < kPictureWidth - 1; ++x) {
    int y = 1;
    while (y < ground && at(x, y) != kRock && at(x, y) != kLand) ++y;
    for (; y < ground; ++y) {
      ++mountain;
      water += at(x, y) == kWater;
      green += at(x, y) == kLand;
    }
  }
  ASSERT_GT(mountain, 1000);
  EXPECT_LT(water * 10, mountain) << "the ice is drawn in water's colour";
  EXPECT_GT(green * 20, mountain) << "no ice";
}

TEST_F(TermsPicture, TheMouthsArrowPointsAtTheRiversEnd) {
  draw("mouth");
  int top = 1;
  while (at(2, top) != kWater) ++top;
  int bottom = top;
  while (at(2, bottom + 1) == kWater) ++bottom;
  // The river ends where the land beside it ends.
  int coast = 1;
  while (at(coast + 1, top - 1) == kLand) ++coast;
  int tip_x = kPictureWidth, tip_y = 0;
  for (int y = 1; y < kPictureHeight - 1; ++y) {
    for (int x = 1; x < kPictureWidth - 1; ++x) {
      if (at(x, y) == kMark && x < tip_x) {
        tip_x = x;
        tip_y = y;
      }
    }
  }
  EXPECT_GE(tip_y, top);
  EXPECT_LE(tip_y, bottom);
  EXPECT_LE(std::abs(tip_x - coast), 4) << "coast at " << coast;
}

TEST_F(TermsPicture, TheSourcesLakeLiesBelowThePeak) {
  draw("source");
  int peak_x = 0, peak_y = kPictureHeight;
  for (int y = kPictureHeight - 2; y >= 1; --y) {
    for (int x = 1; x < kPictureWidth - 1; ++x) {
      if (at(x, y) == kRock) {
        peak_x = x;
        peak_y = y;
      }
    }
  }
  constexpr int kSolidBelowPeak = 10;
  for (int y = peak_y; y <= peak_y + kSolidBelowPeak; ++y) EXPECT_EQ(at(peak_x, y), kRock) << y;
  // The lake: water with rock above it, under the peak's solid top.
  bool lake = false;
  for (int y = peak_y + kSolidBelowPeak; y < kPictureHeight - 1; ++y) {
    for (int x = 1; x < kPictureWidth - 1; ++x) {
      lake = lake || (at(x, y) == kWater && at(x, y - 1) == kRock && at(x, y - 2) == kRock);
    }
  }
  EXPECT_TRUE(lake);
}

}  // namespace
