// The keyboard, the clock, random numbers, the one sequential file, and the
// ways a program ends.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

// ---------------------------------------------------------------------------
// Keyboard, clock and random numbers

namespace {

// A 24-bit linear congruential generator; its state is the last value.
constexpr uint32_t kRandomMultiplier = 16598013;
constexpr uint32_t kRandomIncrement = 12820163;
constexpr uint32_t kRandomMask = 0xFFFFFF;
constexpr double kRandomRange = 16777216.0;
constexpr uint32_t kRandomStart = 0x50000;
uint32_t random_state = kRandomStart;

}  // namespace

namespace {

std::string key_text(uint16_t key) {
  const char code = static_cast<char>(key & 0xFF);
  if (code != 0) return std::string(1, code);
  return std::string(1, '\0') + static_cast<char>(key >> 8);
}

}  // namespace

std::string read_key() {
  if (!pc::bios_key_waiting()) {
    pc::halt();
    return "";
  }
  return key_text(pc::bios_read_key());
}

std::string wait_key() { return key_text(pc::bios_read_key()); }

double clock_seconds() { return pc::seconds_since_midnight(); }

void randomize_from_clock() {
  // Every bit of the time, fractions included, changes the seed.
  uint64_t bits = static_cast<uint64_t>(clock_seconds() * 65536.0);
  bits ^= bits >> 24 ^ bits >> 48;
  random_state = static_cast<uint32_t>(bits) & kRandomMask;
}

double random_fraction() {
  random_state = (random_state * kRandomMultiplier + kRandomIncrement) & kRandomMask;
  return random_state / kRandomRange;
}

// ---------------------------------------------------------------------------
// The sequential file

namespace {

constexpr int kEndOfFileMark = 26;  // Ctrl-Z ends a DOS text file
constexpr std::size_t kLongestItem = 255;

// The open file is held so that it is closed however the program ends, even
// by the PC itself (a closed window, a used-up key script).
struct open_sequential_file {
  pc::DosFile handle;
  std::string name;
  file_mode mode = file_mode::input;
};
open_sequential_file current_file;

// Closes the file without a word: for ways out that report something else.
void drop_file() {
  current_file.handle.discard();
  current_file.name.clear();
}

int next_byte() {
  const int c = std::fgetc(current_file.handle.get());
  if (c == EOF && std::ferror(current_file.handle.get())) {
    runtime_error("cannot read file", current_file.name);
  }
  if (c != kEndOfFileMark) return c;
  std::ungetc(c, current_file.handle.get());  // the mark stays the end for every later read
  return EOF;
}

void put_back(int c) {
  if (c != EOF) std::ungetc(c, current_file.handle.get());
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_line_end(int c) { return c == '\r' || c == '\n'; }

// After an item's last character: a comma, or a line end of CR, LF or CR LF.
void take_separator(int c) {
  if (c == '\r') {
    const int after = next_byte();
    if (after != '\n') put_back(after);
  }
}

}  // namespace

void reset_files() { drop_file(); }

void open_file(const std::string& name, file_mode mode) {
  if (current_file.handle) close_file();
  pc::DosFile handle = pc::dos_open(name.c_str(), mode == file_mode::input ? "rb" : "wb");
  if (!handle)
    runtime_error(mode == file_mode::input ? "file not found" : "cannot create file", name);
  current_file.handle = std::move(handle);
  current_file.name = name;
  current_file.mode = mode;
}

std::string read_item() {
  if (!current_file.handle || current_file.mode != file_mode::input) {
    runtime_error("no file open for reading", current_file.name);
  }
  int c = next_byte();
  while (is_blank(c) || is_line_end(c)) c = next_byte();
  if (c == EOF) runtime_error("input past end", current_file.name);
  std::string item;
  if (c == '"') {
    // A quoted item holds commas and blanks; what follows the closing quote
    // up to the separator is not part of it.
    for (c = next_byte(); c != EOF && c != '"' && !is_line_end(c); c = next_byte()) {
      if (item.size() < kLongestItem) item += static_cast<char>(c);
    }
    if (c == '"') c = next_byte();
    while (c != EOF && c != ',' && !is_line_end(c)) c = next_byte();
    take_separator(c);
    return item;
  }
  // An item ends at its separator, or after 255 characters: the rest is
  // the next item's.
  while (c != EOF && c != ',' && !is_line_end(c)) {
    item += static_cast<char>(c);
    if (item.size() == kLongestItem) break;
    c = next_byte();
  }
  if (item.size() < kLongestItem) take_separator(c);
  while (!item.empty() && is_blank(item.back())) item.pop_back();
  return item;
}

void write_number(int number) {
  if (!current_file.handle || current_file.mode != file_mode::output) {
    runtime_error("no file open for writing", current_file.name);
  }
  const std::string line = number_text(number) + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), current_file.handle.get()) != line.size()) {
    runtime_error("cannot write file", current_file.name);
  }
}

void close_file() {
  if (!current_file.handle) return;
  pc::DosFile handle = std::move(current_file.handle);
  const std::string name = current_file.name;
  const bool writing = current_file.mode == file_mode::output;
  current_file.name.clear();
  // A file with a failed write is dropped with its holder, never put in place.
  const bool failed = std::ferror(handle.get()) != 0 || !handle.close();
  if (writing && failed) runtime_error("cannot write file", name);
}

// ---------------------------------------------------------------------------
// Ending

void reset_runtime() {
  reset_music();
  reset_turtle();
  reset_files();
  random_state = kRandomStart;
}

void end_program() {
  // A file still open is closed first, so a failed write cannot pass as success.
  close_file();
  pc::exit_program(0);
}

void runtime_error(const std::string& message, const std::string& file_name) {
  // Made before the file is dropped: the name may be the open file's own.
  const std::string line = "Error: " + message + (file_name.empty() ? "" : ": " + file_name);
  drop_file();
  print_notice(line);
  pc::exit_program(kRuntimeErrorCode);
}

void read_player_names(std::string& first_name, std::string& last_name) {
  open_file("OUT.DAT", file_mode::input);
  first_name = read_item();
  last_name = read_item();
  close_file();
}

void hand_back_score(int right, int asked) {
  clear_screen();
  open_file("IN.DAT", file_mode::output);
  write_number(right);
  write_number(asked);
  close_file();
  end_program();
}

}  // namespace quizkit
