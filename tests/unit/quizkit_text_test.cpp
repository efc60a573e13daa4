// Text on the graphics screen: numbers, the "####" field, wrapped and
// centred paragraphs, clearing the lower screen.
#include <climits>

#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using quizkit_tests::count_colour;
using quizkit_tests::exit_code_of;
using quizkit_tests::pixels;
using quizkit_tests::QuizkitTest;
using quizkit_tests::screen_line;

// Printed text is checked in two ways: the transcript gives the characters in the order they were
// printed, while screen_line and cell_char match the pixels against the glyphs. The inherited
// SetUp resets the machine and the run-time and calls set_screen, so a test begins in graphics
// mode. Text drawn in a colour other than 3 reads back as '?'.
class QuizkitTextTest : public QuizkitTest {};

TEST_F(QuizkitTextTest, NumbersPrintWithASignPlaceAndATrailingBlank) {
  struct number_case {
    int number;
    const char* text;
  };
  // The place before the digits holds a blank, or the minus sign below zero. INT_MIN is in the
  // list because its positive value does not fit in an int.
  const number_case cases[] = {
      {7, " 7 "}, {-3, "-3 "}, {0, " 0 "}, {48, " 48 "}, {INT_MIN, "-2147483648 "}};
  for (const number_case& c : cases) EXPECT_EQ(number_text(c.number), c.text);
}

TEST_F(QuizkitTextTest, FormattedNumbersAreRightAlignedInTheirField) {
  struct format_case {
    const char* format;
    int number;
    const char* printed;
  };
  // The sign takes one of the field's places, so -1000 needs five characters in a field of four
  // and is printed whole behind a '%'. Text around the field is copied as it stands.
  const format_case cases[] = {
      {"####", 48, "  48"},          {"####", 0, "   0"},       {"####", -5, "  -5"},
      {"####", 9999, "9999"},        {"####", 12345, "%12345"}, {"####", -1000, "%-1000"},
      {"Score ##!", 7, "Score  7!"},
  };
  for (const format_case& c : cases) {
    move_cursor(1, 1);  // each print starts a transcript line of its own
    const std::size_t before = pc::testing::transcript().size();
    print_formatted(c.format, c.number);
    EXPECT_EQ(pc::testing::transcript().substr(before), c.printed) << c.format << " " << c.number;
  }
  // On the screen: the score box's field.
  clear_screen();
  move_cursor(19, 36);
  print_formatted("####", 48);
  EXPECT_EQ(screen_line(19).substr(35, 4), "  48");
}

TEST_F(QuizkitTextTest, TextGoesWhereTheCursorIsAndTheCursorCountsFromOne) {
  move_cursor(5, 3);
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 3);
  print_text("Hi", true);
  EXPECT_EQ(screen_line(5).substr(0, 5), "  Hi ");
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 1);
  // Code 29 moves one cell left: left, blank, left erases a character.
  move_cursor(7, 1);
  print_text("ab");
  // After "ab" the cursor is in column 3. Code 29 takes it to 2, the blank overwrites the b and
  // moves on to 3, and the second 29 goes back to 2.
  print_text(std::string{29, ' ', 29});
  EXPECT_EQ(screen_line(7).substr(0, 3), "a  ");
  EXPECT_EQ(cursor_column(), 2);
  // Places off the grid are taken as its nearest cell.
  move_cursor(99, -4);
  EXPECT_EQ(cursor_row(), 25);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(QuizkitTextTest, SetScreenIsTheClearedGraphicsModeWithPaletteZero) {
  // SetUp has already called set_screen, so mode and palette are changed first; otherwise the
  // checks would hold even if the call did nothing.
  pc::set_video_mode(3);
  pc::set_palette(1);
  set_screen();
  EXPECT_EQ(pc::video_mode(), 4);
  EXPECT_EQ(pc::palette(), 0);
  EXPECT_EQ(pc::background(), 0);
  draw_line(0, 0, 319, 199, 2, line_kind::filled_box);
  move_cursor(10, 10);
  clear_screen();
  EXPECT_EQ(count_colour(0), pc::kScreenWidth * pc::kScreenHeight);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(QuizkitTextTest, WrappedTextBreaksAtTheLastBlankThatFits) {
  const std::string text = "I will fill in the state on the map.  Do you want to:";
  struct wrap_case {
    int width;
    const char* row12;
    const char* row13;
  };
  // At width 30 the blank after "on" is character 28 and "the" would end at 31, so the line breaks
  // there. At 33 the blank after "the" is character 32 and still fits. Starting in column 2 gives
  // the leading blank.
  const wrap_case cases[] = {
      {30, " I will fill in the state on", " the map.  Do you want to:"},
      {33, " I will fill in the state on the", " map.  Do you want to:"},
  };
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.width);
    clear_screen();
    EXPECT_EQ(print_wrapped(text, c.width, 12, 2, true), 13);
    EXPECT_EQ(screen_line(12), c.row12 + std::string(40 - std::string(c.row12).size(), ' '));
    EXPECT_EQ(screen_line(13), c.row13 + std::string(40 - std::string(c.row13).size(), ' '));
    EXPECT_EQ(screen_line(14), std::string(40, ' '));
  }
  // The line's closing blank is printed, then a line end.
  EXPECT_NE(pc::testing::transcript().find("I will fill in the state on the \nmap."),
            std::string::npos);
}

