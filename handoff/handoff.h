// The hand-off between the programs: the menu names the activity the player
// chose by its exit code and leaves the names in out.dat; the activity hands
// the score back in in.dat. This is the contract both sides keep: the files'
// names, what they hold, the exit codes and the programs behind the items.
// The files themselves are the PC's (pc::dos_open, pc::read_host_file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace handoff {

// ---------------------------------------------------------------------------
// The menu's items, their programs and exit codes

// Items 0 to 4 of the menu are activities; the item after them is the goodbye.
inline constexpr int kActivityItems = 5;
inline constexpr int kGoodbyeItem = kActivityItems;
// The program of each activity item. The menu looks for it as NAME.exe, which
// the PC finds as the program file NAME.
inline constexpr const char* kPrograms[kActivityItems] = {"lexor", "zunstate", "landmark",
                                                          "chronal", "mybio"};
// Item n ends the menu with 7 - n; the goodbye ends it with 8.
inline constexpr int kFirstActivityExitCode = 7;
inline constexpr int kGoodbyeExitCode = 8;

constexpr int exit_code_for_item(int item) {
  return item == kGoodbyeItem ? kGoodbyeExitCode : kFirstActivityExitCode - item;
}
// The activity item a menu's exit code names; none for the goodbye or any
// other code.
constexpr std::optional<int> activity_item_for_exit_code(int code) {
  const int item = kFirstActivityExitCode - code;
  if (item < 0 || item >= kActivityItems) return std::nullopt;
  return item;
}
// The DOS file name the menu looks for before it hands over: "lexor.exe".
std::string program_file_name(int item);

// ---------------------------------------------------------------------------
// The files, in the PC's play folder

inline constexpr const char* kOutDat = "out.dat";  // names and item: menu to activity
inline constexpr const char* kInDat = "in.dat";    // right and asked: activity to menu
// Far more than a hand-off file ever holds; a larger one is read this far.
inline constexpr std::size_t kReadLimit = 64 * 1024;

// out.dat: the first name, the last name and the menu item, in that order,
// read the way "%s %s %i" would read them.
struct OutDat {
  std::string first_name, last_name;  // empty when missing
  std::optional<int16_t> item;        // none when missing or not a number
  bool has_names() const { return !first_name.empty() && !last_name.empty(); }
};
OutDat parse_out_dat(const std::string& bytes);
// Three lines with DOS line ends, whatever the host.
std::string out_dat_text(std::string_view first_name, std::string_view last_name, int item);

// in.dat: the answers right, then the questions asked, read as "%i %i"
// would: a number that is not there ends the reading.
struct InDat {
  std::optional<int16_t> right, asked;
};
InDat parse_in_dat(const std::string& bytes);
// Each number as the quizzes write it: a blank for its sign when it has
// none, the digits, a blank and CR LF.
std::string in_dat_text(int right, int asked);

// The readers under the two above, over a file's bytes from pos, moving it on.
// A word: leading white space skipped, then all up to the next white space.
// False when no word is left.
bool scan_word(const std::string& bytes, std::size_t& pos, std::string& word);
// An integer in decimal, 0x hex or 0 octal with an optional sign (strtol's
// base 0), clamped to the 16-bit range. False, consuming only white space,
// when none stands there.
bool scan_int16(const std::string& bytes, std::size_t& pos, int16_t& value);

// A word into a C string field: at most field_size - 1 bytes, then the end.
void keep_in_field(std::string_view word, char* field, std::size_t field_size);

// answers.dat: the answer record's hand-off. The driver makes it empty
// before an activity and takes its lines into the play folder's record
// after it; while it stands, every answer judged adds one line. A program
// run without the driver finds none and records nothing.
inline constexpr const char* kAnswersDat = "answers.dat";
struct AnswerNote {
  long ms = 0;       // on the program's clock, from its start
  std::string way;   // how the item was asked, where an activity asks in several ways
  std::string item;  // what was asked
  std::string given;
  bool right = false;
};
// One line: the milliseconds, 1 or 0 for right, the way, the item and the
// answer, separated by tabs, then CR LF; a tab or line end inside a text
// becomes a blank.
std::string answer_line_text(const AnswerNote& note);
// One line of answers.dat without its line end; none when it is not one.
std::optional<AnswerNote> parse_answer_line(std::string_view line);

// ---------------------------------------------------------------------------
// Reading and writing them through the PC

// A file as a program opens it (pc::dos_open), at most kReadLimit bytes;
// false when it cannot be opened or read.
bool read_program_file(const char* dos_name, std::string& bytes);
// A file of the play folder alone (pc::written_path), at most kReadLimit
// bytes; false with "cannot read NAME: REASON" in error.
bool read_written_file(const char* dos_name, std::string& bytes, std::string& error);

enum class WriteResult { written, not_opened, not_written };
// The file's whole new contents through pc::dos_open: the old file stands
// until every byte is written and closed. errno says why when not written.
WriteResult write_program_file(const char* dos_name, std::string_view bytes);

}  // namespace handoff
