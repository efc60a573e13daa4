// The PC's console: teletype output in both modes, the transcript, and the
// console reads (one key, line input, words and numbers).
#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::reset(); }
  void type(const std::string& script) { ASSERT_TRUE(pc::testing::set_key_script(script)); }

  static char text_char(int row, int column) {
    return static_cast<char>(pc::text_cell(row, column) & 0xFF);
  }
  // Whether the 8x8 cell at (row, column) of mode 4 shows the glyph of code
  // in colour 3 on colour 0.
  static bool cell_shows(int row, int column, uint8_t code) {
    const uint8_t* glyph = pc::character_glyph(code);
    for (int y = 0; y < 8; ++y) {
      const int pixel_row = row * 8 + y;
      const uint8_t* bytes =
          pc::screen_memory() + (pixel_row % 2) * 8192 + (pixel_row / 2) * 80 + column * 2;
      for (int x = 0; x < 8; ++x) {
        const int pixel = (bytes[x / 4] >> (6 - 2 * (x % 4))) & 3;
        const int expected = (glyph[y] & (0x80 >> x)) ? 3 : 0;
        if (pixel != expected) return false;
      }
    }
    return true;
  }
};

TEST_F(ConsoleTest, TextModeWritesWithAttribute7AndWrapsAtColumn80) {
  pc::console_write("Hi");
  EXPECT_EQ(pc::text_cell(0, 0), 0x0748);
  EXPECT_EQ(pc::text_cell(0, 1), 0x0769);
  EXPECT_EQ(pc::cursor_column(), 2);

  pc::set_cursor(3, 79);
  pc::console_write("XY");
  EXPECT_EQ(text_char(3, 79), 'X');
  EXPECT_EQ(text_char(4, 0), 'Y');
  EXPECT_EQ(pc::cursor_row(), 4);
  EXPECT_EQ(pc::cursor_column(), 1);
}

TEST_F(ConsoleTest, TextModeScrollsAtTheBottom) {
  pc::console_write("top");
  pc::set_cursor(24, 0);
  pc::console_write("last");
  pc::console_put_char('\n');
  EXPECT_EQ(text_char(23, 0), 'l');
  EXPECT_EQ(pc::text_cell(24, 0), 0x0720);  // the new line is blank
  EXPECT_EQ(text_char(0, 0), ' ');          // "top" went off the screen
  EXPECT_EQ(pc::cursor_row(), 24);
  EXPECT_EQ(pc::cursor_column(), 4);  // a bare line feed keeps the column
  pc::console_write("\n");            // a text line end also returns
  EXPECT_EQ(pc::cursor_column(), 0);

  pc::set_cursor(24, 79);
  pc::console_write("W");  // writing the last cell wraps and scrolls
  EXPECT_EQ(text_char(23, 79), 'W');
  EXPECT_EQ(pc::cursor_row(), 24);
  EXPECT_EQ(pc::cursor_column(), 0);
}

TEST_F(ConsoleTest, ControlCodesMoveTheCursor) {
  pc::console_write("abc\bd");  // back one cell, then overwrite
  EXPECT_EQ(text_char(0, 2), 'd');
  pc::console_write("\rZ");
  EXPECT_EQ(text_char(0, 0), 'Z');
  pc::console_put_char('\n');
  EXPECT_EQ(pc::cursor_row(), 1);
  EXPECT_EQ(pc::cursor_column(), 1);
  pc::console_write("\r\b\b");  // never back past column 0
  EXPECT_EQ(pc::cursor_column(), 0);
  EXPECT_EQ(pc::cursor_row(), 1);
}

TEST_F(ConsoleTest, Code29MovesOneCellLeftAndDrawsNothing) {
  const struct {
    int mode;
    int column;  // where the cursor stands before the code
    int after;
  } cases[] = {{3, 5, 4}, {3, 0, 0}, {4, 5, 4}, {4, 0, 0}, {4, 39, 38}};
  for (const auto& c : cases) {
    pc::set_video_mode(c.mode);
    pc::set_cursor(3, c.column);
    pc::console_write("Q");
    pc::set_cursor(3, c.column);
    pc::console_put_char('\x1D');
    EXPECT_EQ(pc::cursor_row(), 3) << c.mode << "," << c.column;  // never to the line above
    EXPECT_EQ(pc::cursor_column(), c.after) << c.mode << "," << c.column;
    // Nothing drawn: the row holds the Q alone.
    const int columns = c.mode == 4 ? 40 : 80;
    for (int column = 0; column < columns; ++column) {
      const char expected = column == c.column ? 'Q' : ' ';
      if (c.mode == 3) {
        ASSERT_EQ(text_char(3, column), expected) << c.column << ": " << column;
      } else {
        ASSERT_TRUE(cell_shows(3, column, expected)) << c.column << ": " << column;
      }
    }
  }
}

