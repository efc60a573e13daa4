// How much of a processor a game program takes while it waits for the player
// in the window, or while it plays out what a key set going, by kind of
// thread, and what the X server takes meanwhile. The program runs in a
// scratch game folder with a key script whose screenshot says the wait has
// begun; the script may go on after it. Shared by the window idle benches;
// Linux only (/proc, fork).
#pragma once

#include <string>
#include <vector>

namespace bench_support {

// What one idle bench runs and how it names it.
struct IdleRun {
  std::string bench;               // the bench's name, for its messages
  std::string program;             // a program of the game folder
  std::vector<std::string> args;   // after the program's name
  std::vector<std::string> needs;  // data files it cannot start without
  std::string keys;                // the key script up to the wait
  std::string shot;                // the screenshot then, which says the wait has begun
  std::string waiting;             // where the program waits: "in the menu"
  std::string after_shot{};        // keys after the shot: "{wait 1}a" starts something
  // The shot and what follows at once are the start of the wait, not its
  // idling: the measurement starts this long after the shot.
  double measure_from = 1.0;
  double measure_for = 10.0;
  std::string out_dat{};  // out.dat when not the return run's after the states quiz
};

}  // namespace bench_support

#if defined(__linux__)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "bench/return_run_folder.h"

namespace bench_support {

namespace idle_detail {

constexpr double kGiveUpSeconds = 30.0;
// Other threads that used less than this are not named in the figures.
constexpr double kQuietThreadSeconds = 0.0001;

using Clock = std::chrono::steady_clock;

// User and system time of all the threads of a process, in seconds; below 0
// when it has gone.
inline double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return -1;
  // The command name may hold blanks; the fields after it are plain.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 > text.size()) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15 of stat
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Run times of a process's threads in seconds at nanosecond grain, by kind:
// the main thread, and the others by name without their numbers
// ("llvmpipe-3" is one of Mesa's drawing threads).
inline std::map<std::string, double> thread_run_seconds(pid_t pid) {
  std::map<std::string, double> kinds;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    std::ifstream comm(task.path() / "comm");
    unsigned long long ns = 0;
    std::string name;
    if (!(schedstat >> ns) || !std::getline(comm, name)) continue;
    if (task.path().filename() == std::to_string(pid)) {
      name = "main thread";
    } else {
      const std::size_t mark = name.find_last_of("-$");
      if (mark != std::string::npos && mark + 1 < name.size() &&
          name.find_first_not_of("0123456789", mark + 1) == std::string::npos) {
        name.erase(mark);
      }
      name += " threads";
    }
    kinds[name] += ns / 1e9;
  }
  return kinds;
}

// The X server of DISPLAY, when it runs on this machine: its lock file holds
// its process number.
inline pid_t display_server() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') return -1;
  const int number = std::atoi(display + 1);
  std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
  long pid = -1;
  if (!(lock >> pid) || pid <= 0) return -1;
  return static_cast<pid_t>(pid);
}

