// zungeo --results: the record for the teacher shown as a table. The file is
// read twice, the column widths first and then the rows, so any size of file
// takes the same little memory; a file another program saved (a spreadsheet's
// byte-order mark, CRLF, a stray quote, any bytes at all) shows what it can.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"

namespace driver {

namespace {

// A cell is shown at most this many columns wide; a longer one is cut and
// ends in kCutMark.
constexpr std::size_t kCellColumns = 40;
// ... and keeps at most this many bytes, since marks that take no column of
// their own (accents written apart) add bytes but no width.
constexpr std::size_t kCellBytes = 8 * kCellColumns;
// Fields past this many are left out; the row then ends in a kCutMark cell.
constexpr std::size_t kShownFields = 16;
constexpr std::size_t kColumnGap = 2;
constexpr char kCutMark[] = "\u2026";
constexpr std::size_t kCutMarkBytes = sizeof kCutMark - 1;
// What a byte that is not UTF-8, or a control character, is shown as.
constexpr char kReplacement[] = "\uFFFD";
constexpr std::size_t kReplacementBytes = sizeof kReplacement - 1;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkBytes = sizeof kByteOrderMark - 1;
constexpr std::size_t kReadBytes = 64 * 1024;

struct Range {
  char32_t first, last;
};

// Marks written after the letter they go on, and invisible joiners.
constexpr Range kNoColumn[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
// East Asian letters and signs, and pictures, which a terminal shows two columns wide.
constexpr Range kTwoColumns[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool in_ranges(char32_t c, const Range (&ranges)[N]) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const Range& range) { return c >= range.first && c <= range.last; });
}

std::size_t columns_of(char32_t c) {
  if (c < kNoColumn[0].first) return 1;
  if (in_ranges(c, kNoColumn)) return 0;
  return in_ranges(c, kTwoColumns) ? 2 : 1;
}

// C0, DEL and C1: a terminal acts on them instead of showing them.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct Cell {
  std::string text;  // as shown: valid UTF-8 without control characters
  std::size_t columns = 0;
};
using Row = std::vector<Cell>;

// One field's bytes in, the cell as shown out.
class CellBuilder {
 public:
  void add(unsigned char byte) {
    ++bytes_;
    // The apostrophe that kept a name from reading as a formula is not shown.
    if (bytes_ == 1 && byte == '\'') {
      apostrophe_held_ = true;
      return;
    }
    if (apostrophe_held_) {
      apostrophe_held_ = false;
      if (!reads_as_formula(std::string(1, static_cast<char>(byte)))) decode('\'');
    }
    if (!cut_) decode(byte);
  }

  // Printable ASCII bytes, none of them special to CSV here.
  void add_plain(const char* bytes, std::size_t length) {
    for (; length > 0 && (bytes_ == 0 || apostrophe_held_ || needed_ > 0); ++bytes, --length)
      add(static_cast<unsigned char>(*bytes));
    bytes_ += length;
    if (cut_ || length == 0) return;
    if (columns_ + length < kCellColumns && text_.size() + length + kCutMarkBytes <= kCellBytes) {
      text_.append(bytes, length);
      columns_ += length;
      fitting_bytes_ = text_.size();
      fitting_columns_ = columns_;
      return;
    }
    for (; length > 0 && !cut_; ++bytes, --length) show(bytes, 1, 1);
  }

  // Leaves the cell in `cell` (in the room its text had) and starts the next.
  void finish(Cell& cell) {
    if (apostrophe_held_) decode('\'');
    if (needed_ > 0) show(kReplacement, kReplacementBytes, 1);
    cell.text.assign(text_);
    cell.columns = columns_;
    text_.clear();
    columns_ = bytes_ = fitting_bytes_ = fitting_columns_ = 0;
    apostrophe_held_ = cut_ = false;
    needed_ = 0;
  }

