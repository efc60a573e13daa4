// How closely the shell's waits of n timer ticks follow real time in the
// window: each wait starts on a tick edge and should last n x 54.925 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/pc.h"
#include "shell/shell.h"

namespace {

constexpr int kWaits = 100;
constexpr int kLongestWait = 5;
constexpr double kTickMs = 1000.0 / pc::kTimerHz;

struct Deviation {
  int count = 0;
  double sum = 0;
  double worst = 0;  // signed, largest in size
  void add(double d) {
    ++count;
    sum += d;
    if (std::fabs(d) > std::fabs(worst)) worst = d;
  }
  void print(const char* label) const {
    std::printf("%-8s %3d waits  mean %+7.3f ms  worst %+7.3f ms\n", label, count,
                count ? sum / count : 0.0, worst);
  }
};

int measure(int, char**) {
  shell::install_tick_hook();
  Deviation by_length[kLongestWait + 1];
  Deviation all;
  for (int i = 0; i < kWaits; ++i) {
    const int n = 1 + i % kLongestWait;
    shell::wait_ticks(1);  // onto a tick edge
    const auto start = std::chrono::steady_clock::now();
    shell::wait_ticks(n);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    by_length[n].add(ms - n * kTickMs);
    all.add(ms - n * kTickMs);
  }
  shell::remove_tick_hook();
  std::printf("deviation of a wait of n ticks from n x %.3f ms:\n", kTickMs);
  for (int n = 1; n <= kLongestWait; ++n) {
    char label[16];
    std::snprintf(label, sizeof label, "n=%d", n);
    by_length[n].print(label);
  }
  all.print("all");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "bench_tick_timing: measures real time; unset ZUN_HEADLESS\n");
    return 2;
  }
  // Without a display the PC would run headless and the figures would mean nothing.
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_tick_timing: needs a display (tools/xvfb-run-window.sh)\n");
    return 2;
  }
  return pc::run_program(argc, argv, measure);
}
