// Wrapped and centred text, clearing the lower screen, and pauses by the
// clock.
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kCentreColumn = 21;

}  // namespace

int print_wrapped(const std::string& text, int width, int row, int column, bool single_spacing,
                  wrap_copy copy) {
  std::string rest = text;
  if (static_cast<int>(rest.size()) <= width && column == 0) {
    print_centred(rest, row);
    return row;
  }
  for (;;) {
    move_cursor(row, column);
    if (static_cast<int>(rest.size()) < width) {
      if (copy == wrap_copy::landmarks) {
        print_text(rest, true);
        return row;
      }
      print_text(rest);
      return cursor_row();
    }
    // The last blank or hyphen among the first width characters.
    int j = 0;
    for (int p = width; p >= 1; --p) {
      if (p <= static_cast<int>(rest.size()) && (rest[p - 1] == ' ' || rest[p - 1] == '-')) {
        j = p;
        break;
      }
    }
    if (j == 0) {
      print_text("", true);
      print_text("\aWORD TOO LONG");
      end_program();
    }
    // A hyphen stays at the end of its line.
    const bool drop_blank = copy == wrap_copy::landmarks && rest[j - 1] == ' ';
    print_text(rest.substr(0, drop_blank ? j - 1 : j), true);
    rest = rest.substr(j);
    row += single_spacing ? 1 : 2;
  }
}

centred_text print_centred(const std::string& text, int row) {
  const int length = static_cast<int>(text.size());
  int column = kCentreColumn - length / 2;
  if (column < 1) column = 1;  // a text wider than the screen starts at its left edge
  move_cursor(row, column);
  print_text(text);
  return {column, length};
}

void clear_below(int row) {
  fill_rectangle(0, 8LL * row - 8, pc::kScreenWidth, pc::kScreenHeight, 0);
}

void pause(double seconds) {
  if (!(seconds > 0)) return;
  // Each return of the clock to 0 at midnight gives back the day it took
  // away, so a pause across midnight still ends after its time.
  // The wait starts now, not at the next tick.
  const double end = pc::seconds_since_midnight_at_start() + seconds;
  double last = end - seconds;
  double days = 0;
  for (;;) {
    const double now = clock_seconds();
    if (now < last) days += kSecondsPerDay;
    last = now;
    if (now + days >= end) return;
  }
}

}  // namespace quizkit
