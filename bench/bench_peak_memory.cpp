// The most memory geomenu holds through a whole cycle of its own (a first
// run from the title to the hand-off, then a return run from the
// certificate to the goodbye), headless and in the window, and of the driver
// zungeo when the game folder has it: the peak resident set (VmHWM) of each
// run, read from /proc while it runs and from the kernel when it ends.
//
//   bench_peak_memory [GAME_DIR]   (the window part under tools/xvfb-run-window.sh --)
#if defined(__linux__)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/return_run_folder.h"
#include "handoff/handoff.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGiveUpSeconds = 120.0;

struct Run {
  const char* what;
  const char* program;
  std::vector<std::string> args;
  std::string keys;
};

// geomenu's cycle: the names, the doorbell, the states quiz chosen; then
// the certificate taken, no printout, the goodbye chosen.
const Run kGeomenuCycle[] = {
    {"first run", "geomenu", {}, "Ann{enter}Lee{enter}x{down}{enter}"},
    {"return run", "geomenu", {"1"}, "kn{up}{enter}"},
};

long vm_hwm_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The run's peak in kB and its exit status; the peak is below 0 when it
// could not be run.
long peak_of(const Run& run, const fs::path& game, const fs::path& scratch, bool headless,
             int& status) {
  std::ofstream(scratch / "keys.txt", std::ios::binary) << run.keys;
  const fs::path program = game / run.program;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(scratch.c_str()) != 0) _exit(127);
    if (headless) {
      setenv("ZUN_HEADLESS", "1", 1);
    } else {
      unsetenv("ZUN_HEADLESS");
    }
    setenv("ZUN_KEYS", (scratch / "keys.txt").c_str(), 1);
    setenv("ZUN_PRINTER", (scratch / "printer.prn").c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    std::vector<char*> argv = {const_cast<char*>(run.program)};
    for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (child < 0) return -1;
  long peak = 0;
  const auto started = std::chrono::steady_clock::now();
  rusage usage{};
  int wait_status = 0;
  for (;;) {
    peak = std::max(peak, vm_hwm_kb(child));
    if (wait4(child, &wait_status, WNOHANG, &usage) == child) break;
    if (std::chrono::steady_clock::now() - started >
        std::chrono::duration<double>(kGiveUpSeconds)) {
      kill(child, SIGKILL);
      wait4(child, &wait_status, 0, &usage);
      status = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return std::max(peak, usage.ru_maxrss);
}

int measure_cycle(const fs::path& game, bool headless) {
  fs::path scratch;
  if (!bench_support::make_return_run_folder(game, "bench_peak_memory", scratch)) {
    std::fprintf(stderr, "bench_peak_memory: no game data in %s\n", game.c_str());
    return 2;
  }
  // The activities the menu hands off to, present so it asks for no diskette.
  for (const char* name : handoff::kPrograms) {
    if (!fs::exists(scratch / name)) std::ofstream(scratch / name) << "";
  }
  const char* where = headless ? "headless" : "in the window";
  long cycle_peak = 0;
  int result = 0;
  for (const Run& run : kGeomenuCycle) {
    int status = 0;
    const long peak = peak_of(run, game, scratch, headless, status);
    if (peak < 0) {
      std::fprintf(stderr, "bench_peak_memory: geomenu %s %s did not end\n", run.what, where);
      result = 1;
      break;
    }
    std::printf("geomenu %-10s %-13s peak %7.1f MB (exit %d)\n", run.what, where, peak / 1024.0,
                status);
    cycle_peak = std::max(cycle_peak, peak);
  }
  if (result == 0)
    std::printf("geomenu whole cycle %-13s peak %7.1f MB\n", where, cycle_peak / 1024.0);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return result;
}

// The driver runs the menu, the states quiz and the menu again in one
// process; the quiz is left at once with Esc where it asks.
int measure_driver(const fs::path& game, bool headless) {
  if (!fs::exists(game / "zungeo")) return 0;
  fs::path scratch;
  if (!bench_support::make_return_run_folder(game, "bench_peak_memory", scratch)) return 2;
  // Its play folder is the scratch one, so no player's file lands in the game folder.
  const Run run{"cycle", "zungeo", {"--dir", scratch.string()}, "Ann{enter}Lee{enter}x{up}{enter}"};
  int status = 0;
  const long peak = peak_of(run, game, scratch, headless, status);
  const char* where = headless ? "headless" : "in the window";
  if (peak < 0) {
    std::fprintf(stderr, "bench_peak_memory: zungeo %s did not end\n", where);
  } else {
    std::printf("zungeo  menu to goodbye %-13s peak %7.1f MB (exit %d)\n", where, peak / 1024.0,
                status);
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return peak < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = bench_support::game_folder(argc, argv);
  const bool window = std::getenv("DISPLAY") != nullptr && std::getenv("ZUN_HEADLESS") == nullptr;
  int status = measure_cycle(game, true);
  if (status == 0) status = measure_driver(game, true);
  if (!window) {
    std::printf("(no display: the window part needs tools/xvfb-run-window.sh --)\n");
    return status;
  }
  if (status == 0) status = measure_cycle(game, false);
  if (status == 0) status = measure_driver(game, false);
  return status;
}

#else

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_peak_memory: needs Linux (/proc)\n");
  return 2;
}

#endif
