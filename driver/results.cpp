// The record for the teacher: one CSV line per activity played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "driver/driver.h"
#include "handoff/handoff.h"

namespace driver {

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string local_time_text(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string local_time_now() { return local_time_text(std::time(nullptr)); }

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
  if (!handoff::read_written_file(handoff::kOutDat, out, error)) return false;
  const handoff::OutDat names = handoff::parse_out_dat(out);
  score.first_name = name_as_shown(names.first_name);
  score.last_name = name_as_shown(names.last_name);
  return true;
}

bool read_numbers(Score& score, std::string& error) {
  std::string in;
  if (!handoff::read_written_file(handoff::kInDat, in, error)) return false;
  const handoff::InDat numbers = handoff::parse_in_dat(in);
  score.has_right = numbers.right.has_value();
  score.has_asked = numbers.asked.has_value();
  score.right = numbers.right.value_or(0);
  score.asked = numbers.asked.value_or(0);
  return true;
}

// A spreadsheet takes a cell that starts with one of these for a formula,
// which a name from out.dat must never become (choices: [formula-guard]).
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

std::string result_line(const std::string& activity, const Score& score) {
  return local_time_now() + "," + csv_field(score.first_name) + "," + csv_field(score.last_name) +
         "," + csv_field(activity) + "," + (score.has_right ? std::to_string(score.right) : "") +
         "," + (score.has_asked ? std::to_string(score.asked) : "") + "\n";
}

bool append_result(const std::string& path, const std::string& activity, const Score& score,
                   std::string& error) {
  return append_lines(path, kResultsHeader, result_line(activity, score), error);
}

bool append_lines(const std::string& path, const char* header, const std::string& lines,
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
  if (before == 0) line = std::string(header) + "\n";
  // An editor may have saved the file without its last line end.
  char last = '\n';
  if (before > 0 && ::pread(fd, &last, 1, before - 1) == 1 && last != '\n' && last != '\r')
    line += "\n";
  line += lines;
  std::size_t written = 0;
  bool ok = pc::write_all(fd, line.data(), line.size(), &written);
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
