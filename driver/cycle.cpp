// The cycle of runs: the menu, the activity its exit code names, the menu
// again with the certificate, until the goodbye. The programs run through
// their entries in this one process; an outside activity is a child process.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "activities/activities.h"
#include "driver/driver.h"
#include "handoff/handoff.h"
#include "landmarks/landmarks.h"
#include "platform/pc.h"
#include "shell/shell.h"
#include "statequiz/statequiz.h"

namespace driver {

namespace {

// What an activity's run leaves the cycle: the process's exit status when
// the cycle ends there, none when it goes on to the menu.
using CycleEnd = std::optional<int>;
constexpr CycleEnd kGoOn = std::nullopt;

// The activities by menu item. An activity is installed when its program
// file is in the game folder, as the menu finds it; ours then run through
// their entries in this process, and any other program of that name runs as
// a child process.
struct Activity {
  int code;
  const char* program;
  const char* label;  // as the menu and the certificate name it
  pc::ProgramEntry entry;
};
constexpr pc::ProgramEntry kEntries[handoff::kActivityItems] = {
    run_lexor, run_zunstate, run_landmark, run_chronal, run_mybio};

std::optional<Activity> activity_for(int code) {
  const std::optional<int> item = handoff::activity_item_for_exit_code(code);
  if (!item) return std::nullopt;
  return Activity{code, handoff::kPrograms[*item], shell::certificate_label[*item],
                  kEntries[*item]};
}

// The window closed (130), a used-up key script (124), or a stop signal,
// which the PC ends programs with as 128 plus its number and has told of.
bool ends_cycle(int code) {
  constexpr int kSignalBase = 128;
  constexpr int kHighestSignal = 64;
  return code == pc::kExitWindowClosed || code == pc::kExitScriptUsedUp ||
         (code > kSignalBase && code <= kSignalBase + kHighestSignal);
}

int stopped(const char* program, int code) {
  std::fprintf(stderr, "zungeo: the game stopped: %s ended with code %d\n", program, code);
  return kStatusStopped;
}

int run_entry(const char* program, pc::ProgramEntry entry, const char* argument) {
  std::string name = program;
  std::string value = argument ? argument : "";
  std::vector<char*> argv = {name.data()};
  if (argument) argv.push_back(value.data());
  argv.push_back(nullptr);
  return pc::run_program(static_cast<int>(argv.size()) - 1, argv.data(), entry);
}

// The screen for an activity that this package does not hold; the label
// comes as the argument.
int tell_not_in_package(int argc, char** argv) {
  const std::string line = std::string(argc > 1 ? argv[1] : "This activity") +
                           " is not part of this package. Press any key to go back to Zun's "
                           "garage.";
  pc::set_video_mode(3);
  const int length = static_cast<int>(line.size());
  pc::set_cursor(pc::kTextRows / 2,
                 length < pc::kTextColumns ? (pc::kTextColumns - length) / 2 : 0);
  pc::console_write(line.c_str());
  const pc::ExpectingKeys expecting(pc::WaitKind::any_key, "", "enter");
  if (pc::console_read_key() == 0) pc::console_read_key();  // an extended key's scan code
  return 0;
}

// in.dat as it stood: an activity that ends without writing it leaves the
// numbers of an earlier one, which must not go into the record as its own.
struct InDatState {
  bool exists = false;
  timespec modified{};
  off_t size = 0;
  ino_t inode = 0;
  std::string bytes;
};

InDatState look_at_in_dat() {
  InDatState state;
  const std::string path = pc::written_path(handoff::kInDat);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return state;
  state.exists = true;
  state.modified = info.st_mtim;
  state.size = info.st_size;
  state.inode = info.st_ino;
  std::string ignored;
  handoff::read_written_file(handoff::kInDat, state.bytes, ignored);
  return state;
}

bool rewritten(const InDatState& before, const InDatState& after) {
  if (!after.exists) return false;
  if (!before.exists) return true;
  return before.modified.tv_sec != after.modified.tv_sec ||
         before.modified.tv_nsec != after.modified.tv_nsec || before.size != after.size ||
         before.inode != after.inode || before.bytes != after.bytes;
}

bool write_nothing_asked() {
  return handoff::write_program_file(handoff::kInDat, handoff::in_dat_text(0, 0)) ==
         handoff::WriteResult::written;
}

// Runs an outside activity's program file as a child in the hand-off folder,
// its current one, by its fixed path and without a shell.
CycleEnd run_outside(const std::string& path, const Activity& activity, const Folders& folders,
                     const Options& options) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "zungeo: the game stopped: cannot start %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return kStatusStopped;
  }
  if (child == 0) {
    if (options.machine.headless) ::setenv("ZUN_HEADLESS", "1", 1);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    if (::chdir(folders.hand_off.c_str()) != 0) {
      std::fprintf(stderr, "zungeo: cannot start %s in %s: %s\n", program.c_str(),
                   folders.hand_off.c_str(), std::strerror(errno));
      _exit(127);
    }
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "zungeo: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "zungeo: the game stopped: lost %s: %s\n", activity.program,
                   std::strerror(errno));
      return kStatusStopped;
    }
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "zungeo: the game stopped: %s was ended by signal %d (%s)\n",
                 activity.program, WTERMSIG(status), strsignal(WTERMSIG(status)));
    return kStatusStopped;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kStatusStopped;
  if (ends_cycle(code)) return code;
  if (code != 0) return stopped(activity.program, code);
  return kGoOn;
}

