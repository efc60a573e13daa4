// The quiz run-time: what the quizzes and our own activities take for their
// screen, graphics, keyboard, sound, clock, random numbers and sequential
// files, and the routines they share for typed answers, text layout and pauses.
//
// Text positions are rows 1-25 and columns 1-40 of 8x8 cells on the graphics
// screen; pixels are x 0-319 and y 0-199, colours 0-3 of palette 0. Drawing
// never reaches outside the screen, whatever the coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quizkit {

// ---------------------------------------------------------------------------
// Screen and text

// Graphics mode, 40 columns, palette 0, black background, cleared, cursor on.
void set_screen();
// Clears the screen and homes the cursor.
void clear_screen();
void move_cursor(int row, int column);
// Prints at the cursor in colour 3 on colour-0 cells, wrapping at column 40
// and scrolling at row 25. Code 7 beeps, 29 moves one cell left (no wrap
// back past column 1), 13 ends the line; with line_end a line end follows.
void print_text(const std::string& text, bool line_end = false);
// "####" right-aligns the number in 4 cells; a number too wide for its
// field is printed whole, after a "%".
void print_formatted(const std::string& format, int number);
// The cursor to (row, column), then print_text.
void print_at(int row, int column, const std::string& text, bool line_end = false);
int cursor_row();
int cursor_column();
// How a number prints: a blank or "-" for its sign, the digits, a blank.
std::string number_text(int number);

// ---------------------------------------------------------------------------
// Graphics

enum class line_kind { line, box, filled_box };
void draw_line(int x1, int y1, int x2, int y2, int colour, line_kind kind = line_kind::line);
void set_pixel(int x, int y, int colour);
// Colour 0-3 at (x, y); 0 outside the screen.
int point(int x, int y);
// Horizontal radius r, vertical radius r times aspect.
void draw_ellipse(int x, int y, int r, int colour, double aspect = 1.0);
// Paints with fill every pixel 4-connected to (x, y) that is not of the
// border colour. A seed on the border colour paints nothing.
void flood_fill(int x, int y, int fill, int border);

// An image array: word 0 width times 2, word 1 height, then the rows top
// down, four pixels a byte (leftmost in the high bits), each row padded to a
// whole byte; the bytes are kept in words low byte first.
using image_array = std::vector<int16_t>;
// Words an image of w by h pixels needs.
int image_words(int width, int height);
// The rectangle between the two corners into image (resized to fit).
void get_image(int x1, int y1, int x2, int y2, image_array& image);
enum class put_action { copy, inverted, exclusive };
// Draws the image with its top left at (x, y): copy, inverted copy (colour c
// as 3 - c) or XOR. Only the rows that word 1 gives are drawn.
void put_image(int x, int y, const image_array& image, put_action action);
// Turtle strings, case ignored: "bm x,y" moves without drawing, "c n" sets
// the colour, "r l u d e f g h n" draw n + 1 pixels and stay at the far end.
void draw_path(const std::string& commands);
// A screen-image file's image into screen memory from the start, as many
// bytes as its header gives. A missing or short file is the run-time's
// error report.
void load_screen_file(const std::string& name);

// ---------------------------------------------------------------------------
// Sound

// Music strings: "mb" background (the default waits for the notes), "mf"
// foreground, "l n" note length 1/n, "t n" tempo (default 120 quarter notes
// a minute), "n k" note k at 440 x 2^((k-46)/12) Hz (0 a rest), "p n" a rest,
// "o n" octave and the letters a-g with "#", "+", "-" and dots.
void play_tune(const std::string& music);
// The clock ticks that tone lengths count: the quizzes' round 18.2 a second,
// not the timer's exact rate (pc::kTimerHz), so a tone lasts as the quizzes
// were timed.
constexpr double kToneTicksPerSecond = 18.2;
// A tone for a number of clock ticks; it waits for the tones before it and
// ends before the program goes on.
void play_tone(double hertz, double ticks);
void beep();

// ---------------------------------------------------------------------------
// Keyboard, clock and random numbers

