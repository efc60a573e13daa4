// Typed answers: which keys read_answer takes, how it takes one back, Esc,
// and how check_answer judges the typed text.
#include <string>

#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using quizkit_tests::exit_code_of;
using quizkit_tests::QuizkitTest;
using quizkit_tests::screen_line;

// Each test queues keys with type and then calls the run-time directly. read_answer takes the keys
// one by one, so the queued text needs an Enter or Esc that ends it.
class QuizkitAnswerTest : public QuizkitTest {};

constexpr int kEscapeCode = 42;
// In a test, ending the program throws pc::ProgramExit, which exit_code_of turns into a number. 42
// can't be mistaken for the -1 that means the function returned.
[[noreturn]] void end_on_escape() { pc::exit_program(kEscapeCode); }
int escapes = 0;
void escape_that_returns() { ++escapes; }

TEST_F(QuizkitAnswerTest, KeysAreTakenDroppedOrTakenBack) {
  struct key_case {
    const char* name;
    const char* allowed;
    int limit;
    const char* keys;
    const char* answer;
    const char* row22;  // from column 2
  };
  // In the fourth case the answer goes ab, a, ac, a, ad: left arrow and Delete both take back the
  // last character. Dropped keys leave no trace in the answer or on the screen.
  const key_case cases[] = {
      {"only the allowed ones, up to the limit", "ynYN", 1, "xyy{enter}", "y", "y  "},
      {"Enter before any character is dropped", "", 3, "{enter}a{enter}", "a", "a  "},
      {"backspace with nothing typed does nothing", "", 5, "{bs}ab{bs}{enter}", "a", "a  "},
      {"left arrow and Delete take back", "", 5, "ab{left}c{del}d{enter}", "ad", "ad "},
      {"up arrow types H, right arrow M", "", 5, "{up}{right}{enter}", "HM", "HM "},
      {"a full answer drops the rest", "", 8, "new  york{enter}", "new  yor", "new  yor "},
      {"the free set", "", 9, "1!a{tab}'-.:/z{enter}", "1a'-.:/z", "1a'-.:/z "},
      {"function keys are their scan codes, dropped here", "", 3, "{f1}{f2}x{enter}", "x", "x  "},
      {"digits only", "123", 1, "0a4{f2}2{enter}", "2", "2 "},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    move_cursor(22, 2);
    type(c.keys);
    EXPECT_EQ(read_answer(c.allowed, c.limit, end_on_escape), c.answer);
    // Columns count from 1 and string positions from 0, so column 2 is position 1. The blanks that
    // end row22 show that taken-back characters were also wiped from the screen.
    EXPECT_EQ(screen_line(22).substr(1, std::string(c.row22).size()), c.row22);
    EXPECT_EQ(cursor_column(), 2 + static_cast<int>(std::string(c.answer).size()));
  }
}

TEST_F(QuizkitAnswerTest, EscCallsTheHandlerAtOnce) {
  type("ab{esc}c{enter}");
  EXPECT_EQ(exit_code_of([] { read_answer("", 5, end_on_escape); }), kEscapeCode);
  // A handler that comes back counts as Esc handled: nothing was typed.
  escapes = 0;
  type("ab{esc}c{enter}");
  EXPECT_EQ(read_answer("", 5, escape_that_returns), "");
  EXPECT_EQ(escapes, 1);
}

// A limit of 0 acts as 1: a is taken, b is dropped and Enter ends the answer.
TEST_F(QuizkitAnswerTest, ALimitBelowOneStillEndsOnEnter) {
  type("ab{enter}");
  EXPECT_EQ(read_answer("", 0, end_on_escape), "a");
}

TEST_F(QuizkitAnswerTest, AnEmptyEnterEndsOnlyWhenAsked) {
  type("{enter}x{enter}");
  EXPECT_EQ(read_answer("", 5, end_on_escape), "x") << "an empty Enter waits on";
  type("{enter}");
  EXPECT_EQ(read_answer("", 5, end_on_escape, true), "");
}

TEST_F(QuizkitAnswerTest, CheckAnswerIgnoresTheCaseOfLettersOnly) {
  struct check_case {
    const char* expected;
    const char* typed;
    int limit;
    bool right;
  };
  // Blanks and length count, only case doesn't. The last case has matching text but a limit of 3
  // for a two-letter answer, and that is judged wrong.
  const check_case cases[] = {
      {"NEW YORK", "new york", 8, true},
      {"NEW YORK", "NEW YORK", 8, true},
      {"NEW YORK", "nEw YoRk", 8, true},
      {"NEW YORK", "newyork", 8, false},
      {"NEW YORK", "new  yor", 8, false},
      {"NEW YORK", "new yorx", 8, false},
      {"OH", "OH", 2, true},
      {"OH", "oh", 2, true},
      {"OH", "Oh", 2, true},
      {"OH", "oH", 2, true},
      {"OH", "o", 2, false},
      {"OH", "ohh", 2, false},
      {"ST. PAUL", "st. paul", 8, true},
      {"OH", "OH", 3, false},
  };
  int asked = 5;
  for (const check_case& c : cases) {
    EXPECT_EQ(check_answer(c.expected, c.typed, c.limit, asked), c.right)
        << c.expected << " / " << c.typed;
  }
  // The counter goes up by one for each check, right or wrong: 5 and 14 cases make 19.
  EXPECT_EQ(asked, 5 + static_cast<int>(std::size(cases)));
}

TEST_F(QuizkitAnswerTest, TheAnswerFieldIsBlackOnARedArea) {
  draw_line(0, 150, 200, 199, 1, line_kind::filled_box);
  show_answer_field(3);
  // Column 2 starts at x 8 and three characters of 8 pixels end at x 31. The black field adds one
  // pixel on the left, so it runs from 7 to 31, and its top row is 160.
  EXPECT_EQ(quizkit_tests::pixels(160, 6, 8 * 3 + 8), "1" + std::string(25, '0') + "2");
  EXPECT_EQ(quizkit_tests::pixels(184, 6, 122), "1" + std::string(115, '2') + "1");
  EXPECT_EQ(quizkit_tests::pixels(199, 121, 122), "21");
  EXPECT_EQ(point(7, 159), 1);
}

}  // namespace