// Whether the program file holds our mark for its name: it is the program
// this driver holds the entry of.
bool is_ours(const std::string& path, const char* program) {
  std::string mark = ZUN_PROGRAM_MARK("");
  mark.insert(mark.size() - 1, program);
  std::ifstream file(path, std::ios::binary);
  std::string window;
  char block[1 << 16];
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    window.append(block, static_cast<std::size_t>(file.gcount()));
    if (window.find(mark) != std::string::npos) return true;
    window.erase(0, window.size() > mark.size() ? window.size() - mark.size() : 0);
  }
  return false;
}

CycleEnd play_activity(const Activity& activity, const Folders& folders, const Options& options) {
  const std::string path = (std::filesystem::path(folders.game) / activity.program).string();
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored) && ::access(path.c_str(), X_OK) == 0) {
    // The two quizzes are always ours; another program in place of one of
    // our own activities plugs in as a child process.
    const bool quiz = activity.entry == run_zunstate || activity.entry == run_landmark;
    if (!quiz && !is_ours(path, activity.program))
      return run_outside(path, activity, folders, options);
    const int code = run_entry(activity.program, activity.entry, nullptr);
    if (ends_cycle(code)) return code;
    if (code != 0) return stopped(activity.program, code);
    return kGoOn;
  }

  const int code = run_entry("zungeo", tell_not_in_package, activity.label);
  if (ends_cycle(code)) return code;
  if (!write_nothing_asked()) {
    std::fprintf(stderr, "zungeo: the game stopped: cannot write %s in %s: %s\n", handoff::kInDat,
                 std::filesystem::canonical(folders.hand_off, ignored).c_str(),
                 std::strerror(errno));
    return kStatusStopped;
  }
  return kGoOn;
}

std::string results_path(const Folders& folders) {
  return (std::filesystem::path(folders.play) / kResultsFile).string();
}

void say_not_recorded(const Activity& activity, const std::string& error) {
  std::fprintf(stderr, "zungeo: this round of %s is not in the results file: %s\n", activity.label,
               error.c_str());
}

// One line in the record for a round the activity finished; a round whose
// names or numbers cannot be read is said and left out, never recorded
// with blanks in their place. The line added, or none.
std::string record(const Activity& activity, Score score, const InDatState& before,
                   const Folders& folders) {
  std::string error;
  if (rewritten(before, look_at_in_dat()) && !read_numbers(score, error)) {
    say_not_recorded(activity, error);
    return "";
  }
  const std::string path = results_path(folders);
  const std::string line = result_line(activity.label, score);
  if (append_lines(path, kResultsHeader, line, error)) return line;
  std::fprintf(stderr, "zungeo: cannot add to the results file %s: %s\n", path.c_str(),
               error.c_str());
  return "";
}