TEST_F(ConsoleTest, Code29TakesBackACharacterOfTheTranscript) {
  pc::set_video_mode(4);
  // Left, blank, left: how a program erases the last letter typed.
  pc::console_write("ab\x1D \x1D");
  EXPECT_EQ(pc::cursor_column(), 1);
  EXPECT_TRUE(cell_shows(0, 1, ' '));
  pc::console_write("c\n");
  EXPECT_TRUE(cell_shows(0, 1, 'c'));
  pc::console_write("\x1Dx\x1D\x1D\n");  // nothing to take back at a line's start
  EXPECT_EQ(pc::testing::transcript(), "ac\n\n");
}

TEST_F(ConsoleTest, BellBeepsThroughTheSpeakerAndDrawsNothing) {
  pc::port_out(0x61, 0x30);
  const long before = pc::milliseconds_since_start();
  pc::console_write("\a");
  EXPECT_EQ(pc::text_cell(0, 0), 0x0720);
  EXPECT_EQ(pc::cursor_column(), 0);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 1331\n200.0 off\n");
  EXPECT_EQ(pc::milliseconds_since_start() - before, 200);
  EXPECT_EQ(pc::port_in(0x61), 0x30);
}

TEST_F(ConsoleTest, GraphicsModeDrawsGlyphsIn40Columns) {
  pc::set_video_mode(4);
  pc::console_write("A");
  EXPECT_TRUE(cell_shows(0, 0, 'A'));
  pc::set_cursor(5, 39);
  pc::console_write("\xC8Q");  // codes from 128 up have glyphs too
  EXPECT_TRUE(cell_shows(5, 39, 0xC8));
  EXPECT_TRUE(cell_shows(6, 0, 'Q'));
  EXPECT_EQ(pc::cursor_row(), 6);
  EXPECT_EQ(pc::cursor_column(), 1);
  // A space clears its cell to colour 0.
  pc::set_cursor(0, 0);
  pc::console_write(" ");
  EXPECT_TRUE(cell_shows(0, 0, ' '));
}

TEST_F(ConsoleTest, GraphicsModeScrollsPixelRowsAndClearsTheBottom) {
  pc::set_video_mode(4);
  pc::set_cursor(24, 3);
  pc::console_write("M\n");
  EXPECT_TRUE(cell_shows(23, 3, 'M'));
  for (int y = 192; y < 200; ++y) {
    const uint8_t* row = pc::screen_memory() + (y % 2) * 8192 + (y / 2) * 80;
    for (int x = 0; x < 80; ++x) ASSERT_EQ(row[x], 0) << y << "," << x;
  }
}

TEST_F(ConsoleTest, ModeSetClearsTheScreenAndHomesTheCursor) {
  pc::set_video_mode(4);
  pc::set_palette(1);
  pc::set_background(9);
  pc::screen_memory()[100] = 0xFF;
  pc::set_cursor(7, 7);
  pc::set_video_mode(4);
  EXPECT_EQ(pc::screen_memory()[100], 0);
  EXPECT_EQ(pc::cursor_row(), 0);
  EXPECT_EQ(pc::cursor_column(), 0);
  EXPECT_EQ(pc::palette(), 0);
  EXPECT_EQ(pc::background(), 0);
  pc::set_video_mode(13);  // unknown modes are text mode
  EXPECT_EQ(pc::video_mode(), 3);
}

TEST_F(ConsoleTest, TranscriptStartsANewLineAtEachCursorMove) {
  pc::console_write("Enter Your First Name:");
  pc::set_cursor(12, 20);
  pc::console_write("----------");
  pc::set_cursor(12, 20);
  pc::set_cursor(12, 20);  // an empty line gives no blank line
  pc::console_printf("%s %d\n\n", "Ann", 7);
  pc::console_write("ab\bc");
  pc::set_video_mode(3);
  EXPECT_EQ(pc::testing::transcript(), "Enter Your First Name:\n----------\nAnn 7\n\nac\n");
}