 private:
  // UTF-8 as the standard allows it; each broken piece becomes one replacement.
  void decode(unsigned char byte) {
    if (needed_ > 0) {
      if (byte >= low_ && byte <= high_) {
        sequence_[length_++] = static_cast<char>(byte);
        code_ = (code_ << 6) | (byte & 0x3F);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ == 0) show_code_point();
        return;
      }
      needed_ = 0;
      show(kReplacement, kReplacementBytes, 1);
    }
    sequence_[0] = static_cast<char>(byte);
    length_ = 1;
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
      code_ = byte;
      show_code_point();
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      start(byte & 0x1F, 1);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      start(byte & 0x0F, 2);
      if (byte == 0xE0) low_ = 0xA0;   // no overlong forms
      if (byte == 0xED) high_ = 0x9F;  // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      start(byte & 0x07, 3);
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;  // nothing past U+10FFFF
    } else {
      show(kReplacement, kReplacementBytes, 1);
    }
  }

  void start(char32_t bits, int needed) {
    code_ = bits;
    needed_ = needed;
  }

  void show_code_point() {
    if (is_control(code_)) {
      show(kReplacement, kReplacementBytes, 1);
    } else {
      show(sequence_, length_, columns_of(code_));
    }
  }

  void show(const char* utf8, std::size_t length, std::size_t columns) {
    if (cut_) return;
    if (columns_ + columns > kCellColumns || text_.size() + length > kCellBytes) {
      text_.resize(fitting_bytes_);
      text_ += kCutMark;
      columns_ = fitting_columns_ + 1;
      cut_ = true;
      return;
    }
    text_.append(utf8, length);
    columns_ += columns;
    // The longest start that still leaves room for the cut mark.
    if (columns_ < kCellColumns && text_.size() + kCutMarkBytes <= kCellBytes) {
      fitting_bytes_ = text_.size();
      fitting_columns_ = columns_;
    }
  }

  std::string text_;
  std::size_t columns_ = 0;
  std::size_t bytes_ = 0;  // of the field, as read
  bool apostrophe_held_ = false;
  bool cut_ = false;
  std::size_t fitting_bytes_ = 0, fitting_columns_ = 0;
  char sequence_[4] = {};
  std::size_t length_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;
  char32_t code_ = 0;
};

// Rows of CSV from a file, or from text. A line end always ends a row, even
// inside quotes: our own fields never hold one, and so a stray quote keeps
// to its own line. Blank lines are no rows.
class RowReader {
 public:
  // At most `limit` bytes of the open file `file`, from where it stands.
  RowReader(int file, off_t limit) : file_(file), left_(limit), buffer_(kReadBytes) {
    // A spreadsheet's "CSV UTF-8" starts with a byte-order mark.
    while (end_ - next_ < static_cast<std::ptrdiff_t>(kByteOrderMarkBytes) && refill(true)) {
    }
    if (std::string_view(next_, end_ - next_).substr(0, kByteOrderMarkBytes) == kByteOrderMark)
      next_ += kByteOrderMarkBytes;
  }
  explicit RowReader(const std::string& text)
      : next_(text.data()), end_(text.data() + text.size()) {}

  // False at the end, or at a read error (error() then gives errno).
  bool next_row(Row& row) {
    std::size_t fields = 0;
    bool started = false;
    bool fields_left_out = false;
    enum { kBare, kQuoted, kQuoteInQuotes } quotes = kBare;
    for (;;) {
      if (quotes != kQuoteInQuotes) {
        const std::size_t run = plain_run(quotes == kQuoted);
        if (run > 0) {
          cell_.add_plain(next_, run);
          next_ += run;
          started = true;
          continue;
        }
      }
      const int c = next_byte();
      if (c < 0 && !started) {
        row.clear();
        return false;
      }
      if (quotes == kQuoteInQuotes) {
        if (c == '"') {
          cell_.add('"');
          quotes = kQuoted;
          continue;
        }
        quotes = kBare;
      }
      if (c < 0 || c == '\n' || c == '\r') {
        if (!started) continue;
        end_field(row, fields, fields_left_out);
        row.resize(fields);
        if (fields_left_out) row.push_back({kCutMark, 1});
        return true;
      }
      if (quotes == kQuoted) {
        if (c == '"') {
          quotes = kQuoteInQuotes;
        } else {
          cell_.add(static_cast<unsigned char>(c));
        }
        continue;
      }
      started = true;
      if (c == '"') {
        quotes = kQuoted;
      } else if (c == ',') {
        end_field(row, fields, fields_left_out);
      } else {
        cell_.add(static_cast<unsigned char>(c));
      }
    }
  }

  int error() const { return error_; }
  // The bytes read so far.
  off_t consumed() const { return consumed_ - (end_ - next_); }

 private:
  // The row's cells are used again for the next row, so most rows take no new memory.
  void end_field(Row& row, std::size_t& fields, bool& fields_left_out) {
    if (fields == kShownFields) {
      cell_.finish(left_out_);
      fields_left_out = true;
      return;
    }
    if (fields == row.size()) row.emplace_back();
    cell_.finish(row[fields++]);
  }

