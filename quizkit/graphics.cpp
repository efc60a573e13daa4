// Pixels, lines, boxes, ellipses, fills, image arrays, turtle strings and
// the screen-image file. Every pixel is clipped to the screen on its own, so
// coordinates may lie anywhere.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

namespace {

constexpr long long kWidth = pc::kScreenWidth;
constexpr long long kHeight = pc::kScreenHeight;
constexpr int kImageWidthWord = 0;
constexpr int kImageFirstDataWord = 2;
constexpr int kPixelsPerByte = 4;
constexpr int kBitsPerPixel = 2;
// Radii beyond this only make the loops long; nothing of such an ellipse's
// outline near the screen changes visibly.
constexpr long long kLargestRadius = 1 << 20;
// Numbers of a turtle string are held below this, so no sum overflows.
constexpr long long kLargestTurtleNumber = 1000000000;

bool on_screen(long long x, long long y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

void plot(long long x, long long y, int colour) {
  if (on_screen(x, y)) pc::write_pixel(static_cast<int>(x), static_cast<int>(y), colour & 3);
}

// Both ends included. The minor coordinate is worked out from the step
// number, so only the steps whose major coordinate is on the screen are
// walked, however far away the ends are.
void plot_line(long long x1, long long y1, long long x2, long long y2, int colour) {
  const long long dx = std::llabs(x2 - x1);
  const long long dy = std::llabs(y2 - y1);
  const long long sx = x2 >= x1 ? 1 : -1;
  const long long sy = y2 >= y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const long long major = x_major ? dx : dy;
  const long long minor = x_major ? dy : dx;
  const long long start = x_major ? x1 : y1;
  const long long step = x_major ? sx : sy;
  const long long limit = x_major ? kWidth : kHeight;
  // Steps i with 0 <= start + step * i < limit.
  long long first = 0;
  long long last = major;
  if (step > 0) {
    first = std::max(first, -start);
    last = std::min(last, limit - 1 - start);
  } else {
    first = std::max(first, start - (limit - 1));
    last = std::min(last, start);
  }
  for (long long i = first; i <= last; ++i) {
    const long long along = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    if (x_major) {
      plot(x1 + sx * i, y1 + sy * along, colour);
    } else {
      plot(x1 + sx * along, y1 + sy * i, colour);
    }
  }
}

// The turtle: where the last drawing left off, and its colour.
long long turtle_x = kWidth / 2;
long long turtle_y = kHeight / 2;
int turtle_colour = 3;

}  // namespace

void fill_rectangle(long long x1, long long y1, long long x2, long long y2, int colour) {
  const long long left = std::max(0LL, std::min(x1, x2));
  const long long right = std::min(kWidth - 1, std::max(x1, x2));
  const long long top = std::max(0LL, std::min(y1, y2));
  const long long bottom = std::min(kHeight - 1, std::max(y1, y2));
  for (long long y = top; y <= bottom; ++y) {
    for (long long x = left; x <= right; ++x) plot(x, y, colour);
  }
}

void draw_line(int x1, int y1, int x2, int y2, int colour, line_kind kind) {
  switch (kind) {
    case line_kind::line:
      plot_line(x1, y1, x2, y2, colour);
      return;
    case line_kind::filled_box:
      fill_rectangle(x1, y1, x2, y2, colour);
      return;
    case line_kind::box:
      fill_rectangle(x1, y1, x2, y1, colour);
      fill_rectangle(x1, y2, x2, y2, colour);
      fill_rectangle(x1, y1, x1, y2, colour);
      fill_rectangle(x2, y1, x2, y2, colour);
      return;
  }
}

void set_pixel(int x, int y, int colour) { plot(x, y, colour); }

int point(int x, int y) { return pc::read_pixel(x, y); }

namespace {

// A residual of the largest radii reaches 2^80.
__extension__ typedef __int128 residual_number;

// How far (u, v) lies off the curve b^2 u^2 + a^2 v^2 = a^2 b^2, in the
// curve's own units: negative inside, positive outside.
residual_number residual(long long u, long long v, long long a, long long b) {
  const residual_number a2 = static_cast<residual_number>(a) * a;
  const residual_number b2 = static_cast<residual_number>(b) * b;
  return b2 * u * u + a2 * v * v - a2 * b2;
}

// For 0 <= u <= a: the v in 0..b that lies nearest the curve by its residual
// (the outer one on a tie).
long long nearest_on_curve(long long u, long long a, long long b) {
  if (a == 0) return b;
  const double t = static_cast<double>(u) / static_cast<double>(a);
  long long v =
      static_cast<long long>(static_cast<double>(b) * std::sqrt(std::max(0.0, 1.0 - t * t)));
  v = std::clamp(v, 0LL, b);
  while (v > 0 && residual(u, v, a, b) > 0) --v;
  while (v < b && residual(u, v + 1, a, b) <= 0) ++v;
  if (v < b && residual(u, v + 1, a, b) <= -residual(u, v, a, b)) ++v;
  return v;
}

}  // namespace

void draw_ellipse(int x, int y, int r, int colour, double aspect) {
  if (r < 0 || !(aspect >= 0) || !std::isfinite(aspect)) return;
  const long long rx = std::min<long long>(r, kLargestRadius);
  const long long ry =
      std::llround(std::min(static_cast<double>(r) * aspect, static_cast<double>(kLargestRadius)));
  // The outline holds, in every column, the row nearest the curve and, in
  // every row, the column nearest it. So the top row runs flat as far as the
  // curve stays nearer to it than to the row below, instead of a lone pixel.
  // Rows are walked from the top; column is the last one whose nearest row is
  // at or above the current row.
  long long column = 0;
  long long column_row = nearest_on_curve(0, rx, ry);
  long long outer_above = -1;
  for (long long dy = ry; dy >= 0; --dy) {
    while (column < rx) {
      const long long next_row = nearest_on_curve(column + 1, rx, ry);
      if (next_row < dy) break;
      ++column;
      column_row = next_row;
    }
    const long long flat_end = column_row == dy ? column : -1;
    const long long outer = std::max(flat_end, nearest_on_curve(dy, ry, rx));
    // Each row's run reaches in to one pixel beyond the end of the row
    // further out, so the outline is closed corner to corner: a fill inside
    // cannot leak out.
    const long long inner = std::min(outer, outer_above + 1);
    outer_above = outer;
    const bool above_off = y - dy < 0 || y - dy >= kHeight;
    const bool below_off = y + dy < 0 || y + dy >= kHeight;
    if (above_off && below_off) continue;
    for (long long dx = inner; dx <= outer; ++dx) {
      plot(x + dx, y - dy, colour);
      plot(x - dx, y - dy, colour);
      plot(x + dx, y + dy, colour);
      plot(x - dx, y + dy, colour);
    }
  }
}

void flood_fill(int x, int y, int fill, int border) {
  border &= 3;
  if (!on_screen(x, y) || pc::read_pixel(x, y) == border) return;
  // Pixels already reached are never taken again, so a region that already
  // has the fill colour ends like any other.
  std::vector<uint8_t> reached(static_cast<std::size_t>(kWidth * kHeight), 0);
  std::vector<int> pending;
  auto reach = [&](long long px, long long py) {
    if (!on_screen(px, py)) return;
    const std::size_t index = static_cast<std::size_t>(py * kWidth + px);
    if (reached[index]) return;
    reached[index] = 1;
    if (pc::read_pixel(static_cast<int>(px), static_cast<int>(py)) == border) return;
    pending.push_back(static_cast<int>(index));
  };
  reach(x, y);
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const long long px = index % kWidth;
    const long long py = index / kWidth;
    plot(px, py, fill);
    reach(px - 1, py);
    reach(px + 1, py);
    reach(px, py - 1);
    reach(px, py + 1);
  }
}

