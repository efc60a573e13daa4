// The time of day and how a program reads it. Private to platform/.
#pragma once

#include <string>

namespace pc {

struct Clock {
  static constexpr double kNoonSeconds = 12 * 3600.0;  // where a headless day starts
  // At machine time origin_ms the day stood at start_of_day_seconds.
  double origin_ms = 0;
  double start_of_day_seconds = kNoonSeconds;

  // Bumped whenever time is let pass (a charge or a halt), so that a read of
  // the time of day can tell a polling loop from a program that did something.
  unsigned long time_passages = 0;
  unsigned long passages_at_read = ~0ul;

  // Whether nothing let time pass since the last read.
  bool polled() const { return time_passages == passages_at_read; }
  // Seconds since midnight at machine time now_ms, counted as a read.
  double read(double now_ms);
};

// Where a machine's day starts: the real time of day in a window; headless,
// ZUN_CLOCK or noon. False (said on standard error) when ZUN_CLOCK is bad.
bool start_clock(Clock& clock, double now_ms, bool headless);

}  // namespace pc
