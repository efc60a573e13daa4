// Zun's word book: the terms, where their definitions are shown and the
// pictures inside their frames.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "tests/unit/quizkit_test_support.h"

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

class TermsScreen : public QuizkitTest {};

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

}  // namespace