TEST_F(QuizkitTextTest, WrappedTextSpacingCentringAndTheExactWidth) {
  struct layout_case {
    const char* name;
    const char* text;
    int width, column;
    bool single;
    int ends_on;
    std::vector<std::string> rows;  // rows 5 on, from column 1, trimmed to the length given
  };
  const layout_case cases[] = {
      {"double spacing leaves a row between lines",
       "one two three",
       8,
       1,
       false,
       7,
       {"one two ", "        ", "three   "}},
      {"text of exactly the width is wrapped",
       "abcd efgh",
       9,
       1,
       true,
       6,
       {"abcd     ", "efgh     "}},
      {"column 0 centres a text that fits",
       "abcd efgh",
       9,
       0,
       true,
       5,
       {"                abcd efgh       "}},
      {"a hyphen ends its line and is kept",
       "well-known words",
       8,
       1,
       true,
       7,
       {"well-   ", "known   ", "words   "}},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    // The returned row is that of the last line printed: two lines from row 5 end on 7 with double
    // spacing, on 6 with single. The centred text starts in column 21 - 9 / 2 = 17, after 16
    // blanks.
    EXPECT_EQ(print_wrapped(c.text, c.width, 5, c.column, c.single), c.ends_on);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(screen_line(5 + static_cast<int>(i)).substr(0, c.rows[i].size()), c.rows[i]);
    }
  }
}

TEST_F(QuizkitTextTest, TheLandmarksCopyDropsTheClosingBlankAndEndsTheLastPiece) {
  EXPECT_EQ(print_wrapped("one two three", 8, 13, 10, false, wrap_copy::landmarks), 15);
  EXPECT_NE(pc::testing::transcript().find("one two\nthree\n"), std::string::npos);
  EXPECT_EQ(cursor_row(), 16);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(QuizkitTextTest, AWordLongerThanTheWidthBeepsAndEndsTheProgram) {
  move_cursor(3, 1);
  // The line "a " is already printed when "verylongword", 12 letters, proves too long for a width
  // of 8.
  EXPECT_EQ(exit_code_of([] { print_wrapped("a verylongword here", 8, 3, 1, true); }), 0);
  EXPECT_NE(pc::testing::transcript().find("a \n\nWORD TOO LONG"), std::string::npos);
  EXPECT_NE(pc::testing::sound_log().find(" 1331"), std::string::npos);  // the beep
}

TEST_F(QuizkitTextTest, CentredTextStartsHalfItsLengthLeftOfColumn21) {
  struct centre_case {
    int length;
    int column;
  };
  // Halves are rounded down: 35 gives 21 - 17 = 4. For 60 the result would be -9, so column 1 is
  // used, while the length is still reported as 60.
  for (const centre_case& c : {centre_case{35, 4}, {17, 13}, {1, 21}, {40, 1}, {60, 1}}) {
    clear_screen();
    const centred_text placed = print_centred(std::string(c.length, 'x'), 4);
    EXPECT_EQ(placed.column, c.column) << c.length;
    EXPECT_EQ(placed.length, c.length);
    EXPECT_EQ(quizkit_tests::cell_char(4, c.column), 'x');
  }
}

TEST_F(QuizkitTextTest, ClearBelowClearsFromTheTopOfTheRowToTheBottom) {
  draw_line(0, 0, 319, 199, 3, line_kind::filled_box);
  // Row 21 begins at pixel row 8 * 20 = 160, so 159 keeps colour 3 and the 40 rows from 160 to 199
  // become colour 0.
  clear_below(21);
  EXPECT_EQ(pixels(159, 0, 319), std::string(320, '3'));
  EXPECT_EQ(count_colour(0), 320 * 40);
  clear_below(1);
  EXPECT_EQ(count_colour(0), 320 * 200);
}

}  // namespace
