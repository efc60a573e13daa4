// The hand-off files out.dat and in.dat, and the small services that every
// scene of the shell uses.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace {

constexpr const char* kOutDat = "out.dat";
constexpr const char* kInDat = "in.dat";
// Far more than the hand-off files ever hold; a larger file is read this far.
constexpr std::size_t kSmallFileLimit = 64 * 1024;

bool is_blank(unsigned char c) { return std::isspace(c) != 0; }

void skip_blanks(const std::string& bytes, std::size_t& pos) {
  while (pos < bytes.size() && is_blank(static_cast<unsigned char>(bytes[pos]))) ++pos;
}

[[noreturn]] void fail_out_dat(const char* message) {
  pc::console_printf("%s\n", message);
  pc::exit_program(0);
}

}  // namespace

int read_key_no_echo() {
  const int key = pc::console_read_key();
  if (key == 0) pc::console_read_key();  // the scan code of the same key
  return key;
}

void release_shapes(shape_handle first, shape_handle last) {
  for (shape_handle h = last; h >= first; --h) free_shape(h);
}

void allocate_picture_buffers() {
  // Cleared, so that a picture file that ends early leaves black, not
  // whatever the heap held.
  picture_a = static_cast<uint8_t*>(std::calloc(1, kPictureBufferBytes));
  picture_b = static_cast<uint8_t*>(std::calloc(1, kPictureBufferBytes));
  if (picture_a == nullptr || picture_b == nullptr) {
    pc::console_write("Error: not enough memory for a picture buffer\n");
    pc::exit_program(0);
  }
}

void free_picture_buffers() {
  std::free(picture_a);
  std::free(picture_b);
  picture_a = nullptr;
  picture_b = nullptr;
}

int16_t file_exists(const char* name) {
  std::FILE* file = pc::dos_open(name, "rb");
  if (file == nullptr) return 0;
  pc::dos_close(file);
  return 1;
}

void write_out_dat(int16_t item) {
  // The new file takes the old one's place in one step: at no moment is
  // there no out.dat, or half of one.
  std::FILE* file = pc::dos_open(kOutDat, "wb");
  if (file == nullptr) fail_out_dat("Error: Cannot open data file out.dat");
  // Binary with the CR LF of a DOS text file, whatever the host.
  char text[2 * (kNameLength + 2) + 16];
  const int length =
      std::snprintf(text, sizeof text, "%s\r\n%s\r\n%i\r\n", first_name, last_name, item);
  const bool written = length > 0 && static_cast<std::size_t>(length) < sizeof text &&
                       std::fwrite(text, 1, length, file) == static_cast<std::size_t>(length);
  if (!written) pc::dos_discard(file);
  // A short write would hand the activity a cut file as if all were well.
  if (!written || !pc::dos_close(file)) fail_out_dat("Error: Cannot write data file out.dat");
}

bool read_small_file(const char* name, std::string& bytes) {
  bytes.clear();
  std::FILE* file = pc::dos_open(name, "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  while (bytes.size() < kSmallFileLimit) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  const bool failed = std::ferror(file) != 0;
  pc::dos_close(file);
  return !failed;
}

bool scan_word(const std::string& bytes, std::size_t& pos, char* field, int field_size) {
  skip_blanks(bytes, pos);
  if (pos >= bytes.size()) return false;
  int kept = 0;
  while (pos < bytes.size() && !is_blank(static_cast<unsigned char>(bytes[pos]))) {
    if (kept < field_size - 1) field[kept++] = bytes[pos];
    ++pos;
  }
  field[kept] = '\0';
  return true;
}

bool scan_int16(const std::string& bytes, std::size_t& pos, int16_t& value) {
  skip_blanks(bytes, pos);
  if (pos >= bytes.size()) return false;
  // strtol reads the way "%i" does: sign, then decimal, 0x hex or 0 octal.
  const char* start = bytes.c_str() + pos;
  char* end = nullptr;
  const long number = std::strtol(start, &end, 0);
  if (end == start) return false;
  value = static_cast<int16_t>(std::clamp(number, -32768L, 32767L));
  pos += static_cast<std::size_t>(end - start);
  return true;
}

void read_out_dat(int16_t& item) {
  std::string bytes;
  if (!read_small_file(kOutDat, bytes)) fail_out_dat("Error: cannot open data file out.dat");
  std::size_t pos = 0;
  if (!scan_word(bytes, pos, first_name, sizeof first_name) ||
      !scan_word(bytes, pos, last_name, sizeof last_name)) {
    fail_out_dat("Error: no names in data file out.dat");
  }
  if (!scan_int16(bytes, pos, item)) item = -1;
}

void read_in_dat(int16_t& right, int16_t& asked) {
  std::string bytes;
  if (!read_small_file(kInDat, bytes)) {
    pc::console_write("Error:cannot open input data file in.dat\n");
    pc::exit_program(0);
  }
  // Like "%i %i": a number that is not there ends the reading, and what is
  // missing shows as 0.
  right = 0;
  asked = 0;
  std::size_t pos = 0;
  if (scan_int16(bytes, pos, right)) scan_int16(bytes, pos, asked);
}

void draw_name_line(TextDraw draw) {
  const int first_length = static_cast<int>(std::strlen(first_name));
  const int line_length = first_length + static_cast<int>(std::strlen(last_name)) + 1;
  int16_t x = static_cast<int16_t>(160 - (line_length / 2) * 8);
  draw(first_name, x, 101, 2);
  x = static_cast<int16_t>(x + 8 * first_length + 8);
  draw(last_name, x, 101, 2);
}

void draw_scores(TextDraw draw) {
  int16_t right = 0;
  int16_t asked = 0;
  read_in_dat(right, asked);
  char number[8];
  std::snprintf(number, sizeof number, "%2i", right);
  draw(number, 136, 137, 2);
  std::snprintf(number, sizeof number, "%2i", asked);
  draw(number, 122, 147, 2);
}
