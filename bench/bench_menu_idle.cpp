// How much of a processor geomenu takes while the garage menu blinks and
// waits for the player, in the window: the goal is well under a few % of one
// core. A return run in a scratch game folder takes the certificate with a
// key and declines the printout; the key script's screenshot, taken when the
// menu first looks at the keyboard, says the blink loop has begun.
//
//   bench_menu_idle [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#if defined(__linux__)

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "bench/return_run_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSeconds = 10.0;
// The screenshot and the first blink are the menu's start, not its idling.
constexpr double kSettleSeconds = 1.0;
constexpr double kGiveUpSeconds = 30.0;
constexpr char kMenuShot[] = "menu";
// Kinds of thread that used less than this are left out of the figures.
constexpr double kQuietThreadSeconds = 0.0001;

using Clock = std::chrono::steady_clock;

bool make_scratch_game(const fs::path& game, fs::path& scratch) {
  if (!bench_support::make_return_run_folder(game, "bench_menu_idle", scratch)) return false;
  // Any key for the certificate, no printout, then a shot at the menu.
  std::ofstream(scratch / "keys.txt", std::ios::binary) << "xn{shot " << kMenuShot << "}";
  return true;
}

// User and system time of all the threads of a process, in seconds; below 0
// when it has gone.
double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return -1;
  // The command name may hold blanks; the fields after it are plain.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // fields 14 and 15 of stat
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Run times of a process's threads in seconds at nanosecond grain, by kind:
// the main thread, and the others by name without their numbers
// ("llvmpipe-3" is one of Mesa's drawing threads).
std::map<std::string, double> thread_run_seconds(pid_t pid) {
  std::map<std::string, double> kinds;
  std::error_code error;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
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
pid_t display_server() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') return -1;
  const int number = std::atoi(display + 1);
  std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
  long pid = -1;
  if (!(lock >> pid) || pid <= 0) return -1;
  return static_cast<pid_t>(pid);
}

pid_t start_geomenu(const fs::path& program, const fs::path& scratch) {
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
  execl(program.c_str(), "geomenu", "1", static_cast<char*>(nullptr));
  _exit(127);
}

bool alive(pid_t child) { return waitpid(child, nullptr, WNOHANG) == 0; }

void stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

double seconds_since(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

int bench(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_menu_idle: needs a display (tools/xvfb-run-window.sh)\n");
    return 2;
  }
  const fs::path game = bench_support::game_folder(argc, argv);
  const fs::path program = game / "geomenu";
  fs::path scratch;
  if (!fs::exists(program) || !make_scratch_game(game, scratch)) {
    std::fprintf(stderr, "bench_menu_idle: no geomenu and game data in %s\n", game.c_str());
    return 2;
  }
  const fs::path shot = scratch / (std::string(kMenuShot) + ".png");

  const Clock::time_point started = Clock::now();
  const pid_t child = start_geomenu(program, scratch);
  if (child < 0) return 2;
  while (!fs::exists(shot) && alive(child) && seconds_since(started) < kGiveUpSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fs::exists(shot) || !alive(child)) {
    std::fprintf(stderr, "bench_menu_idle: geomenu did not reach the menu\n");
    stop(child);
    fs::remove_all(scratch);
    return 1;
  }
  const double menu_at = seconds_since(started);
  std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));

  const pid_t server = display_server();
  const Clock::time_point from = Clock::now();
  const double cpu_start = process_cpu_seconds(child);
  const std::map<std::string, double> threads_start = thread_run_seconds(child);
  const double server_start = server > 0 ? process_cpu_seconds(server) : -1;
  std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
  const double cpu_end = process_cpu_seconds(child);
  const std::map<std::string, double> threads_end = thread_run_seconds(child);
  const double server_end = server > 0 ? process_cpu_seconds(server) : -1;
  const double wall = seconds_since(from);
  const bool still_in_menu = alive(child);
  stop(child);
  fs::remove_all(scratch);
  if (!still_in_menu || cpu_start < 0 || cpu_end < 0) {
    std::fprintf(stderr, "bench_menu_idle: geomenu ended during the measurement\n");
    return 1;
  }

  std::printf("menu reached %.2f s after the start; measured %.2f s from %.1f s later\n", menu_at,
              wall, kSettleSeconds);
  const double cpu = cpu_end - cpu_start;
  std::printf("geomenu in the menu: %.3f s processor (user+system), %.2f%% of one core\n", cpu,
              100.0 * cpu / wall);
  double threads_total = 0;
  for (const auto& [kind, end] : threads_end) {
    const auto start = threads_start.find(kind);
    const double used = end - (start == threads_start.end() ? 0.0 : start->second);
    threads_total += used;
    if (used < kQuietThreadSeconds) continue;
    std::printf("  %-24s %.4f s, %.3f%% of one core\n", kind.c_str(), used, 100.0 * used / wall);
  }
  std::printf("  %-24s %.4f s, %.3f%% of one core\n", "all threads (run time)", threads_total,
              100.0 * threads_total / wall);
  if (server_start >= 0 && server_end >= 0) {
    std::printf("the X server meanwhile: %.3f s, %.2f%% of one core\n", server_end - server_start,
                100.0 * (server_end - server_start) / wall);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "bench_menu_idle: measures the window; unset ZUN_HEADLESS\n");
    return 2;
  }
  return bench(argc, argv);
}

#else

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_menu_idle: needs Linux (/proc, fork)\n");
  return 2;
}

#endif
