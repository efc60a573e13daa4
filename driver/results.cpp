// The record for the teacher: one CSV line per activity played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "driver/driver.h"

namespace driver {

namespace {

// Far more than the hand-off files ever hold; a larger one is read this far.
constexpr std::size_t kHandOffLimit = 64 * 1024;

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool next_word(const std::string& text, std::size_t& pos, std::string& word) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  const std::size_t start = pos;
  while (pos < text.size() && !is_blank(text[pos])) ++pos;
  word = text.substr(start, pos - start);
  return true;
}

// A number the way the menu reads in.dat, kept in the 16 bits it shows.
bool next_number(const std::string& text, std::size_t& pos, int& value) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  const char* start = text.c_str() + pos;
  char* end = nullptr;
  const long number = std::strtol(start, &end, 0);
  if (end == start) return false;
  value = static_cast<int>(std::clamp(number, -32768L, 32767L));
  pos += static_cast<std::size_t>(end - start);
  return true;
}

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// A hand-off file of the current folder, by its DOS name (case ignored).
bool read_hand_off(const char* dos_name, std::string& bytes, std::string& error) {
  std::string reason;
  if (pc::read_host_file(pc::written_path(dos_name), kHandOffLimit, bytes, reason)) return true;
  error = "cannot read " + std::string(dos_name) + ": " + reason;
  return false;
}

}  // namespace

std::string name_as_shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // The programs keep a name as a C string.
    if (c == '\0') break;
    text += pc::character_as_text(static_cast<uint8_t>(c));
  }
  return text;
}

bool read_names(Score& score, std::string& error) {
  std::string out;
  if (!read_hand_off("out.dat", out, error)) return false;
  std::size_t pos = 0;
  std::string first, last;
  if (next_word(out, pos, first)) next_word(out, pos, last);
  score.first_name = name_as_shown(first);
  score.last_name = name_as_shown(last);
  return true;
}

bool read_numbers(Score& score, std::string& error) {
  std::string in;
  if (!read_hand_off("in.dat", in, error)) return false;
  std::size_t pos = 0;
  score.has_right = next_number(in, pos, score.right);
  score.has_asked = score.has_right && next_number(in, pos, score.asked);
  return true;
}

// A spreadsheet takes a cell that starts with one of these for a formula,
// which a name from out.dat must never become.
bool reads_as_formula(const std::string& text) {
  return !text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos;
}

std::string csv_field(const std::string& raw) {
  const std::string text = reads_as_formula(raw) ? "'" + raw : raw;
  const bool quoted = text.find_first_of(",\"\r\n") != std::string::npos ||
                      (!text.empty() && (is_blank(text.front()) || is_blank(text.back())));
  if (!quoted) return text;
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

namespace {

bool write_all(int fd, const std::string& bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

bool append_result(const std::string& path, const std::string& activity, const Score& score,
                   std::string& error) {
  // The record is added to, never replaced, so only a plain file of its own
  // will do: never one that a link names.
  const int fd = pc::open_regular_file(path, O_RDWR | O_APPEND | O_CREAT, false);
  if (fd < 0) {
    error = pc::file_error_text(errno);
    return false;
  }
  // Games sharing the folder add their lines one at a time; each line is
  // one write at the end all the same, should the lock not come.
  pc::lock_for_a_while(fd);
  struct stat info {};
  const off_t before = ::fstat(fd, &info) == 0 ? info.st_size : -1;
  std::string line;
  if (before == 0) line = std::string(kResultsHeader) + "\n";
  // An editor may have saved the file without its last line end.
  char last = '\n';
  if (before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n' && last != '\r')
    line += "\n";
  line += local_time_now() + "," + csv_field(score.first_name) + "," + csv_field(score.last_name) +
          "," + csv_field(activity) + "," + (score.has_right ? std::to_string(score.right) : "") +
          "," + (score.has_asked ? std::to_string(score.asked) : "") + "\n";
  std::size_t written = 0;
  bool ok = write_all(fd, line, written);
  int reason = errno;
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    error = std::strerror(reason);
    // A cut line would run into the next one: the record stays as it was.
    if (written > 0 && (before < 0 || ::ftruncate(fd, before) != 0))
      error += " (the last line is cut)";
  }
  if (::close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace driver
