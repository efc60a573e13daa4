// DOS standard output and input: teletype output at the cursor in both
// modes, the transcript, one-key reads and line input with a word and number
// reader on top.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr int kLineInputCapacity = 127;
constexpr int kBellDivisor = 1331;  // about 896 Hz
constexpr double kBellMicros = 200000.0;
constexpr uint8_t kCursorLeft = 29;

int console_columns(const Adapter& adapter) {
  return adapter.mode == 4 ? kGraphicsColumns : kTextColumns;
}

uint8_t* graphics_row(Adapter& adapter, int y) { return adapter.graphics + screen_row_offset(y); }

// Four pixels of colour 3 or 0 from four bits, leftmost from the high bit.
uint8_t colour3_pixels(int bits) {
  uint8_t out = 0;
  for (int i = 0; i < 4; ++i) {
    if (bits & (8 >> i)) out |= static_cast<uint8_t>(0xC0 >> (2 * i));
  }
  return out;
}

void draw_cell(Adapter& adapter, uint8_t code) {
  const int row = adapter.cursor_row;
  const int column = adapter.cursor_column;
  if (adapter.mode != 4) {
    adapter.text[row][column] = static_cast<uint16_t>(0x0700 | code);
    return;
  }
  const uint8_t* glyph = character_glyph(code);
  for (int y = 0; y < 8; ++y) {
    uint8_t* bytes = graphics_row(adapter, row * 8 + y) + column * 2;
    bytes[0] = colour3_pixels(glyph[y] >> 4);
    bytes[1] = colour3_pixels(glyph[y] & 15);
  }
}

void scroll_up_one_line(Adapter& adapter) {
  if (adapter.mode != 4) {
    std::memmove(adapter.text[0], adapter.text[1], sizeof adapter.text[0] * (kTextRows - 1));
    for (uint16_t& cell : adapter.text[kTextRows - 1]) cell = 0x0720;
    return;
  }
  const int last_line = kScreenHeight - 8;
  for (int y = 0; y < last_line; ++y)
    std::memcpy(graphics_row(adapter, y), graphics_row(adapter, y + 8), kScreenRowBytes);
  for (int y = last_line; y < kScreenHeight; ++y)
    std::memset(graphics_row(adapter, y), 0, kScreenRowBytes);
}

void line_feed(Adapter& adapter) {
  if (adapter.cursor_row < kTextRows - 1) {
    ++adapter.cursor_row;
  } else {
    scroll_up_one_line(adapter);
  }
}

void teletype(uint8_t code) {
  Adapter& adapter = machine().adapter;
  const int columns = console_columns(adapter);
  switch (code) {
    case 7:
      sound_bell();
      return;
    case 8:
    case kCursorLeft:  // neither wraps to the line above
      if (adapter.cursor_column > 0) --adapter.cursor_column;
      return;
    case 10:
      line_feed(adapter);
      return;
    case 13:
      adapter.cursor_column = 0;
      return;
    default:
      break;
  }
  if (adapter.cursor_column >= columns) {  // a cursor set past the 40 cells of mode 4
    adapter.cursor_column = 0;
    line_feed(adapter);
  }
  draw_cell(adapter, code);
  if (++adapter.cursor_column >= columns) {
    adapter.cursor_column = 0;
    line_feed(adapter);
  }
}

void transcript_emit_line() {
  Transcript& transcript = machine().console.transcript;
  if (machine().backend) {
    meet_host();
    machine().backend->console_line(transcript.line);
  }
  transcript.line += '\n';
  if (transcript.kept_in_memory) {
    transcript.kept += transcript.line;
  } else {
    std::fwrite(transcript.line.data(), 1, transcript.line.size(), stdout);
    std::fflush(stdout);
  }
  transcript.line.clear();
}

// The transcript keeps what a reader would see: line feeds and carriage
// returns make one line end, a backspace or a cursor left takes back the
// character before it (left, blank, left is how programs erase one).
void transcript_put(uint8_t code) {
  Transcript& transcript = machine().console.transcript;
  const bool after_cr = transcript.after_cr;
  transcript.after_cr = false;
  switch (code) {
    case 7:
      return;
    case 8:
    case kCursorLeft:
      if (!transcript.line.empty()) transcript.line.pop_back();
      return;
    case 10:
      if (!after_cr) transcript_emit_line();
      return;
    case 13:
      if (!transcript.line.empty()) {
        transcript_emit_line();
        transcript.after_cr = true;
      }
      return;
    default:
      transcript.line += static_cast<char>(code);
  }
}

