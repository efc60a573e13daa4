// The timer interrupt in virtual time, the interrupt vectors, and timer
// channel 2 with the speaker gate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/host/backend.h"
#include "platform/pc.h"

namespace {

// Each test starts a fresh virtual machine, moves its clock by spending time, halting or polling,
// and then checks ticks, ports or the sound log. The tick tests install record_tick in vector
// 0x1C, and it notes the program's time of day at every call. The handler is a plain function with
// no argument, so its notes go in this global, which SetUp empties.
std::vector<double> tick_times;
void record_tick() { tick_times.push_back(pc::seconds_since_midnight()); }

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    tick_times.clear();
  }
  // Loads channel 2 the way a program does: the command byte first, then the low and the high half
  // of the divisor. 1809 is 0x0711, so 0x11 goes out before 0x07.
  static void program_divisor(int divisor) {
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, divisor & 0xFF);
    pc::port_out(0x42, divisor >> 8);
  }
};

TEST_F(TimerTest, TickKComesAtKPeriodsOfTheProgramClock) {
  pc::set_interrupt_vector(0x1C, record_tick);
  pc::spend_micros(10e6);
  // A period is 54.925 ms, so tick 182 falls at 9.996 s and tick 183 would come after the 10 s.
  ASSERT_EQ(tick_times.size(), 182u);  // 10 s at 18.2065 Hz
  const double period = 65536.0 / pc::kTimerInputHz;
  // Index k holds tick k + 1, since the first tick comes a whole period after the start. The clock
  // starts at noon, hence the 12 hours taken off.
  for (std::size_t k : {0u, 1u, 99u, 181u}) {
    EXPECT_NEAR(tick_times[k] - 12 * 3600.0, (k + 1) * period, 1e-6) << k;
  }
}

TEST_F(TimerTest, HaltWaitsForTheNextTick) {
  pc::set_interrupt_vector(0x1C, record_tick);
  pc::halt();
  EXPECT_EQ(tick_times.size(), 1u);
  EXPECT_EQ(pc::milliseconds_since_start(), 54);
  pc::spend_micros(30000);  // into the second period
  pc::halt();
  EXPECT_EQ(tick_times.size(), 2u);
  // Ticks keep to their grid wherever the halt begins: from 84.9 ms the next is at 109.85 ms, cut
  // to 109.
  EXPECT_EQ(pc::milliseconds_since_start(), 109);
}

// A window on a clock of its own: a key comes at key_at_ms; every wait is
// counted.
class KeyAtBackend : public pc::Backend {
 public:
  KeyAtBackend(double key_at_ms, int* waits) : key_at_ms_(key_at_ms), waits_(waits) {}
  double now_ms() override { return now_; }
  void wait_until(double ms, bool wake_on_input) override {
    ++*waits_;
    // The key must still lie ahead and be due by the end of this wait. Moving now_ to the key's
    // time makes the first test fail from then on, so the key is pushed once.
    if (wake_on_input && key_at_ms_ > now_ && key_at_ms_ <= ms) {
      now_ = key_at_ms_;
      pc::push_key(0x1C0D);
      return;
    }
    now_ = ms;
  }
  void poll_events() override {}
  void present(const pc::Adapter&) override {}
  void speaker(double, int) override {}

 private:
  double now_ = 0;
  double key_at_ms_;
  int* waits_;
};

TEST_F(TimerTest, AWindowWaitingForAKeyWakesForTheKeyAndFiresEveryTickOnTheWay) {
  int waits = 0;
  pc::testing::use_window_backend(std::make_unique<KeyAtBackend>(1000.0, &waits));
  pc::set_interrupt_vector(0x1C, record_tick);
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
  EXPECT_EQ(tick_times.size(), 18u);  // every tick before 1 s, none lost
  EXPECT_LE(waits, 5);                // not one wake-up a tick
  // A polling program still gets its next tick at once.
  pc::halt();
  EXPECT_EQ(tick_times.size(), 19u);
}

TEST_F(TimerTest, ModelledLoopsAndMicrosAdvanceBothClocks) {
  // 100 iterations take 1 ms, so these 25050 take 250.5 ms, which reads as 250. The 500
  // microseconds below complete 251.
  pc::spend_loop_iterations(501 * 50);  // a doorbell note's busy wait
  EXPECT_EQ(pc::milliseconds_since_start(), 250);
  pc::spend_micros(500);
  EXPECT_EQ(pc::milliseconds_since_start(), 251);
  EXPECT_NEAR(pc::seconds_since_midnight(), 12 * 3600.0 + 0.251, 1e-9);
  // Negative amounts must leave the clock where it is, not turn it back.
  pc::spend_loop_iterations(-5);
  pc::spend_micros(-1);
  EXPECT_EQ(pc::milliseconds_since_start(), 251);
}

