// The time of day: real in a window, virtual headless; a read that polls it
// waits for the next interrupt.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr double kSecondsPerDay = 86400.0;

bool parse_clock(const char* text, double& seconds) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  if (std::sscanf(text, "%d:%d:%d%c", &h, &m, &s, &extra) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  seconds = h * 3600.0 + m * 60.0 + s;
  return true;
}

double real_seconds_since_midnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

}  // namespace

double Clock::read(double now_ms) {
  passages_at_read = time_passages;
  return std::fmod(start_of_day_seconds + (now_ms - origin_ms) / 1000.0, kSecondsPerDay);
}

bool start_clock(Clock& clock, double now_ms, bool headless) {
  clock.origin_ms = now_ms;
  clock.start_of_day_seconds = Clock::kNoonSeconds;
  if (!headless) {
    clock.start_of_day_seconds = real_seconds_since_midnight();
  } else if (const char* given = std::getenv("ZUN_CLOCK")) {
    if (!parse_clock(given, clock.start_of_day_seconds)) {
      std::fprintf(stderr, "zun: ZUN_CLOCK must be HH:MM:SS, not \"%s\"\n", given);
      return false;
    }
  }
  return true;
}

double seconds_since_midnight() {
  Machine& m = machine();
  // Read again with nothing in between, the clock is being polled: waiting
  // for the next interrupt is what lets a virtual clock move at all.
  if (!m.timer.in_interrupt && m.clock.polled()) halt();
  return m.clock.read(machine_now_ms());
}

double seconds_since_midnight_at_start() { return machine().clock.read(machine_now_ms()); }

}  // namespace pc