// Never waits: "" when no key is there, one character, or a 0 character and
// the scan code for an extended key. An empty answer lets the machine idle
// until its next interrupt, so a polling loop never spins.
std::string read_key();
// The next key in the same form, waiting for it: for a loop that does
// nothing else until a key comes, which lets a window sleep between keys.
std::string wait_key();
double clock_seconds();
void randomize_from_clock();
// 0 <= value < 1.
double random_fraction();

// ---------------------------------------------------------------------------
// Sequential files (one open at a time)

enum class file_mode { input, output };
// A file that cannot be opened is the run-time's error report.
void open_file(const std::string& name, file_mode mode);
// The next item: it ends at a comma or a line end, blanks around it
// dropped. Reading past the end is the run-time's error report.
std::string read_item();
// The number as print_text shows it, then CR LF.
void write_number(int number);
// A file that cannot be written to the end is the run-time's error report.
void close_file();

// Puts the run-time's own state back to what a program starts with: music
// mode, note length, tempo and octave, the turtle's point and colour, the
// random numbers, and no open file. Each program's entry calls it first, so a
// second program in the same process starts afresh.
void reset_runtime();
// The hand-off with the menu: OUT.DAT's first two items, the player's first
// and last name as the menu wrote them.
void read_player_names(std::string& first_name, std::string& last_name);
// An activity's start: the screen set, the player's names read from OUT.DAT
// in the form the screen can show (shown_name), the screen set again, and the
// random numbers seeded from the clock.
void start_activity(std::string& first_name, std::string& last_name);
// Clears the screen, writes IN.DAT (the right answers, then the questions
// judged, each a line) and ends the program.
[[noreturn]] void hand_back_score(int right, int asked);

// Ends the program (code 0). Never returns.
[[noreturn]] void end_program();
// The run-time's own error report: one line naming the trouble and the file,
// then the program ends with kRuntimeErrorCode.
constexpr int kRuntimeErrorCode = 1;
[[noreturn]] void runtime_error(const std::string& message, const std::string& file_name);

// ---------------------------------------------------------------------------
// Typed answers

// Called on Esc; it ends the game and never returns.
using escape_handler = void (*)();

// Echoes and returns 1 to limit characters typed at the cursor, taking only
// the allowed ones (empty: blank, apostrophe, "-" to ":", letters). Enter
// ends it, Backspace, left arrow and Delete take back a character, Esc calls
// on_escape. With empty_ends, Enter on nothing typed returns "".
std::string read_answer(const std::string& allowed, int limit, escape_handler on_escape,
                        bool empty_ends = false);
// The answer area for an expected answer of n characters.
void show_answer_field(int n);
// Counts the answer in asked; right when typed has limit characters, each
// equal to the expected one or to its checking form (code + 32 for every
// character but a blank).
bool check_answer(const std::string& expected, const std::string& typed, int limit, int& asked);

// The answer record: every answer judged is reported here once, with what
// was asked (way: how, where an activity asks in several ways), what was
// answered and whether it was right. Under the driver it joins the
// teacher's record; a program run alone records nothing. It changes nothing
// the program shows, and takes no time on its clock.
void record_answer(const std::string& item, const std::string& given, bool right,
                   const std::string& way = "");

// ---------------------------------------------------------------------------
// Text layout and pauses

// The states quiz's copy notes the row of the cursor after a short last
// piece and prints a line's closing blank; the landmarks copy ends the short
// last piece with a line end and drops the closing blank.
enum class wrap_copy { states, landmarks };
// Prints text wrapped at width from (row, column), column 0 centring a text
// that fits; double spacing unless single. A word longer than the width
// beeps, says "WORD TOO LONG" and ends the program. Returns the row on which
// the text ended.
int print_wrapped(const std::string& text, int width, int row, int column, bool single_spacing,
                  wrap_copy copy = wrap_copy::states);
struct centred_text {
  int column;
  int length;
};
centred_text print_centred(const std::string& text, int row);
// Colour 0 from the top of text row r to the bottom of the screen.
void clear_below(int row);
// Returns when the seconds have passed on the clock, across midnight too;
// keys typed meanwhile stay in the keyboard buffer.
void pause(double seconds);

}  // namespace quizkit

// Zun's stage, which every activity shares, is part of this header.
#include "quizkit/stage.h"