TEST_F(TimerTest, PollingTheTimeOfDayWaitsForTicks) {
  pc::set_interrupt_vector(0x1C, record_tick);
  const double end = pc::seconds_since_midnight() + 2.0;
  // The empty body spends no time, so the loop ends only because a repeated read moves the clock
  // on to the next tick.
  while (pc::seconds_since_midnight() < end) {
  }
  EXPECT_EQ(tick_times.size(), 37u);  // the first tick at or after 2 s
  EXPECT_EQ(pc::milliseconds_since_start(), 2032);
  const double now = pc::seconds_since_midnight();  // reads once more: one more tick
  EXPECT_EQ(tick_times.size(), 38u);
  pc::spend_micros(1000);
  EXPECT_DOUBLE_EQ(pc::seconds_since_midnight(), now + 0.001);  // time passed: no wait
}

TEST_F(TimerTest, VectorsGetAndSetAndTheDefaultDoesNothing) {
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), pc::bios_default_handler(0x1C));
  pc::bios_default_handler(0x1C)();  // callable, harmless
  pc::set_interrupt_vector(0x1C, record_tick);
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), &record_tick);
  EXPECT_EQ(pc::get_interrupt_vector(0x1D), pc::bios_default_handler(0x1D));
  pc::set_interrupt_vector(0x1C, pc::bios_default_handler(0x1C));
  pc::spend_micros(1e6);
  EXPECT_TRUE(tick_times.empty());
}

TEST_F(TimerTest, SpeakerSoundsOnlyWithGateAndDataBits) {
  EXPECT_EQ(pc::port_in(0x61), 0x30);
  program_divisor(1809);
  EXPECT_EQ(pc::speaker_divisor(), 0);
  const struct {
    uint8_t port61;
    int divisor;
  } cases[] = {{0x31, 0}, {0x32, 0}, {0x33, 1809}, {0x30, 0}, {0xFF, 1809}, {0xFC, 0}};
  // Both low bits are needed: 0x31 and 0x32 have one each, and 0xFC has every bit but those two.
  for (const auto& c : cases) {
    pc::port_out(0x61, c.port61);
    EXPECT_EQ(pc::speaker_divisor(), c.divisor) << int(c.port61);
    EXPECT_EQ(pc::port_in(0x61), c.port61);
  }
}

TEST_F(TimerTest, DivisorIsLatchedLowByteThenHigh) {
  pc::port_out(0x61, 0x33);
  program_divisor(2711);
  EXPECT_EQ(pc::speaker_divisor(), 2711);
  pc::port_out(0x43, 0xB6);
  pc::port_out(0x42, 0x11);  // half a divisor changes nothing yet
  EXPECT_EQ(pc::speaker_divisor(), 2711);
  pc::port_out(0x42, 0x07);
  EXPECT_EQ(pc::speaker_divisor(), 0x0711);
  program_divisor(0);  // 0 counts 65536
  EXPECT_EQ(pc::speaker_divisor(), 65536);
  // This command selects another channel, so the two bytes after it still reach channel 2 and make
  // 0x0122.
  pc::port_out(0x43, 0x36);  // channel 0 belongs to the BIOS
  pc::port_out(0x42, 0x22);
  pc::port_out(0x42, 0x01);
  EXPECT_EQ(pc::speaker_divisor(), 0x0122);
}

TEST_F(TimerTest, SoundLogHasOneLinePerChangeInProgramMilliseconds) {
  // The gate is still shut here, so this divisor makes no line until the gate opens at 1.3 ms.
  program_divisor(1809);
  pc::spend_micros(1300);
  pc::port_out(0x61, pc::port_in(0x61) | 3);
  pc::spend_loop_iterations(501 * 50);
  program_divisor(2711);
  pc::port_out(0x61, pc::port_in(0x61) | 3);  // no change, no line
  pc::spend_micros(100);
  pc::port_out(0x61, pc::port_in(0x61) & ~3);
  EXPECT_EQ(pc::testing::sound_log(), "1.3 1809\n251.8 2711\n251.9 off\n");
}

TEST_F(TimerTest, ProgramEndSwitchesTheSpeakerOff) {
  // The program returns with the gate open, so the "off" at 5.0 ms must come from run_program.
  const int code = pc::run_program(0, nullptr, [](int, char**) {
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, 0x00);
    pc::port_out(0x42, 0x10);
    pc::port_out(0x61, 0x33);
    pc::spend_micros(5000);
    return 3;
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(pc::speaker_divisor(), 0);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 4096\n5.0 off\n");
}

}  // namespace
