// The report's input: answer records read line by line, each answer counted
// once however many files hold it, and the tallies the report shows.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "driver/driver.h"
#include "shell/shell.h"

namespace driver {

namespace {

// The columns a record must have, and those it may.
enum Column { first_name, last_name, activity, item, right, time, computer, round, mode, answer };
// The enumerators index both kColumnNames and Reader::column_, and the first kNeededColumns of
// them are the ones a header must have. The enum, the names and the two counts therefore change
// together, and a needed column has to stand before time.
constexpr int kColumns = 10;
constexpr int kNeededColumns = 5;
constexpr const char* kColumnNames[kColumns] = {"first name", "last name", "activity", "item",
                                                "right",      "time",      "computer", "round",
                                                "mode",       "answer"};
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// A line's fields as CSV writes them; false for a quote left open, which
// only a cut line has.
bool split_csv(std::string_view line, std::vector<std::string>& fields) {
  // Starting with one empty field keeps back() valid from the first character on. The line a,"b
  // ""c""", gives three fields: a, then b "c", then an empty one.
  fields.assign(1, "");
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      // A quote opens anywhere in a field, not just at its start, so ab"c,d"e is the single field
      // abc,de.
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

// A field as the report may show it: UTF-8 only, no control characters,
// and without the apostrophe that kept it from reading as a formula.
std::string clean_text(const std::string& field) {
  std::string_view text = field;
  // The apostrophe goes only where csv_field would have put it: '=x becomes =x, while 'tis keeps
  // its own.
  if (text.size() > 1 && text[0] == '\'' && reads_as_formula(std::string(text.substr(1))))
    text.remove_prefix(1);
  std::string clean;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte, or one from 0xF8 up, gives 0 and is replaced below.
    int length = byte < 0x80         ? 1
                 : (byte >> 5) == 6  ? 2
                 : (byte >> 4) == 14 ? 3
                 : (byte >> 3) == 30 ? 4
                                     : 0;
    bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) >> 6) == 2;
    // After a broken sequence only one byte is skipped, so the next is tried as a new start: 0xC3
    // followed by A shows the replacement and then A, losing no good letter.
    if (!whole || byte < 0x20 || byte == 0x7F) {
      clean += kReplacement;
      ++i;
      continue;
    }
    clean.append(text.substr(i, static_cast<std::size_t>(length)));
    i += static_cast<std::size_t>(length);
  }
  return clean;
}

// Changes ASCII letters only, whatever the locale; the bytes of longer UTF-8 characters lie
// outside a to z and pass unchanged.
std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

std::string lower_case(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// Two unrelated 64-bit hashes of an answer: a collision of both is out of reach.
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// Gives the index into kStateRows, or -1 when the item is no state. Only the item is upper-cased,
// so a row's name must hold no small ASCII letters to be found.
int state_row_named(const std::string& item) {
  const std::string name = upper_case(item);
  for (int row = 0; row < kStateCount; ++row) {
    if (name == kStateRows[row].name) return row;
  }
  return -1;
}

// Keys compare by last name, then first name, without regard to ASCII case. The exact spelling and
// the origin follow, so children who differ only in those stay apart. The names come through
// clean_text, which replaces control characters, so 0x1F cannot occur inside one.
std::string child_key(const std::string& origin, const std::string& first,
                      const std::string& last) {
  return lower_case(last) + '\x1f' + lower_case(first) + '\x1f' + last + '\x1f' + first + '\x1f' +
         origin;
}

// Better: more of it right, then more asked.
bool better(const Tally& a, const Tally& b) {
  // Cross-multiplying compares the shares without dividing: 3 of 4 against 5 of 8 is 24 against
  // 20. With 6 of 8 against 3 of 4 both products are 24, and the larger count of right answers
  // decides.
  const long long left = static_cast<long long>(a.right) * b.asked;
  const long long right = static_cast<long long>(b.right) * a.asked;
  if (left != right) return left > right;
  return a.right > b.right;
}

}  // namespace

// The thirds are compared in whole numbers, and the exact borders are mixed: of 6 asked, 1 right
// is mostly_missed, 2 to 4 are mixed and 5 is mostly_right. Zero asked is tested first, as it
// would otherwise come out as mixed.
StateLook state_look(const Tally& tally) {
  if (tally.asked == 0) return StateLook::never_asked;
  if (3 * tally.right < tally.asked) return StateLook::mostly_missed;
  if (3 * tally.right > 2 * tally.asked) return StateLook::mostly_right;
  return StateLook::mixed;
}

// Takes the lines of one source in order and puts its answers into the shared merge_, which must
// outlive it. The first line that is not blank is the header; each later one is used, counted as
// damaged, or ignored if the header was foreign. Ask for complaint() after the last add().
class AnswerMerge::Reader {
 public:
  Reader(AnswerMerge& merge, std::string origin) : merge_(merge), origin_(std::move(origin)) {}