TEST_F(ConsoleTest, ReadKeyGivesExtendedKeysAsZeroThenScanCode) {
  type("{up}a{f1}");
  EXPECT_EQ(pc::console_read_key(), 0);
  EXPECT_EQ(pc::console_read_key(), 0x48);
  EXPECT_EQ(pc::console_read_key(), 'a');
  EXPECT_EQ(pc::console_read_key(), 0);
  EXPECT_EQ(pc::console_read_key(), 0x3B);
  EXPECT_EQ(pc::testing::transcript(), "");  // no echo
}

TEST_F(ConsoleTest, TwoWordsOnOneLineFeedTwoReads) {
  type("Ann Lee{enter}");
  EXPECT_EQ(pc::console_read_word(), "Ann");
  const long after_first = pc::milliseconds_since_start();
  EXPECT_EQ(pc::console_read_word(), "Lee");
  EXPECT_EQ(pc::milliseconds_since_start(), after_first);  // no second line waited for
}

TEST_F(ConsoleTest, BlanksAndEmptyLinesBeforeAWordAreSkipped) {
  type("{enter}   {enter}{tab}  Bob  {enter}");
  EXPECT_EQ(pc::console_read_word(), "Bob");
}

// A line the reader skips leaves the cursor where the typing started, so the
// word that follows is echoed in the field, not at column 0.
TEST_F(ConsoleTest, SkippedLinesLeaveTheCursorInTheField) {
  const char* const scripts[] = {
      "{enter}Ann{enter}",       "{enter}{enter}Ann{enter}", "   {enter}Ann{enter}",
      "{tab} {enter}Ann{enter}", "ab{esc}{enter}Ann{enter}",
  };
  for (const char* script : scripts) {
    pc::testing::reset();
    pc::set_video_mode(4);
    pc::set_cursor(12, 20);
    pc::console_write("----------");
    pc::set_cursor(12, 20);
    type(script);
    EXPECT_EQ(pc::console_read_word(), "Ann") << script;
    EXPECT_TRUE(cell_shows(12, 20, 'A') && cell_shows(12, 21, 'n') && cell_shows(12, 22, 'n'))
        << script;
    EXPECT_TRUE(cell_shows(12, 29, '-')) << script;
    EXPECT_TRUE(cell_shows(13, 0, ' ')) << script;
    EXPECT_EQ(pc::cursor_row(), 12) << script;
    EXPECT_EQ(pc::testing::transcript(), "----------\nAnn\n") << script;
  }
}

TEST_F(ConsoleTest, LineInputEchoesAndBackspaceEdits) {
  pc::set_video_mode(4);
  pc::set_cursor(12, 20);
  pc::console_write("----------");
  pc::set_cursor(12, 20);
  type("Bpx{bs}{bs}obby{bs}{bs}{enter}");
  EXPECT_EQ(pc::console_read_word(), "Bob");
  EXPECT_TRUE(cell_shows(12, 20, 'B'));
  EXPECT_TRUE(cell_shows(12, 22, 'b'));
  EXPECT_TRUE(cell_shows(12, 24, ' '));  // erased by the Backspaces
  EXPECT_TRUE(cell_shows(12, 25, '-'));  // never reached
  EXPECT_EQ(pc::cursor_column(), 0);     // Enter echoes a carriage return
  EXPECT_EQ(pc::cursor_row(), 12);
  EXPECT_EQ(pc::testing::transcript(), "----------\nBob\n");
}

TEST_F(ConsoleTest, EscStartsTheLineAgainAndTheLineHolds127Characters) {
  type("abc{esc}" + std::string(130, 'x') + "{enter}");
  const std::string word = pc::console_read_word();
  EXPECT_EQ(word, std::string(127, 'x'));
}

TEST_F(ConsoleTest, IntegersReadTheWayScanfReadsThem) {
  type("  42 0x1F -7 010{enter}{enter}+3 x9{enter}");
  const int expected[] = {42, 31, -7, 8, 3};
  for (int want : expected) {
    int value = 0;
    ASSERT_TRUE(pc::console_read_int(value));
    EXPECT_EQ(value, want);
  }
  int value = 99;
  EXPECT_FALSE(pc::console_read_int(value));
  EXPECT_EQ(pc::console_read_word(), "x9");  // nothing but blanks was taken
}

}  // namespace
