// The record for the teacher: one CSV line per activity played.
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

std::string read_file(const char* path, std::size_t limit, bool& opened) {
  std::string bytes;
  std::FILE* file = std::fopen(path, "rb");
  opened = file != nullptr;
  if (!file) return bytes;
  char chunk[4096];
  while (bytes.size() < limit) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  std::fclose(file);
  return bytes;
}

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

}  // namespace

Score read_score(bool fresh_in_dat) {
  Score score;
  bool opened = false;
  // The programs' DOS names ignore case; the PC finds either spelling.
  const std::string out = read_file(pc::host_path("out.dat").c_str(), kHandOffLimit, opened);
  std::size_t pos = 0;
  if (next_word(out, pos, score.first_name)) next_word(out, pos, score.last_name);
  if (!fresh_in_dat) return score;
  const std::string in = read_file(pc::host_path("in.dat").c_str(), kHandOffLimit, opened);
  pos = 0;
  score.has_right = next_number(in, pos, score.right);
  score.has_asked = score.has_right && next_number(in, pos, score.asked);
  return score;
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

bool append_result(const std::string& path, const std::string& activity, const Score& score,
                   std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  std::string line;
  const long before = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (before == 0) line = std::string(kResultsHeader) + "\n";
  line += local_time_now() + "," + csv_field(score.first_name) + "," + csv_field(score.last_name) +
          "," + csv_field(activity) + "," + (score.has_right ? std::to_string(score.right) : "") +
          "," + (score.has_asked ? std::to_string(score.asked) : "") + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  const int saved = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = std::strerror(written ? errno : saved);
    // A cut line would run into the next one: the record stays as it was.
    if (before >= 0 && ::truncate(path.c_str(), before) != 0) error += " (the last line is cut)";
    return false;
  }
  return true;
}

}  // namespace driver