// The program in the window with the run's key script, its output dropped.
inline pid_t start(const IdleRun& run, const std::filesystem::path& program,
                   const std::filesystem::path& scratch) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(scratch.c_str()) != 0) _exit(127);
  unsetenv("ZUN_HEADLESS");
  unsetenv("ZUN_SOUND_LOG");
  unsetenv("ZUN_PRINTER");
  setenv("ZUN_KEYS", (scratch / "keys.txt").c_str(), 1);
  setenv("ZUN_SHOTS", scratch.c_str(), 1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Reaps the child when it has ended, so it is stopped only while alive.
inline bool alive(pid_t child) { return waitpid(child, nullptr, WNOHANG) == 0; }

inline void stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

inline double seconds_since(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Waits until the program has taken its shot; false when it ended or gave
// none in time. The program is left running either way.
inline bool wait_for_shot(pid_t child, const std::filesystem::path& shot,
                          Clock::time_point started) {
  while (!std::filesystem::exists(shot) && alive(child) &&
         seconds_since(started) < kGiveUpSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(shot) && alive(child);
}

// What the process and the X server used between two looks.
struct Look {
  Clock::time_point at;
  double cpu = -1;
  std::map<std::string, double> threads;
  double server = -1;
};

inline Look look(pid_t child, pid_t server) {
  Look l;
  l.at = Clock::now();
  l.cpu = process_cpu_seconds(child);
  l.threads = thread_run_seconds(child);
  l.server = server > 0 ? process_cpu_seconds(server) : -1;
  return l;
}

inline void print_figures(const IdleRun& run, double reached_at, const Look& from, const Look& to) {
  const double wall = std::chrono::duration<double>(to.at - from.at).count();
  const char* program = run.program.c_str();
  std::printf("%s reached its wait %.2f s after the start; measured %.2f s from %.1f s later\n",
              program, reached_at, wall, run.measure_from);
  const double cpu = to.cpu - from.cpu;
  std::printf("%s %s: %.3f s processor (user+system), %.2f%% of one core\n", program,
              run.waiting.c_str(), cpu, 100.0 * cpu / wall);
  // By kind: the program's own thread, SDL's audio thread, and the rest
  // (SDL's sound server watch, Mesa's drawing threads), each always shown.
  std::map<std::string, double> used_by_kind = {
      {"main thread", 0.0}, {"audio thread", 0.0}, {"other threads", 0.0}};
  double threads_total = 0;
  for (const auto& [kind, end] : to.threads) {
    const auto start = from.threads.find(kind);
    const double used = end - (start == from.threads.end() ? 0.0 : start->second);
    threads_total += used;
    const char* group = kind == "main thread"            ? "main thread"
                        : kind.rfind("SDLAudio", 0) == 0 ? "audio thread"
                                                         : "other threads";
    used_by_kind[group] += used;
  }
  for (const char* kind : {"main thread", "audio thread", "other threads"}) {
    const double used = used_by_kind[kind];
    std::printf("  %-24s %.4f s, %.3f%% of one core\n", kind, used, 100.0 * used / wall);
  }
  for (const auto& [kind, end] : to.threads) {
    if (kind == "main thread" || kind.rfind("SDLAudio", 0) == 0) continue;
    const auto start = from.threads.find(kind);
    const double used = end - (start == from.threads.end() ? 0.0 : start->second);
    if (used >= kQuietThreadSeconds) {
      std::printf("    of which %-15s %.4f s\n", kind.c_str(), used);
    }
  }
  std::printf("  %-24s %.4f s, %.3f%% of one core\n", "all threads (run time)", threads_total,
              100.0 * threads_total / wall);
  if (from.server >= 0 && to.server >= 0) {
    std::printf("the X server meanwhile: %.3f s, %.2f%% of one core\n", to.server - from.server,
                100.0 * (to.server - from.server) / wall);
  }
}

// Runs the program in the scratch folder until its shot says it waits, and
// measures it; the bench's exit status.
inline int measure(const IdleRun& run, const std::filesystem::path& program,
                   const std::filesystem::path& scratch) {
  const char* bench = run.bench.c_str();
  const std::filesystem::path shot = scratch / (run.shot + ".png");
  const Clock::time_point started = Clock::now();
  const pid_t child = start(run, program, scratch);
  if (child < 0) {
    std::fprintf(stderr, "%s: cannot start %s\n", bench, run.program.c_str());
    return 2;
  }
  if (!wait_for_shot(child, shot, started)) {
    std::fprintf(stderr, "%s: %s never reached its wait (no shot %s)\n", bench, run.program.c_str(),
                 run.shot.c_str());
    if (alive(child)) stop(child);
    return 1;
  }
  const double reached_at = seconds_since(started);
  std::this_thread::sleep_for(std::chrono::duration<double>(run.measure_from));

  const pid_t server = display_server();
  const Look from = look(child, server);
  std::this_thread::sleep_for(std::chrono::duration<double>(run.measure_for));
  const Look to = look(child, server);
  const bool still_waiting = alive(child);
  if (still_waiting) stop(child);
  if (!still_waiting || from.cpu < 0 || to.cpu < 0) {
    std::fprintf(stderr, "%s: %s ended during the measurement\n", bench, run.program.c_str());
    return 1;
  }
  print_figures(run, reached_at, from, to);
  return 0;
}

// One run in a scratch copy of the game folder; the run's exit status.
inline int run_in_scratch(const IdleRun& run, const std::filesystem::path& game) {
  const std::filesystem::path program = game / run.program;
  std::error_code error;
  bool complete = std::filesystem::exists(program, error);
  for (const std::string& need : run.needs) {
    complete = complete && std::filesystem::exists(game / need, error);
  }
  std::filesystem::path scratch;
  if (!complete || !make_return_run_folder(game, run.bench, scratch)) {
    std::fprintf(stderr, "%s: no %s and its data in %s\n", run.bench.c_str(), run.program.c_str(),
                 game.c_str());
    return 2;
  }
  if (!run.out_dat.empty()) std::ofstream(scratch / "out.dat", std::ios::binary) << run.out_dat;
  std::ofstream(scratch / "keys.txt", std::ios::binary)
      << run.keys << "{shot " << run.shot << "}" << run.after_shot;
  const int status = measure(run, program, scratch);
  std::filesystem::remove_all(scratch, error);
  return status;
}

}  // namespace idle_detail

// The whole of an idle bench: its runs in turn, until one fails, with the
// programs from the game folder named on the command line (or the one beside
// bench/), each in a scratch copy of that folder.
inline int idle_bench_main(int argc, char** argv, const std::vector<IdleRun>& runs) {
  if (runs.empty()) return 0;
  const char* bench = runs.front().bench.c_str();
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "%s: measures the window; unset ZUN_HEADLESS\n", bench);
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s: needs a display (tools/xvfb-run-window.sh)\n", bench);
    return 2;
  }
  const std::filesystem::path game = game_folder(argc, argv);
  for (const IdleRun& run : runs) {
    const int status = idle_detail::run_in_scratch(run, game);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace bench_support

#else

#include <cstdio>

namespace bench_support {

inline int idle_bench_main(int, char**, const std::vector<IdleRun>& runs) {
  if (!runs.empty())
    std::fprintf(stderr, "%s: needs Linux (/proc, fork)\n", runs.front().bench.c_str());
  return 2;
}

}  // namespace bench_support

#endif

namespace bench_support {

inline int idle_bench_main(int argc, char** argv, const IdleRun& run) {
  return idle_bench_main(argc, argv, std::vector<IdleRun>{run});
}

}  // namespace bench_support