// Bytes in the player's printer file, or -1 when it is not a plain file.
long long printer_file_size(const Options& options) {
  const std::string& path = options.machine.printer_path;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

// A run of the menu; afterwards the player learns where a printout went.
int run_menu(const char* argument, const Options& options) {
  const std::size_t printed = pc::printouts_made().size();
  const long long printer_bytes = printer_file_size(options);
  const int code = run_entry("geomenu", shell::run_geomenu, argument);
  const std::vector<std::string> pages = pc::printouts_made();
  for (std::size_t i = printed; i < pages.size(); ++i)
    std::printf("zungeo: the printed certificate is in %s\n", pages[i].c_str());
  if (printer_file_size(options) > std::max(printer_bytes, 0LL))
    std::printf("zungeo: the certificate was sent to %s\n", options.machine.printer_path.c_str());
  std::fflush(stdout);
  return code;
}

}  // namespace

int run_cycle(const Folders& folders, const Options& options) {
  // The window tells of a certificate the moment it is on paper; standard
  // output hears of it when the menu ends.
  pc::watch_printouts([](const std::string& page) {
    pc::tell_player("Your certificate is in " + pc::path_for_player(page));
  });
  // The record only ever grows by whole lines, so copies of the play folder can merge theirs.
  pc::keep_as_record(results_path(folders).c_str());
  pc::keep_as_record((std::filesystem::path(folders.play) / kAnswersFile).c_str());
  // An activity that was under way when the game was cut off has left no
  // numbers of its own; the names it played for are still in out.dat.
  const std::string underway = (std::filesystem::path(folders.hand_off) / kUnderwayFile).string();
  std::error_code ignored;
  const bool cut_off = std::filesystem::remove(underway, ignored);
  const bool resume =
      options.resume && cut_off && std::filesystem::exists(pc::written_path(handoff::kOutDat));
  int code =
      resume ? run_entry("geomenu", shell::resume_geomenu, nullptr) : run_menu(nullptr, options);
  for (;;) {
    if (code == handoff::kGoodbyeExitCode) return 0;
    if (ends_cycle(code)) return code;
    const std::optional<Activity> activity = activity_for(code);
    if (!activity) return stopped("geomenu", code);
    // The names the menu handed this activity, read before it runs: they
    // are the round's, whatever happens to out.dat meanwhile.
    Score score;
    std::string error;
    const bool named = read_names(score, error);
    if (!named) say_not_recorded(*activity, error);
    const InDatState before = look_at_in_dat();
    pc::save_whole_file(underway, std::string(activity->label) + "\n");
    const RoundStart start = round_start_now();
    // Without the hand-off the round's answers go unrecorded; the game goes on.
    const bool answers = begin_answers(error);
    if (!answers)
      std::fprintf(stderr, "zungeo: the answer record misses this round: %s\n", error.c_str());
    const CycleEnd end = play_activity(*activity, folders, options);
    // The answers given count even in a round that was cut off.
    const std::string answered =
        answers ? fold_answers(folders.play, activity->label, named ? &score : nullptr, start)
                : std::string();
    std::string result;
    if (!end) {
      std::filesystem::remove(underway, ignored);
      if (named) result = record(*activity, score, before, folders);
    }
    // A learning platform the page came from hears of the round as the records keep it.
    // choices: [platform-round-lines]
    if (!answered.empty() || !result.empty())
      pc::tell_round_recorded(std::string(kAnswersHeader) + "\n" + answered,
                              std::string(kResultsHeader) + "\n" + result);
    if (end) return *end;
    code = run_menu("return", options);
  }
}

}  // namespace driver
