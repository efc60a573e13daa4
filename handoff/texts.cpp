// What the hand-off files hold, as bytes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "handoff/handoff.h"

namespace handoff {

namespace {

// Turns names, scores and judged answers into the bytes of the hand-off files and back, opening no
// file itself. The parsers for out.dat and in.dat walk the bytes with one position that scan_word
// and scan_int16 move on, so fields must be asked for in file order. A missing field ends the
// parse early and stays empty. Answer lines are split at tabs instead, and their parser refuses a
// line that lacks a field or has one too many.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void skip_blanks(const std::string& bytes, std::size_t& pos) {
  while (pos < bytes.size() && is_blank(bytes[pos])) ++pos;
}

// As the quizzes' run-time prints a number.
std::string number_text(int number) {
  // The sign's place is filled either way: 5 becomes " 5 " and -3 becomes "-3 ".
  return (number < 0 ? "" : " ") + std::to_string(number) + " ";
}

}  // namespace

std::string program_file_name(int item) { return std::string(kPrograms[item]) + ".exe"; }

bool scan_word(const std::string& bytes, std::size_t& pos, std::string& word) {
  skip_blanks(bytes, pos);
  if (pos >= bytes.size()) return false;
  const std::size_t start = pos;
  while (pos < bytes.size() && !is_blank(bytes[pos])) ++pos;
  word = bytes.substr(start, pos - start);
  return true;
}

bool scan_int16(const std::string& bytes, std::size_t& pos, int16_t& value) {
  skip_blanks(bytes, pos);
  if (pos >= bytes.size()) return false;
  const char* start = bytes.c_str() + pos;
  char* end = nullptr;
  const long number = std::strtol(start, &end, 0);
  // strtol leaves end at start when no number stands there; value is then untouched.
  if (end == start) return false;
  // Clamped before the cast, which would otherwise wrap: 40000 becomes 32767, not -25536.
  value = static_cast<int16_t>(std::clamp(number, -32768L, 32767L));
  // Moves past the number alone, not the whole word: "12abc" gives 12 and leaves pos at the a.
  pos += static_cast<std::size_t>(end - start);
  return true;
}

void keep_in_field(std::string_view word, char* field, std::size_t field_size) {
  // field_size must be at least 1, as 0 - 1 would wrap to a huge size. A ten-byte word in a field
  // of 8 keeps 7 bytes.
  const std::size_t kept = std::min(word.size(), field_size - 1);
  std::memcpy(field, word.data(), kept);
  field[kept] = '\0';
}

OutDat parse_out_dat(const std::string& bytes) {
  OutDat out;
  std::size_t pos = 0;
  // The && keeps a later field from being read in an earlier one's place: bytes holding one word
  // give a first name and no item.
  if (scan_word(bytes, pos, out.first_name) && scan_word(bytes, pos, out.last_name)) {
    int16_t item = 0;
    if (scan_int16(bytes, pos, item)) out.item = item;
  }
  return out;
}

std::string out_dat_text(std::string_view first_name, std::string_view last_name, int item) {
  return std::string(first_name) + "\r\n" + std::string(last_name) + "\r\n" + std::to_string(item) +
         "\r\n";
}

InDat parse_in_dat(const std::string& bytes) {
  InDat in;
  std::size_t pos = 0;
  int16_t number = 0;
  if (!scan_int16(bytes, pos, number)) return in;
  in.right = number;
  if (scan_int16(bytes, pos, number)) in.asked = number;
  return in;
}

std::string in_dat_text(int right, int asked) {
  return number_text(right) + "\r\n" + number_text(asked) + "\r\n";
}

namespace {

constexpr char kAnswerSeparator = '\t';
constexpr int kAnswerFields = 5;

std::string answer_text(std::string_view text) {
  std::string kept(text);
  for (char& c : kept) {
    if (c == kAnswerSeparator || c == '\r' || c == '\n') c = ' ';
  }
  return kept;
}

}  // namespace

std::string answer_line_text(const AnswerNote& note) {
  const std::string tab(1, kAnswerSeparator);
  return std::to_string(note.ms) + tab + (note.right ? "1" : "0") + tab + answer_text(note.way) +
         tab + answer_text(note.item) + tab + answer_text(note.given) + "\r\n";
}

std::optional<AnswerNote> parse_answer_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view fields[kAnswerFields];
  int count = 0;
  for (;;) {
    const std::size_t tab = line.find(kAnswerSeparator);
    // Tested before the store, so a sixth field is refused instead of written past the array.
    if (count == kAnswerFields) return std::nullopt;
    fields[count++] = line.substr(0, tab);
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  if (count != kAnswerFields) return std::nullopt;
  AnswerNote note;
  // No program runs for years: a longer count is no time of this game's.
  constexpr std::size_t kLongestCount = 11;
  const std::string ms(fields[0]);
  // strtol alone would also take a sign or leading blanks, so only digits are let through to it.
  if (ms.empty() || ms.size() > kLongestCount ||
      ms.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  note.ms = std::strtol(ms.c_str(), nullptr, 10);
  if (fields[1] != "0" && fields[1] != "1") return std::nullopt;
  note.right = fields[1] == "1";
  note.way = fields[2];
  note.item = fields[3];
  note.given = fields[4];
  // The way and the answer may be empty; the item may not.
  if (note.item.empty()) return std::nullopt;
  return note;
}

}  // namespace handoff
