// The screen, text at the cursor and how numbers print.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

namespace {

constexpr int kGraphicsMode = 4;
constexpr int kFieldMark = '#';

}  // namespace

void set_screen() {
  pc::set_video_mode(kGraphicsMode);  // clears the screen and homes the cursor
  pc::set_palette(0);
  pc::set_background(0);
}

void clear_screen() {
  std::memset(pc::screen_memory(), 0, pc::kScreenMemoryBytes);
  pc::set_cursor(0, 0);
}

void move_cursor(int row, int column) {
  // A place off the grid is taken as its nearest cell, so text never lands
  // outside the screen.
  if (row < 1) row = 1;
  if (row > pc::kTextRows) row = pc::kTextRows;
  if (column < 1) column = 1;
  if (column > pc::kGraphicsColumns) column = pc::kGraphicsColumns;
  pc::set_cursor(row - 1, column - 1);
}

void print_text(const std::string& text, bool line_end) {
  for (char c : text) pc::console_put_char(c);
  if (line_end) {
    pc::console_put_char('\r');
    pc::console_put_char('\n');
  }
}

int cursor_row() { return pc::cursor_row() + 1; }
int cursor_column() { return pc::cursor_column() + 1; }

std::string number_text(int number) {
  const long long value = number;
  return (value < 0 ? "-" : " ") + std::to_string(std::llabs(value)) + " ";
}

void print_formatted(const std::string& format, int number) {
  const std::size_t start = format.find(kFieldMark);
  if (start == std::string::npos) {
    print_text(format + number_text(number));
    return;
  }
  std::size_t end = start;
  while (end < format.size() && format[end] == kFieldMark) ++end;
  const std::size_t width = end - start;
  std::string digits = std::to_string(number);
  // A number wider than its field is printed whole, marked with "%".
  if (digits.size() > width) {
    digits = "%" + digits;
  } else {
    digits.insert(0, width - digits.size(), ' ');
  }
  print_text(format.substr(0, start) + digits + format.substr(end));
}

void print_notice(const std::string& text) {
  if (pc::cursor_column() != 0) print_text("", true);
  print_text(text, true);
}

void print_at(int row, int column, const std::string& text, bool line_end) {
  move_cursor(row, column);
  print_text(text, line_end);
}

}  // namespace quizkit
