// How much of a processor a program takes while it waits for a key in the
// window: the goal is well under 1% of one core.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/pc.h"

namespace {

constexpr double kSeconds = 10.0;
constexpr double kSettleSeconds = 1.0;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int wait_for_key(int, char**) {
  pc::set_video_mode(4);
  pc::console_write("Waiting for a key\r\n");
  // The first frame sets up the renderer; that is start-up, not idling.
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSettleSeconds)) {
    pc::halt();
  }
  start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  double wall = 0;
  long halts = 0;
  while (!pc::bios_key_waiting() && wall < kSeconds) {
    pc::halt();
    ++halts;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double cpu = cpu_seconds() - cpu_start;
  std::printf("idle wait: %.1f s wall, %.3f s processor, %.2f%% of one core, %ld halts\n", wall,
              cpu, 100.0 * cpu / wall, halts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "bench_idle_cpu: measures the window; unset ZUN_HEADLESS\n");
    return 2;
  }
  // Without a display the PC would run headless and the figures would mean nothing.
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_idle_cpu: needs a display (tools/xvfb-run-window.sh)\n");
    return 2;
  }
  return pc::run_program(argc, argv, wait_for_key);
}