  // How many bytes from here are printable ASCII that CSV gives no meaning to.
  std::size_t plain_run(bool quoted) const {
    const char* end = next_;
    for (; end < end_; ++end) {
      const unsigned char c = static_cast<unsigned char>(*end);
      if (c < 0x20 || c >= 0x7F || c == '"' || (c == ',' && !quoted)) break;
    }
    return static_cast<std::size_t>(end - next_);
  }

  int next_byte() {
    if (next_ == end_ && !refill(false)) return -1;
    return static_cast<unsigned char>(*next_++);
  }

  // Reads on: behind the bytes not yet taken when `keep`, else over the whole buffer.
  bool refill(bool keep) {
    if (file_ < 0 || left_ <= 0) return false;
    const std::size_t kept = keep ? static_cast<std::size_t>(end_ - next_) : 0;
    if (kept > 0) std::memmove(buffer_.data(), next_, kept);
    const std::size_t room =
        std::min<std::size_t>(buffer_.size() - kept, static_cast<std::size_t>(left_));
    ssize_t got;
    do {
      got = ::read(file_, buffer_.data() + kept, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0) error_ = errno;
    if (got <= 0) return false;
    left_ -= got;
    consumed_ += got;
    next_ = buffer_.data();
    end_ = next_ + kept + got;
    return true;
  }

  int file_ = -1;
  off_t left_ = 0;
  off_t consumed_ = 0;
  std::vector<char> buffer_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  int error_ = 0;
  CellBuilder cell_;
  Cell left_out_;  // a field past kShownFields
};

void widen(std::vector<std::size_t>& widths, const Row& row) {
  if (widths.size() < row.size()) widths.resize(row.size(), 0);
  for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].columns);
}

void print_row(const std::vector<std::size_t>& widths, const Row& row, std::string& line) {
  line.clear();
  for (std::size_t i = 0; i < row.size(); ++i) {
    line += row[i].text;
    // The file may have grown since the widths were taken.
    const std::size_t width = i < widths.size() ? widths[i] : 0;
    if (i + 1 < row.size())
      line.append(std::max(width, row[i].columns) - row[i].columns + kColumnGap, ' ');
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

class OpenFile {
 public:
  explicit OpenFile(int file) : file_(file) {}
  ~OpenFile() {
    if (file_ >= 0) ::close(file_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return file_; }

 private:
  int file_;
};

int cannot_read(const std::string& path, int error) {
  std::fprintf(stderr, "zungeo: cannot read the results file %s: %s\n", path.c_str(),
               std::strerror(error));
  return kStatusStopped;
}

int print_table(const std::string& path) {
  // Not blocking: a named pipe in the file's place is refused, not waited on.
  const OpenFile file(pc::open_regular_file(path, O_RDONLY, true));
  if (file.get() < 0) {
    if (errno == ENOENT) {
      std::printf("No results yet in %s\n", path.c_str());
      return 0;
    }
    if (errno != EISDIR && errno != EINVAL) return cannot_read(path, errno);
    std::fprintf(stderr, "zungeo: the results file %s is not a regular file\n", path.c_str());
    return kStatusStopped;
  }

  const std::string header_text = kResultsHeader;
  Row header;
  RowReader(header_text).next_row(header);
  std::vector<std::size_t> widths;
  Row row;
  RowReader first_pass(file.get(), std::numeric_limits<off_t>::max());
  bool has_header = false;
  long data_rows = 0;
  for (bool first = true; first_pass.next_row(row); first = false) {
    if (first && row.size() == kResultsFields && row.front().text == "time") {
      has_header = true;
    } else {
      ++data_rows;
    }
    widen(widths, row);
  }
  if (first_pass.error() != 0) return cannot_read(path, first_pass.error());
  if (data_rows == 0) {
    std::printf("No results yet in %s\n", path.c_str());
    return 0;
  }
  if (!has_header) widen(widths, header);

  // The same bytes again, so rows added meanwhile are left for the next look.
  if (::lseek(file.get(), 0, SEEK_SET) != 0) return cannot_read(path, errno);
  RowReader second_pass(file.get(), first_pass.consumed());
  std::string line;
  if (!has_header) print_row(widths, header, line);
  while (second_pass.next_row(row)) print_row(widths, row, line);
  if (second_pass.error() != 0) return cannot_read(path, second_pass.error());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "zungeo: cannot write the results table: %s\n", std::strerror(errno));
    return kStatusStopped;
  }
  return 0;
}

}  // namespace

int print_results(const std::string& path) {
  try {
    return print_table(path);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "zungeo: not enough memory to show the results file %s\n", path.c_str());
    return kStatusStopped;
  }
}

}  // namespace driver