  void add(std::string_view line) {
    // Blank lines count too, so the number in the complaint is the line's place in the file.
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.empty()) return;
    if (!header_) return read_header(line);
    if (!foreign_.empty()) return;
    // The order matters: split_csv fills fields_, and the width check makes each index in column_
    // valid before take_answer looks fields up.
    if (!split_csv(line, fields_) || fields_.size() != width_ || !take_answer()) {
      if (damaged_++ == 0) first_damaged_ = number_;
    }
  }

  // One line for what could not be used; empty when all was.
  std::string complaint(const std::string& name) const {
    if (!header_) return name + " holds no answers";
    if (!foreign_.empty()) return name + " is not an answer record: " + foreign_;
    if (damaged_ == 0) return "";
    return name + ": " + std::to_string(damaged_) + (damaged_ == 1 ? " line is" : " lines are") +
           " no answer" + (damaged_ == 1 ? "" : "s") + " and left out (the first is line " +
           std::to_string(first_damaged_) + ")";
  }
  // Repeated answers count as used, so a file that only repeats known answers still gives true.
  bool used_any() const { return used_ > 0; }

 private:
  void read_header(std::string_view line) {
    header_ = true;
    std::vector<std::string> names;
    split_csv(line, names);
    width_ = names.size();
    column_.fill(-1);
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (int c = 0; c < kColumns; ++c) {
        // The first column of a given name wins. Columns with unknown names are ignored, though
        // they still count towards width_.
        if (column_[c] < 0 && lower_case(names[i]) == kColumnNames[c])
          column_[c] = static_cast<int>(i);
      }
    }
    for (int c = 0; c < kNeededColumns; ++c) {
      if (column_[c] < 0) {
        foreign_ = std::string("it has no column \"") + kColumnNames[c] + "\"";
        return;
      }
    }
  }

  // A column the header lacks and an empty cell both read as empty text.
  std::string field(Column c) const {
    return column_[c] < 0 ? std::string()
                          : clean_text(fields_[static_cast<std::size_t>(column_[c])]);
  }

  // Each return of false comes before merge_ is touched, so a damaged line changes no tally.
  bool take_answer() {
    const std::string verdict = field(right);
    if (verdict != kRightWord && verdict != kWrongWord) return false;
    const bool is_right = verdict == kRightWord;
    const std::string what = field(item);
    const std::string label = field(activity);
    if (what.empty() || label.empty()) return false;
    std::string origin = field(computer);
    if (origin.empty()) origin = origin_;
    std::string when = field(round);
    // Without a round the answer's own time stands in, so answers given at different times then
    // fall into separate rounds.
    if (when.empty()) when = field(time);
    const std::string first = field(first_name);
    const std::string last = field(last_name);

    std::string whole = origin;
    for (const std::string& part :
         {field(time), when, first, last, label, field(mode), what, field(answer), verdict})
      whole += '\x1f' + part;
    // seen_ belongs to the merge, not to this reader, which is how a repeat is found across files.
    // Both hashes must match for an answer to be taken as a repeat.
    if (!merge_.seen_.insert({fnv1a(whole), std::hash<std::string>{}(whole)}).second) {
      ++used_;  // already counted from another file
      return true;
    }
    ++used_;
    ++merge_.answers_;
    const std::string key = child_key(origin, first, last);
    auto [it, added] = merge_.children_.try_emplace(key);
    ChildTally& child = it->second;
    if (added) {
      child.origin = origin;
      child.first_name = first;
      child.last_name = last;
    }
    ActivityTally& tally = child.activities[label];
    // One answer is tallied under its round and again under its item, so the two maps must not be
    // added together.
    for (Tally* t : {&tally.rounds[when], &tally.items[what]}) {
      t->right += is_right;
      ++t->asked;
    }
    if (const int row = state_row_named(what); row >= 0) {
      child.states[static_cast<std::size_t>(row)].right += is_right;
      ++child.states[static_cast<std::size_t>(row)].asked;
    }
    return true;
  }

  AnswerMerge& merge_;
  std::string origin_;
  std::size_t number_ = 0;
  bool header_ = false;
  std::string foreign_;
  std::size_t width_ = 0;
  // For each Column its index in fields_, or -1 if the header lacks it; read_header fills it
  // before any use.
  std::array<int, kColumns> column_{};
  std::vector<std::string> fields_;
  std::size_t damaged_ = 0, first_damaged_ = 0, used_ = 0;
};

