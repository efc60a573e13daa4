// The graphics screen: video services, the row tables, copying pictures to
// the screen, the shared random generator, dissolves and rectangle work.
#include <algorithm>
#include <cstring>

#include "picture/picture.h"
#include "platform/pc.h"

namespace picture {

// Works directly on the interlaced screen memory: whole pictures, dissolves, boxes and scrolls,
// plus the random generator that shuffles the dissolve. init_screen_tables must run first, because
// row lookups go through screen_row, which gives null until then, and most operations skip null
// rows. Horizontal limits are handled apart from that, by clip_columns or by walk_box, so
// coordinates partly off the screen still draw their visible part. An x is in pixels, four to a
// byte, and is split into a byte column and, for boxes, a shift within it.
uint8_t* screen_row_table[kScreenRows];
uint16_t picture_row_table[kScreenRows];
uint16_t dissolve_order[8000];

namespace {

constexpr int kDissolveSteps = 8000;
constexpr int kHalfScreenRows = 100;

// Shared by all callers of random_draw, so a shuffle also moves the sequence on for everyone else.
uint32_t random_state = 1;

// A screen row, or nullptr for a row off the screen (or before the tables
// are built).
uint8_t* screen_row(int y) {
  if (y < 0 || y >= kScreenRows) return nullptr;
  return screen_row_table[y];
}

// A zero or negative count charges no time.
void charge_loop(long iterations) {
  if (iterations > 0) pc::spend_loop_iterations(iterations);
}

// Byte columns [first, last) of a row, cut to the 80 columns of the screen.
struct ColumnSpan {
  int first;
  int last;
};
// Takes longs so that sums of 16-bit values cannot overflow. First -2 with count 8 gives [0, 6); a
// span wholly off the screen comes back empty, with first equal to last, so callers need no extra
// test.
ColumnSpan clip_columns(long first, long count) {
  long last = first + count;
  first = std::max(first, 0L);
  last = std::min(last, long{kRowBytes});
  if (last < first) last = first;
  return {static_cast<int>(first), static_cast<int>(last)};
}

// Combines a pixel-exact box row: `edge_left` applies to byte column c,
// `middle` to c+1 .. c+width-1, `edge_right` to c+width.
template <typename Apply>
void walk_box(int16_t width, int16_t rows, int16_t x, int16_t y, Apply apply) {
  // A box covers width + 1 bytes in each row, since an unaligned one spills into the next byte.
  // With x 5 and width 2, the shift is 1, byte 1 is the left edge, 2 the middle and 3 the right
  // edge.
  if (width < 1 || rows < 1) return;
  const int shift = x & 3;
  const int column = x >> 2;
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = screen_row(y + r);
    if (row == nullptr) continue;
    for (long c = std::max(column, 0); c <= std::min<long>(long{column} + width, kRowBytes - 1);
         ++c) {
      // Judged against the unclipped column, so when the left edge is off the screen the first
      // visible byte is still treated as middle or right.
      const int place = c == column ? 0 : (c == column + width ? 2 : 1);
      apply(row[c], place, shift);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Video services

void set_video_mode(int16_t mode) { pc::set_video_mode(mode); }
void set_palette(int16_t palette) { pc::set_palette(palette); }
void set_background(int16_t colour) { pc::set_background(colour); }
void set_cursor(int16_t row, int16_t column) { pc::set_cursor(row, column); }

// ---------------------------------------------------------------------------
// Tables and whole pictures

void init_screen_tables() {
  // Pictures and the screen share the same row offsets, which is why one offset serves both
  // tables.
  uint8_t* screen = pc::screen_memory();
  for (int y = 0; y < kScreenRows; ++y) {
    const uint16_t offset = static_cast<uint16_t>(pc::screen_row_offset(y));
    picture_row_table[y] = offset;
    screen_row_table[y] = screen + offset;
  }
  free_all_shapes();
}

void show_picture(const uint8_t* buffer) {
  if (buffer == nullptr) return;
  for (int y = 0; y < kScreenRows; ++y) {
    uint8_t* row = screen_row(y);
    // Copies only the 80 visible bytes of each row, leaving the gaps in screen memory alone.
    if (row != nullptr) std::memcpy(row, buffer + picture_row_table[y], kRowBytes);
  }
}

void show_picture_raw(const uint8_t* buffer) {
  if (buffer == nullptr) return;
  // Takes the gaps along too and needs no row tables; the buffer must hold kScreenImageBytes.
  std::memcpy(pc::screen_memory(), buffer, kScreenImageBytes);
}

// ---------------------------------------------------------------------------
// Random numbers

void seed_random() { seed_random_with(static_cast<uint32_t>(pc::milliseconds_since_start() / 10)); }

void seed_random_with(uint32_t seed) { random_state = seed; }

int16_t random_draw() {
  // Unsigned arithmetic wraps at 32 bits, as the generator relies on. From state 1 the next state
  // is 2745024, and its upper half gives a draw of 41.
  random_state = random_state * 214013u + 2531011u;
  return static_cast<int16_t>((random_state >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------
// Dissolves

void make_dissolve_order(int16_t swaps) {
  // Starts from 0 to 7999 in order and only swaps entries, so each position still appears exactly
  // once and a dissolve misses none. With no swaps the dissolve runs row by row.
  for (int i = 0; i < kDissolveSteps; ++i) dissolve_order[i] = static_cast<uint16_t>(i);
  for (int i = 0; i < swaps; ++i) {
    const int a = random_draw() % kDissolveSteps;
    const int b = random_draw() % kDissolveSteps;
    std::swap(dissolve_order[a], dissolve_order[b]);
  }
}

namespace {

// One walk of the dissolve order; `source` null clears, else copies from it.
void dissolve_from(const uint8_t* source, int16_t delay) {
  for (int i = 0; i < kDissolveSteps; ++i) {
    const int v = dissolve_order[i];
    if (v < kDissolveSteps) {
      const int column = v % kRowBytes;
      // Each step handles two bytes 100 rows apart, so 8000 steps cover all 16000. For v = 165
      // these are column 5 of rows 2 and 102.
      for (int y : {v / kRowBytes, v / kRowBytes + kHalfScreenRows}) {
        uint8_t* row = screen_row(y);
        if (row != nullptr) row[column] = source ? source[picture_row_table[y] + column] : 0;
      }
    }
    pc::spend_micros(pc::kDissolveStepMicros);
    charge_loop(delay);
  }
}

}  // namespace

void dissolve_screen(int16_t delay) { dissolve_from(nullptr, delay); }

void dissolve_picture(const uint8_t* buffer, int16_t delay) {
  if (buffer == nullptr) return;
  dissolve_from(buffer, delay);
}

// ---------------------------------------------------------------------------
// Boxes

void xor_box(uint8_t pattern, int16_t width, int16_t rows, int16_t x, int16_t y) {
  // The two edges share one byte's worth of pixels: pattern 0xFF at shift 1 flips 0x3F on the left
  // and 0xC0 on the right. At shift 0 the right part is zero and that byte stays as it is. A
  // second identical call restores the screen.
  walk_box(width, rows, x, y, [pattern](uint8_t& byte, int place, int shift) {
    if (place == 0) byte ^= static_cast<uint8_t>(pattern >> (2 * shift));
    if (place == 1) byte ^= pattern;
    if (place == 2) byte ^= static_cast<uint8_t>((pattern << (8 - 2 * shift)) & 0xFF);
  });
}

void clear_box(int16_t width, int16_t rows, int16_t x, int16_t y) {
  // Masks of the pixels to keep, indexed by shift. At shift 1 the left byte keeps its first pixel
  // and the right byte loses only its first.
  static constexpr uint8_t kKeepLeft[4] = {0x00, 0xC0, 0xF0, 0xFC};
  static constexpr uint8_t kKeepRight[4] = {0xFF, 0x3F, 0x0F, 0x03};
  walk_box(width, rows, x, y, [](uint8_t& byte, int place, int shift) {
    if (place == 0) byte &= kKeepLeft[shift];
    if (place == 1) byte = 0;
    if (place == 2) byte &= kKeepRight[shift];
  });
}

void clear_rect_wide(int16_t x, int16_t y, int16_t width, int16_t rows) {
  // The width counts bytes, rounded down to a multiple of four: 10 clears 8 byte columns, and less
  // than 4 clears nothing.
  const int bytes = (width / 4) * 4;
  if (bytes <= 0) return;
  const ColumnSpan span = clip_columns(x >> 2, bytes);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = screen_row(y + r);
    if (row != nullptr) std::fill(row + span.first, row + span.last, 0);
  }
}

// ---------------------------------------------------------------------------
// Scrolls. Each moves W = (width / 4) x 4 bytes a row; a byte whose source
// or target lies off the screen is not moved.

void scroll_left(int16_t x, int16_t y, int16_t width, int16_t rows) {
  const int bytes = (width / 4) * 4;
  if (bytes <= 0) return;
  const long column = x >> 2;
  // The source starts at column 1 at the earliest, because byte 0 has nowhere to go on its left.
  const ColumnSpan source =
      clip_columns(std::max(column, 1L), column + bytes - std::max(column, 1L));
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = screen_row(y + r);
    if (row == nullptr) continue;
    // Runs left to right so that each byte is read before it is overwritten. With x 40 and width
    // 8, bytes 10 to 17 move to 9 to 16 and byte 17 is cleared.
    for (int c = source.first; c < source.last; ++c) row[c - 1] = row[c];
    const long freed = column + bytes - 1;
    if (freed >= 0 && freed < kRowBytes) row[freed] = 0;
  }
}

void scroll_right(int16_t x, int16_t y, int16_t width, int16_t rows) {
  const int bytes = (width / 4) * 4;
  if (bytes <= 0) return;
  const long column = x >> 2;
  // Stops before byte 79, whose target would be off the row.
  const ColumnSpan source =
      clip_columns(column, std::min(column + bytes, long{kRowBytes - 1}) - column);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = screen_row(y + r);
    if (row == nullptr) continue;
    // Runs right to left for the same reason as scroll_left runs the other way: bytes 10 to 17
    // move to 11 to 18, then byte 10 is cleared.
    for (int c = source.last - 1; c >= source.first; --c) row[c + 1] = row[c];
    if (column >= 0 && column < kRowBytes) row[column] = 0;
  }
}

namespace {

void copy_row_bytes(int from_y, int to_y, ColumnSpan span) {
  const uint8_t* from = screen_row(from_y);
  uint8_t* to = screen_row(to_y);
  // If either row is off the screen nothing is copied, and a visible target keeps its old bytes.
  if (from != nullptr && to != nullptr)
    std::memmove(to + span.first, from + span.first, span.last - span.first);
}

void clear_row_bytes(int y, ColumnSpan span) {
  uint8_t* row = screen_row(y);
  if (row != nullptr) std::fill(row + span.first, row + span.last, 0);
}

}  // namespace

void scroll_up(int16_t x, int16_t y, int16_t width, int16_t rows, int16_t k) {
  const int bytes = (width / 4) * 4;
  if (bytes <= 0 || rows < 1) return;
  const ColumnSpan span = clip_columns(x >> 2, bytes);
  // For a positive k, going from the top down reads each row before it is overwritten. With y 50,
  // rows 10 and k 2, rows 50 to 59 move to 48 to 57, then 59 and 58 are cleared.
  for (int r = 0; r < rows; ++r) copy_row_bytes(y + r, y + r - k, span);
  for (int r = y + rows - 1; r >= y + rows - k; --r) clear_row_bytes(r, span);
}

void scroll_down(int16_t x, int16_t y, int16_t width, int16_t rows, int16_t k) {
  const int bytes = (width / 4) * 4;
  if (bytes <= 0 || rows < 1) return;
  const ColumnSpan span = clip_columns(x >> 2, bytes);
  // Bottom row first, since the targets lie below: with the same numbers, rows 50 to 59 move to 52
  // to 61, then 50 and 51 are cleared.
  for (int r = rows - 1; r >= 0; --r) copy_row_bytes(y + r, y + r + k, span);
  for (int r = y; r < y + k; ++r) clear_row_bytes(r, span);
}

// An n of 3 charges 200 iterations and a negative n none; the long keeps large values from
// overflowing 16 bits.
void busy_delay(int16_t n) { charge_loop((long{n} + 1) * 50); }

}  // namespace picture
