// The answer record: the run-time's answers.dat of each round, taken into
// the play folder's answers.csv with the names, the time and the origin.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "driver/driver.h"

namespace driver {

namespace {

// Brackets one activity's run: begin_answers empties the hand-off file beforehand, and
// fold_answers afterwards reads it, deletes it and appends its good lines to the record in a
// single call. The RoundStart must be taken before the activity runs, because it both names the
// round and is the base for each answer's time. Trouble here goes to standard error and costs the
// round's answers, not the game.
constexpr std::size_t kOriginDigits = 16;

// Uppercase digits or a wrong length fail, and record_origin then makes a new origin.
bool is_origin(const std::string& text) {
  return text.size() == kOriginDigits &&
         text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string made_origin() {
  std::random_device source;
  std::string origin;
  while (origin.size() < kOriginDigits) origin += "0123456789abcdef"[source() % 16];
  return origin;
}

}  // namespace

RoundStart round_start_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Division cuts off, so ms stays within 0 to 999 and fits round_text's three digits: 7 ms
  // becomes ".007".
  return {now.tv_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

std::string round_text(const RoundStart& start) {
  char ms[8];
  std::snprintf(ms, sizeof ms, ".%03d", start.ms);
  return local_time_text(start.seconds) + ms;
}

std::string record_origin(const std::string& play) {
  const std::string path = (std::filesystem::path(play) / kOriginFile).string();
  std::string kept;
  std::string ignored;
  // The limit leaves room for the digits and a two-character line end, stripped below.
  if (pc::read_host_file(path, kOriginDigits + 2, kept, ignored)) {
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
    if (is_origin(kept)) return kept;
  }
  // A missing or malformed id file is replaced, so later lines carry another origin than earlier
  // ones.
  const std::string origin = made_origin();
  // Not kept, this game's lines still name one origin of their own.
  if (!pc::save_whole_file(path, origin + "\n"))
    std::fprintf(stderr, "zungeo: cannot keep this computer's name for the answer record in %s\n",
                 path.c_str());
  return origin;
}

std::string answer_record_lines(const std::vector<handoff::AnswerNote>& notes,
                                const std::string& origin, const RoundStart& start,
                                const Score& names, const std::string& activity) {
  const std::string round = round_text(start);
  // These fields are the same for the whole round; their order must match kAnswersHeader, between
  // time and mode.
  const std::string common = csv_field(origin) + "," + csv_field(round) + "," +
                             csv_field(names.first_name) + "," + csv_field(names.last_name) + "," +
                             csv_field(activity) + ",";
  std::string lines;
  for (const handoff::AnswerNote& note : notes) {
    // The milliseconds are summed before dividing: a start at 100 s and 700 ms with a note at 1600
    // ms gives 102, not 101.
    const std::time_t when = start.seconds + (start.ms + note.ms) / 1000;
    lines += local_time_text(when) + "," + common + csv_field(name_as_shown(note.way)) + "," +
             csv_field(name_as_shown(note.item)) + "," + csv_field(name_as_shown(note.given)) +
             "," + (note.right ? kRightWord : kWrongWord) + "\n";
  }
  return lines;
}

bool begin_answers(std::string& error) {
  // Emptying the file keeps an earlier round's lines out of this one.
  if (pc::save_whole_file(pc::written_path(handoff::kAnswersDat), "")) return true;
  error = "cannot make " + std::string(handoff::kAnswersDat) + ": " + pc::file_error_text(errno);
  return false;
}

std::string fold_answers(const std::string& play, const std::string& activity, const Score* names,
                         const RoundStart& start) {
  std::string bytes;
  std::string error;
  // The outcome is held until after the unlink, so the file goes even when reading failed.
  const bool read = handoff::read_written_file(handoff::kAnswersDat, bytes, error);
  ::unlink(pc::written_path(handoff::kAnswersDat).c_str());
  if (!read) {
    std::fprintf(stderr, "zungeo: this round of %s is not in the answer record: %s\n",
                 activity.c_str(), error.c_str());
    return "";
  }
  std::vector<handoff::AnswerNote> notes;
  int damaged = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    // A line without its end was cut off in the middle.
    const bool whole = end != std::string::npos;
    if (!whole) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    // For a cut-off last line this steps past the size and ends the loop.
    at = end + 1;
    if (line.empty() || line == "\r") continue;
    // A cut-off line counts as damaged even if it would parse, since its last field may be short.
    if (const auto note = whole ? handoff::parse_answer_line(line) : std::nullopt) {
      notes.push_back(*note);
    } else {
      ++damaged;
    }
  }
  if (damaged > 0)
    std::fprintf(stderr, "zungeo: %d line%s of %s in this round of %s %s no answer%s, left out\n",
                 damaged, damaged == 1 ? "" : "s", handoff::kAnswersDat, activity.c_str(),
                 damaged == 1 ? "is" : "are", damaged == 1 ? "" : "s");
  // Checked before the names and the origin, so a round without answers neither complains nor
  // creates an id file.
  if (notes.empty()) return "";
  if (!names) {
    std::fprintf(stderr, "zungeo: this round of %s is not in the answer record: no names\n",
                 activity.c_str());
    return "";
  }
  const std::string path = (std::filesystem::path(play) / kAnswersFile).string();
  const std::string lines =
      answer_record_lines(notes, record_origin(play), start, *names, activity);
  // Lines are returned only once appended, so run_cycle passes on just what the record holds.
  if (append_lines(path, kAnswersHeader, lines, error)) return lines;
  std::fprintf(stderr, "zungeo: cannot add to the answer record %s: %s\n", path.c_str(),
               error.c_str());
  return "";
}

}  // namespace driver