bool AnswerMerge::add_text(const std::string& text, const std::string& origin,
                           const std::string& name, std::string& complaint) {
  Reader reader(*this, origin);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a line end is still read, and a text that ends in one gives no extra
    // empty line.
    if (end == std::string::npos) end = text.size();
    reader.add(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
  complaint = reader.complaint(name);
  return reader.used_any();
}

// Reads in blocks and carries an unfinished line over in `line`, so a line may span several
// blocks.
bool AnswerMerge::add_file(const std::string& path, std::string& complaint) {
  const int fd = pc::open_regular_file(path, O_RDONLY, true);
  if (fd < 0) {
    complaint = "cannot read " + path + ": " + pc::file_error_text(errno);
    return false;
  }
  // A record without a computer column is its file's own.
  Reader reader(*this, std::filesystem::path(path).filename().string());
  // No answer is anywhere near this long: a longer line is read past, not
  // held, so that a huge one costs no memory, and stands in as one that is
  // no answer.
  constexpr std::size_t kLongestLine = 16 * 1024;
  // A lone quote is never closed, so split_csv refuses it and add() counts the line as damaged.
  const std::string_view no_answer = "\"";
  std::vector<char> block(64 * 1024);
  std::string line;
  bool too_long = false;
  bool failed = false;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    for (std::string_view rest(block.data(), static_cast<std::size_t>(got)); !rest.empty();) {
      const std::size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      if (!too_long) line.append(piece);
      // A line of exactly 16384 bytes is kept and one byte more drops it. From then on pieces are
      // skipped up to the next line end, which resets too_long.
      too_long = too_long || line.size() > kLongestLine;
      if (too_long) line.clear();
      if (end == std::string_view::npos) break;
      reader.add(too_long ? no_answer : std::string_view(line));
      line.clear();
      too_long = false;
      rest.remove_prefix(end + 1);
    }
  }
  if (too_long || !line.empty()) reader.add(too_long ? no_answer : std::string_view(line));
  ::close(fd);
  // A read error takes the place of the reader's own complaint, but answers merged before it stay,
  // and the result can still be true.
  complaint = failed ? "cannot read all of " + path : reader.complaint(path);
  return reader.used_any();
}

// The pointers lead into children_, so they are of use only while the merge lives.
std::vector<const ChildTally*> AnswerMerge::children() const {
  std::vector<const ChildTally*> all;
  for (const auto& [key, child] : children_) all.push_back(&child);
  return all;
}

std::vector<Tally> AnswerMerge::class_states() const {
  std::vector<Tally> states(kStateCount);
  for (const auto& [key, child] : children_) {
    for (std::size_t row = 0; row < states.size(); ++row) {
      states[row].right += child.states[row].right;
      states[row].asked += child.states[row].asked;
    }
  }
  return states;
}

namespace {

// The menu's order first, then any other activity by its name.
std::vector<std::string> activity_order(const std::map<std::string, ActivityTally>& activities) {
  // Labels of the menu that the child never played are left out.
  std::vector<std::string> order;
  for (const char* label : shell::certificate_label) {
    if (activities.count(label)) order.push_back(label);
  }
  for (const auto& [label, tally] : activities) {
    if (std::find(order.begin(), order.end(), label) == order.end()) order.push_back(label);
  }
  return order;
}

}  // namespace

std::vector<std::string> activities_in_order(const ChildTally& child) {
  return activity_order(child.activities);
}

std::vector<ClassRow> class_table(const AnswerMerge& merge) {
  std::vector<ClassRow> rows;
  for (const ChildTally* child : merge.children()) {
    for (const std::string& label : activity_order(child->activities)) {
      const ActivityTally& tally = child->activities.at(label);
      ClassRow row{child_label(*child, merge), label, tally.rounds.size(), {}, {}};
      // take_answer adds a round whenever it adds an activity, so rounds is not empty here. The
      // last round is the greatest key compared as text, which is the latest for times written as
      // local_time_text writes them.
      row.last = tally.rounds.rbegin()->second;
      row.best = row.last;
      for (const auto& [start, round] : tally.rounds) {
        // Only a strictly better round replaces the last one, so a tie keeps the last round's
        // figures.
        if (better(round, row.best)) row.best = round;
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// The limit holds for each activity, not for the whole: with `most` at 3, two activities can give
// six rows.
std::vector<MissedRow> most_missed(const ChildTally& child, std::size_t most) {
  std::vector<MissedRow> rows;
  for (const std::string& label : activity_order(child.activities)) {
    std::vector<MissedRow> missed;
    for (const auto& [item, tally] : child.activities.at(label).items) {
      if (tally.right < tally.asked)
        missed.push_back({label, item, tally.asked - tally.right, tally.asked});
    }
    // At equal misses the item asked less often comes first, as 2 missed of 3 is worse than 2 of
    // 5. Full ties keep the order of the items map.
    std::stable_sort(missed.begin(), missed.end(), [](const MissedRow& a, const MissedRow& b) {
      return a.missed != b.missed ? a.missed > b.missed : a.asked < b.asked;
    });
    if (missed.size() > most) missed.resize(most);
    rows.insert(rows.end(), missed.begin(), missed.end());
  }
  return rows;
}

// Adds the origin only if another child in the merge has exactly the same name. The child is told
// from its namesakes by address, so it must be one that merge.children() gives, not a copy.
std::string child_label(const ChildTally& child, const AnswerMerge& merge) {
  std::string label = child.first_name;
  if (!child.last_name.empty()) label += (label.empty() ? "" : " ") + child.last_name;
  if (label.empty()) label = "(no name)";
  for (const ChildTally* other : merge.children()) {
    if (other == &child || other->first_name != child.first_name ||
        other->last_name != child.last_name)
      continue;
    // An origin of 16 characters is shown as "computer" and its first six characters, any other in
    // full.
    const bool made = child.origin.size() == 16;
    return label + " (" + (made ? "computer " + child.origin.substr(0, 6) : child.origin) + ")";
  }
  return label;
}

}  // namespace driver
