// What the run-time's files share among themselves. Private to quizkit/.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace quizkit {

// Reads a draw or music string command by command: letters in either case,
// blanks, tabs and semicolons between them skipped.
struct command_reader {
  const std::string& text;
  std::size_t at = 0;

  void skip_blanks() {
    while (at < text.size() && (text[at] == ' ' || text[at] == ';' || text[at] == '\t')) ++at;
  }
  bool more() {
    skip_blanks();
    return at < text.size();
  }
  // The next character in lower case without taking it; '\0' at the end.
  char peek() {
    skip_blanks();
    return at < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])))
                            : '\0';
  }
  char next_letter() {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[at++])));
  }
  bool digit_here() {
    skip_blanks();
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
  }
};

// A one-line notice on the console that does not end the program, for a
// draw or music string the run-time cannot read.
void print_notice(const std::string& text);
// Clipped filled rectangle with its corners in either order.
void fill_rectangle(long long x1, long long y1, long long x2, long long y2, int colour);

// Each part's state as a program starts with it.
void reset_turtle();
void reset_music();
void reset_files();

}  // namespace quizkit