void put_code(uint8_t code) {
  teletype(code);
  transcript_put(code);
}

void echo(const char* text) {
  while (*text) put_code(static_cast<uint8_t>(*text++));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool all_blank(const std::string& line) {
  for (char c : line)
    if (!is_blank(c)) return false;
  return true;
}

// DOS buffered line input: echo, Backspace, Esc to start the line again, and
// Enter, which ends the line and echoes a carriage return. The readers on top
// skip a line of nothing but blanks, so its Enter takes back the blanks and
// goes on waiting where the typing started: a carriage return would send the
// next typing to column 0, over whatever the screen shows there.
std::string read_console_line() {
  std::string line;
  for (;;) {
    const uint16_t key = bios_read_key();
    const uint8_t code = key & 0xFF;
    if (code == 13 && all_blank(line)) {
      for (std::size_t i = 0; i < line.size(); ++i) echo("\b \b");
      line.clear();
      continue;
    }
    if (code == 13) {
      put_code(13);
      return line;
    }
    if (code == 8) {
      if (!line.empty()) {
        line.pop_back();
        echo("\b \b");
      }
    } else if (code == 27) {
      for (std::size_t i = 0; i < line.size(); ++i) echo("\b \b");
      line.clear();
    } else if (code == 9 || code >= 32) {
      if (static_cast<int>(line.size()) >= kLineInputCapacity) {
        sound_bell();
      } else {
        line += static_cast<char>(code);
        put_code(code == 9 ? ' ' : code);
      }
    }
    // Extended keys and other control codes have no place in a line.
  }
}

// Skips blanks and line ends, reading new lines as needed, until the reader
// stands on something.
void skip_blanks_reading_lines() {
  ConsoleInput& input = machine().console.input;
  for (;;) {
    while (input.position < input.line.size() && is_blank(input.line[input.position])) {
      ++input.position;
    }
    if (input.position < input.line.size()) return;
    input.line = read_console_line() + '\n';
    input.position = 0;
  }
}

}  // namespace

void reset_console_input() { machine().console.input = ConsoleInput{}; }

void transcript_end_line() {
  Transcript& transcript = machine().console.transcript;
  if (!transcript.line.empty()) transcript_emit_line();
  transcript.after_cr = false;
}

void sound_bell() { sound_over(kBellDivisor, kBellMicros); }

void console_put_char(char c) {
  const uint8_t code = static_cast<uint8_t>(c);
  if (code == 9) {  // DOS expands tabs to the next multiple of 8 columns
    do {
      put_code(' ');
    } while (machine().adapter.cursor_column % 8 != 0);
    return;
  }
  put_code(code);
}

namespace {

void put_text_char(char c) {
  if (c == '\n') console_put_char('\r');
  console_put_char(c);
}

}  // namespace

void console_write(const char* text) {
  if (!text) return;
  while (*text) put_text_char(*text++);
}

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    for (char c : text) put_text_char(c);
  }
  va_end(args);
}

int console_read_key() {
  ConsoleInput& input = machine().console.input;
  if (input.pending_scan_code >= 0) {
    const int scan = input.pending_scan_code;
    input.pending_scan_code = -1;
    return scan;
  }
  const uint16_t key = bios_read_key();
  if ((key & 0xFF) == 0) {
    input.pending_scan_code = key >> 8;
    return 0;
  }
  return key & 0xFF;
}

std::string console_read_word() {
  ConsoleInput& input = machine().console.input;
  skip_blanks_reading_lines();
  const std::size_t start = input.position;
  while (input.position < input.line.size() && !is_blank(input.line[input.position])) {
    ++input.position;
  }
  return input.line.substr(start, input.position - start);
}

bool console_read_int(int& value) {
  ConsoleInput& input = machine().console.input;
  skip_blanks_reading_lines();
  const char* start = input.line.c_str() + input.position;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(start, &end, 0);
  if (end == start) return false;
  input.position += static_cast<std::size_t>(end - start);
  value = static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
  return true;
}

}  // namespace pc