// ---------------------------------------------------------------------------
// Image arrays

namespace {

int row_bytes(int width) { return (width + kPixelsPerByte - 1) / kPixelsPerByte; }

int image_byte(const image_array& image, std::size_t k) {
  const uint16_t word = static_cast<uint16_t>(image[kImageFirstDataWord + k / 2]);
  return k % 2 == 0 ? word & 0xFF : word >> 8;
}

void set_image_byte(image_array& image, std::size_t k, int value) {
  uint16_t word = static_cast<uint16_t>(image[kImageFirstDataWord + k / 2]);
  if (k % 2 == 0) {
    word = static_cast<uint16_t>((word & 0xFF00) | (value & 0xFF));
  } else {
    word = static_cast<uint16_t>((word & 0x00FF) | (value & 0xFF) << 8);
  }
  image[kImageFirstDataWord + k / 2] = static_cast<int16_t>(word);
}

int pixel_shift(int column) { return 8 - kBitsPerPixel * (column % kPixelsPerByte + 1); }

}  // namespace

int image_words(int width, int height) {
  if (width <= 0 || height <= 0) return kImageFirstDataWord;
  const long long bytes = static_cast<long long>(row_bytes(width)) * height;
  return kImageFirstDataWord + static_cast<int>((bytes + 1) / 2);
}

