// The programmable interval timer: channel 0's tick, which calls interrupt
// 1Ch through the vector table, and channel 2's count, which the speaker
// sounds. Private to platform/.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace pc {

// Channel 2's counter as a program loads it through ports 43h and 42h. A copy
// is the channel's whole programming, a half-loaded count included.
class Channel2 {
 public:
  // A mode word for port 43h. Words for channels 0 and 1 (the BIOS's) and
  // latch commands change nothing.
  void take_mode_word(uint8_t word);
  // A byte for port 42h; true when it completed a count.
  bool take_data_byte(uint8_t byte);
  // The count loaded last; a count of 0 counts 65536.
  int divisor() const { return divisor_; }

 private:
  enum Access { low_byte = 1, high_byte = 2, low_then_high = 3 };
  void load(int count) { divisor_ = count == 0 ? 65536 : count; }
  int access_ = low_then_high;
  bool expect_high_ = false;
  uint8_t low_ = 0;
  int divisor_ = 65536;
};

struct Timer {
  Timer();
  InterruptHandler vectors[256];
  long ticks_fired = 0;  // since the program started
  bool in_interrupt = false;
  Channel2 channel2;

  // A program's start: the BIOS's vectors and no ticks yet.
  void restart();
  // When the next tick of channel 0 comes, on the clock the program started at.
  double next_tick_ms(double program_start_ms) const;
  // Counts a tick and calls the 1Ch vector, unless a handler is running: a
  // handler that lets time pass does not nest.
  void fire_tick();
  // Whether a program left interrupt 1Ch hooked; unhook puts the BIOS's back.
  bool user_timer_hooked() const;
  void unhook_user_timer();
};

}  // namespace pc
