// The tick hook, tick waits and speaker tones on the emulated PC's virtual
// clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "shell/shell.h"

namespace {

using namespace shell;

constexpr double kTickMs = 1000.0 / pc::kTimerHz;

// An interrupt vector is a plain function without captured state, so what the handlers below see
// is kept in globals, which SetUp clears.
std::vector<int> divisors_seen;
int other_hook_calls = 0;

// Takes one sample per timer tick; a divisor of 0 means the speaker is silent.
void record_divisor() { divisors_seen.push_back(pc::speaker_divisor()); }
void other_hook() { ++other_hook_calls; }

class TicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    remove_tick_hook();
    hook_installed = 0;
    divisors_seen.clear();
    other_hook_calls = 0;
  }
  void TearDown() override { remove_tick_hook(); }
};

// Without the hook nothing counts ticks, so a wait has to return instead of waiting for a count
// that never moves. The clock is virtual, so the times can be compared exactly.
TEST_F(TicksTest, WaitReturnsAtOnceWithoutHookOrCount) {
  const long start = pc::milliseconds_since_start();
  wait_ticks(50);
  EXPECT_EQ(pc::milliseconds_since_start(), start);
  install_tick_hook();
  wait_ticks(0);
  EXPECT_EQ(pc::milliseconds_since_start(), start);
  remove_tick_hook();
  wait_ticks(50);
  EXPECT_EQ(pc::milliseconds_since_start(), start);
}

TEST_F(TicksTest, WaitOfNLastsBetweenNMinusOneAndNTicks) {
  install_tick_hook();
  for (int16_t n : {1, 2, 7, 23, 68}) {
    const long start = pc::milliseconds_since_start();
    wait_ticks(n);
    const double waited = pc::milliseconds_since_start() - start;
    // A wait begins somewhere inside a tick, so its first tick may come almost at once: 7 ticks
    // last between 6 and 7 tick lengths. The extra millisecond allows for times given in whole
    // milliseconds.
    EXPECT_GE(waited, (n - 1) * kTickMs - 1) << n;
    EXPECT_LE(waited, n * kTickMs + 1) << n;
  }
}

TEST_F(TicksTest, InstallKeepsFirstVectorAndRemoveRestoresOnce) {
  pc::set_interrupt_vector(0x1C, other_hook);
  install_tick_hook();
  // The second install must not save tick_handler itself as the earlier vector, or the remove
  // below would put that back instead of other_hook.
  install_tick_hook();
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), &tick_handler);
  remove_tick_hook();
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), &other_hook);
  EXPECT_EQ(hook_installed, 0);

  // A second remove must not put back a vector that someone else set since.
  pc::set_interrupt_vector(0x1C, record_divisor);
  remove_tick_hook();
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), &record_divisor);
}

TEST_F(TicksTest, HookPassesEveryTickOn) {
  pc::set_interrupt_vector(0x1C, other_hook);
  install_tick_hook();
  wait_ticks(5);
  EXPECT_GE(other_hook_calls, 4);
  EXPECT_LE(other_hook_calls, 5);
}

TEST_F(TicksTest, NotesProgramTheirDivisors) {
  struct Case {
    int16_t semitone, octave;
    int divisor;
  };
  // The divisor is the PC timer's 1193180 Hz over the note's frequency, with the fraction dropped:
  // A in octave 4 is 440 Hz, and 2711.8 becomes 2711.
  const Case cases[] = {{9, 4, 2711},  {4, 5, 1809},  {0, 1, 36488},
                        {1, 1, 34435}, {2, 1, 32502}, {3, 1, 30680}};
  for (const Case& c : cases) {
    pc::set_interrupt_vector(0x1C, record_divisor);
    divisors_seen.clear();
    play_note(c.semitone, c.octave, 50);  // lasts several ticks
    ASSERT_FALSE(divisors_seen.empty());
    EXPECT_EQ(divisors_seen.front(), c.divisor) << c.semitone << "," << c.octave;
    EXPECT_EQ(pc::speaker_divisor(), 0);
  }
}

TEST_F(TicksTest, NoteLeavesOtherSpeakerPortBitsAlone) {
  for (uint8_t before : {0x00, 0x30, 0xAC, 0xFF}) {
    pc::port_out(0x61, before);
    play_note(4, 5, 1);
    // Bits 0 and 1 of port 0x61 switch the speaker and are off after a note; the other six must
    // come back as they were, so 0xFF ends as 0xFC and 0xAC stays 0xAC.
    EXPECT_EQ(pc::port_in(0x61), before & 0xFC) << int(before);
  }
}

TEST_F(TicksTest, NoteOutsideTheTableIsSilent) {
  pc::set_interrupt_vector(0x1C, record_divisor);
  // Semitones count from 0 to 11, so 12 is the first one too high.
  play_note(12, 4, 50);
  play_note(0, 8, 50);
  play_note(-1, 0, 50);
  for (int divisor : divisors_seen) EXPECT_EQ(divisor, 0);
}

TEST_F(TicksTest, BusyWaitLengthFollowsPasses) {
  const long t0 = pc::milliseconds_since_start();
  busy_wait(0);
  busy_wait(-3);
  const long t1 = pc::milliseconds_since_start();
  busy_wait(10);
  const long t2 = pc::milliseconds_since_start();
  busy_wait(50);
  const long t3 = pc::milliseconds_since_start();
  EXPECT_EQ(t1, t0);
  // Five times the passes should take five times as long; asking for more than four leaves room
  // for rounding to whole milliseconds.
  EXPECT_GT(t3 - t2, 4 * (t2 - t1));
  EXPECT_NEAR(t3 - t2, 250, 5);  // a doorbell note lasts about a quarter second
}

TEST_F(TicksTest, SweepPlaysEachDivisorAndEndsSilent) {
  pc::set_interrupt_vector(0x1C, record_divisor);
  // 10000 passes a step lasts longer than a tick, so each divisor is heard.
  sweep_tone(3000, 1000, -1000, 10000);
  EXPECT_EQ(pc::speaker_divisor(), 0);
  // Runs of equal samples are folded into one entry. A silent gap between two steps would show up
  // as an extra 0, so the comparison also proves that the steps follow each other directly and
  // that the end value is played.
  std::vector<int> distinct;
  for (int d : divisors_seen)
    if (distinct.empty() || distinct.back() != d) distinct.push_back(d);
  EXPECT_EQ(distinct, (std::vector<int>{3000, 2000, 1000}));
  const long start = pc::milliseconds_since_start();
  sweep_tone(100, 200, 0, 5);  // a step of 0 would never end
  EXPECT_EQ(pc::milliseconds_since_start(), start);
}

}  // namespace