void get_image(int x1, int y1, int x2, int y2, image_array& image) {
  // Only the part of the rectangle that lies on the screen is taken.
  const long long left = std::max(0LL, static_cast<long long>(std::min(x1, x2)));
  const long long right = std::min(kWidth - 1, static_cast<long long>(std::max(x1, x2)));
  const long long top = std::max(0LL, static_cast<long long>(std::min(y1, y2)));
  const long long bottom = std::min(kHeight - 1, static_cast<long long>(std::max(y1, y2)));
  const int width = right >= left ? static_cast<int>(right - left + 1) : 0;
  const int height = bottom >= top && width > 0 ? static_cast<int>(bottom - top + 1) : 0;
  image.assign(static_cast<std::size_t>(image_words(width, height)), 0);
  image[kImageWidthWord] = static_cast<int16_t>(width * kBitsPerPixel);
  image[kImageHeightWord] = static_cast<int16_t>(height);
  const int bytes = row_bytes(width);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::size_t k = static_cast<std::size_t>(row) * bytes + column / kPixelsPerByte;
      const int colour =
          pc::read_pixel(static_cast<int>(left) + column, static_cast<int>(top) + row);
      set_image_byte(image, k, image_byte(image, k) | colour << pixel_shift(column));
    }
  }
}

void put_image(int x, int y, const image_array& image, put_action action) {
  if (image.size() < kImageFirstDataWord) return;
  const int width = image[kImageWidthWord] / kBitsPerPixel;
  const int height = image[kImageHeightWord];
  if (width <= 0 || height <= 0) return;
  const int bytes = row_bytes(width);
  // Rows that the array does not hold are not drawn, whatever word 1 says.
  const std::size_t held = (image.size() - kImageFirstDataWord) * 2;
  const int rows = static_cast<int>(std::min<std::size_t>(height, held / bytes));
  for (int row = 0; row < rows; ++row) {
    const long long py = static_cast<long long>(y) + row;
    if (py < 0 || py >= kHeight) continue;
    for (int column = 0; column < width; ++column) {
      const long long px = static_cast<long long>(x) + column;
      if (px < 0 || px >= kWidth) continue;
      const std::size_t k = static_cast<std::size_t>(row) * bytes + column / kPixelsPerByte;
      const int colour = image_byte(image, k) >> pixel_shift(column) & 3;
      const int sx = static_cast<int>(px);
      const int sy = static_cast<int>(py);
      switch (action) {
        case put_action::copy:
          pc::write_pixel(sx, sy, colour);
          break;
        case put_action::inverted:
          pc::write_pixel(sx, sy, 3 - colour);
          break;
        case put_action::exclusive:
          pc::write_pixel(sx, sy, pc::read_pixel(sx, sy) ^ colour);
          break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Turtle strings

namespace {

struct turtle_reader : command_reader {
  long long number() {
    long long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      value = std::min(kLargestTurtleNumber, value * 10 + (text[at] - '0'));
      ++at;
    }
    return value;
  }
  // An optional sign, then digits; false when no digits stand there.
  bool signed_number(long long& value, bool& has_sign) {
    skip_blanks();
    int sign = 1;
    has_sign = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      sign = text[at] == '-' ? -1 : 1;
      has_sign = true;
      ++at;
    }
    if (!digit_here()) return false;
    value = sign * number();
    return true;
  }
};

struct direction {
  char letter;
  int dx;
  int dy;
};
constexpr direction kDirections[] = {{'u', 0, -1}, {'d', 0, 1}, {'l', -1, 0}, {'r', 1, 0},
                                     {'e', 1, -1}, {'f', 1, 1}, {'g', -1, 1}, {'h', -1, -1}};

const direction* find_direction(char letter) {
  for (const direction& d : kDirections) {
    if (d.letter == letter) return &d;
  }
  return nullptr;
}

// Carries out one command; false when the string cannot be read on.
bool turtle_command(turtle_reader& in) {
  bool blank = false;    // move without drawing
  bool go_back = false;  // draw, then return to where it started
  char letter = in.next_letter();
  while (letter == 'b' || letter == 'n') {
    (letter == 'b' ? blank : go_back) = true;
    if (!in.more()) return false;
    letter = in.next_letter();
  }
  long long to_x = turtle_x;
  long long to_y = turtle_y;
  if (letter == 'c') {
    if (!in.digit_here()) return false;
    const long long colour = in.number();
    if (colour > 3) return false;
    turtle_colour = static_cast<int>(colour);
    return !blank && !go_back;
  }
  if (letter == 'm') {
    long long x = 0, y = 0;
    bool relative = false, y_sign = false;
    if (!in.signed_number(x, relative)) return false;
    in.skip_blanks();
    if (in.at >= in.text.size() || in.text[in.at] != ',') return false;
    ++in.at;
    if (!in.signed_number(y, y_sign)) return false;
    to_x = relative ? turtle_x + x : x;
    to_y = relative ? turtle_y + y : y;
  } else if (const direction* d = find_direction(letter)) {
    const long long n = in.digit_here() ? in.number() : 1;
    to_x = turtle_x + d->dx * n;
    to_y = turtle_y + d->dy * n;
  } else {
    return false;
  }
  if (!blank) plot_line(turtle_x, turtle_y, to_x, to_y, turtle_colour);
  if (!go_back) {
    turtle_x = to_x;
    turtle_y = to_y;
  }
  return true;
}

}  // namespace

void reset_turtle() {
  turtle_x = kWidth / 2;
  turtle_y = kHeight / 2;
  turtle_colour = 3;
}

void draw_path(const std::string& commands) {
  turtle_reader in{{commands}};
  while (in.more()) {
    const std::size_t start = in.at;
    if (!turtle_command(in)) {
      print_notice("Error: bad draw command at character " + std::to_string(start + 1));
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The screen-image file

void load_screen_file(const std::string& name) {
  pc::DosFile file = pc::dos_open(name.c_str(), "rb");
  if (!file) runtime_error("file not found", name);
  uint8_t header[pc::kScreenImageHeaderBytes];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
    runtime_error("file too short", name);
  }
  if (header[0] != pc::kScreenImageKind) runtime_error("not a screen-image file", name);
  const uint8_t* length_word = header + pc::kScreenImageLengthByte;
  const int length = length_word[0] | length_word[1] << 8;
  const std::size_t wanted = static_cast<std::size_t>(std::min(length, pc::kScreenMemoryBytes));
  // Read whole before the screen is touched: a short file shows nothing of it.
  std::vector<uint8_t> image(wanted);
  if (std::fread(image.data(), 1, wanted, file.get()) != wanted) {
    runtime_error("file too short", name);
  }
  std::copy(image.begin(), image.end(), pc::screen_memory());
}

}  // namespace quizkit
