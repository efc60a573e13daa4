// The timer's channel 0 tick with the interrupt vectors, and channel 2's count.
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Channel 0 is kept as a count of ticks from which due times are computed, channel 2 as a count
// put together from port bytes. One tick lasts 65536 / 1193180 s, about 54.93 ms.
constexpr double kTickMs = 1000.0 / kTimerHz;

void bios_do_nothing() {}

}  // namespace

void Channel2::take_mode_word(uint8_t word) {
  // Bits 7-6 pick the channel and bits 5-4 the access: 0xB6 gives channel 2 and low_then_high.
  if ((word >> 6) != 2) return;  // channels 0 and 1 belong to the BIOS
  const int access = (word >> 4) & 3;
  if (access == 0) return;  // a latch command changes no count
  access_ = static_cast<Access>(access);
  expect_high_ = false;
}

bool Channel2::take_data_byte(uint8_t byte) {
  switch (access_) {
    case low_byte:
      load(byte);
      return true;
    case high_byte:
      load(byte << 8);
      return true;
    case low_then_high:
      break;
  }
  if (!expect_high_) {
    low_ = byte;
    expect_high_ = true;
    return false;
  }
  expect_high_ = false;
  // 0xA9 followed by 0x04 loads 0x4A9, or 1193.
  load(low_ | byte << 8);
  return true;
}

Timer::Timer() { restart(); }

void Timer::restart() {
  for (InterruptHandler& vector : vectors) vector = bios_do_nothing;
  ticks_fired = 0;
}

double Timer::next_tick_ms(double program_start_ms) const {
  // Multiplied out from the start, so rounding does not build up from tick to tick.
  return program_start_ms + static_cast<double>(ticks_fired + 1) * kTickMs;
}

void Timer::fire_tick() {
  // Counted even when no handler is called; otherwise next_tick_ms would stay at a time already
  // past.
  ++ticks_fired;
  if (in_interrupt) return;
  InterruptHandler handler = vectors[kUserTimerVector];
  if (!handler) return;
  in_interrupt = true;
  try {
    handler();
  } catch (...) {
    // exit_program leaves a handler by throwing; a flag left set would keep later ticks from
    // calling any handler.
    in_interrupt = false;
    throw;
  }
  in_interrupt = false;
}

bool Timer::user_timer_hooked() const { return vectors[kUserTimerVector] != bios_do_nothing; }

void Timer::unhook_user_timer() { vectors[kUserTimerVector] = bios_do_nothing; }

InterruptHandler get_interrupt_vector(int number) { return machine().timer.vectors[number & 0xFF]; }

void set_interrupt_vector(int number, InterruptHandler handler) {
  machine().timer.vectors[number & 0xFF] = handler;
}

InterruptHandler bios_default_handler(int) { return bios_do_nothing; }

}  // namespace pc
