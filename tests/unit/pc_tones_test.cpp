// Background tones on the machine's own clock: note boundaries in the sound
// log, the gate and channel 2 as they play, halts that wake for them, and
// the queue's reset at a program's start and end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/pc.h"

namespace {

int ticks = 0;
void count_tick() { ++ticks; }

class TonesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    ticks = 0;
  }
  static bool gate_open() {
    return (pc::port_in(pc::kPortSpeakerGate) & pc::kSpeakerGateBits) == pc::kSpeakerGateBits;
  }
};

TEST_F(TonesTest, NotesPlayOneAfterAnotherOnTheProgramClock) {
  pc::set_interrupt_vector(pc::kUserTimerVector, count_tick);
  pc::queue_tone(2711, 125);
  pc::queue_tone(2415, 125);
  pc::queue_tone(2152, 125);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n");  // the first starts at once
  EXPECT_EQ(pc::queued_tones_ms(), 375.0);
  EXPECT_TRUE(gate_open());

  pc::spend_micros(130000);
  EXPECT_EQ(pc::speaker_divisor(), 2415);
  EXPECT_EQ(pc::queued_tones_ms(), 245.0);
  pc::spend_micros(270000);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n125.0 2415\n250.0 2152\n375.0 off\n");
  EXPECT_EQ(pc::queued_tones_ms(), 0.0);
  EXPECT_FALSE(gate_open());
  EXPECT_EQ(ticks, 7);  // the timer goes on as before: 400 ms of 54.9 ms ticks
  pc::set_interrupt_vector(pc::kUserTimerVector, pc::bios_default_handler(pc::kUserTimerVector));
}

TEST_F(TonesTest, WaitingForTheTonesEndsWithTheLastOne) {
  pc::queue_tone(2711, 125);
  pc::queue_tone(2415, 125);
  pc::queue_tone(2152, 125);
  pc::wait_for_queued_tones();
  EXPECT_EQ(pc::milliseconds_since_start(), 375);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n125.0 2415\n250.0 2152\n375.0 off\n");
  pc::wait_for_queued_tones();  // nothing queued: at once
  EXPECT_EQ(pc::milliseconds_since_start(), 375);
}

TEST_F(TonesTest, ARestClosesTheGateAndTheNextNoteOpensIt) {
  pc::queue_tone(2711, 100);
  pc::queue_tone(0, 50);
  pc::queue_tone(2711, 100);
  pc::spend_micros(120000);
  EXPECT_FALSE(gate_open());
  EXPECT_EQ(pc::speaker_divisor(), 0);
  pc::wait_for_queued_tones();
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n100.0 off\n150.0 2711\n250.0 off\n");
}

TEST_F(TonesTest, ANoteQueuedLaterFollowsWhatIsQueued) {
  pc::spend_micros(20000);
  pc::queue_tone(1331, 200);
  pc::spend_micros(50000);
  pc::queue_tone(2711, 100);
  EXPECT_EQ(pc::queued_tones_ms(), 250.0);
  pc::wait_for_queued_tones();
  // Once the queue has run dry, the next note starts when it is queued.
  pc::spend_micros(30000);
  pc::queue_tone(2711, 10);
  pc::wait_for_queued_tones();
  EXPECT_EQ(pc::testing::sound_log(), "20.0 1331\n220.0 2711\n320.0 off\n350.0 2711\n360.0 off\n");
}

TEST_F(TonesTest, AHaltWakesAtTheNextToneBoundary) {
  pc::queue_tone(2711, 10);
  pc::queue_tone(2415, 10);
  pc::halt();
  EXPECT_EQ(pc::milliseconds_since_start(), 10);  // not the tick at 54.9 ms
  EXPECT_EQ(pc::speaker_divisor(), 2415);
  pc::halt();
  EXPECT_EQ(pc::milliseconds_since_start(), 20);
  EXPECT_EQ(pc::speaker_divisor(), 0);
  pc::halt();
  EXPECT_EQ(pc::milliseconds_since_start(), 54);  // the queue is empty: the tick
}

TEST_F(TonesTest, ChannelTwoTakesTheNotesDivisor) {
  const struct {
    int divisor;
    int sounds;
  } cases[] = {{2711, 2711}, {1, 1}, {65535, 65535}, {65536, 65536}, {70000, 65536}, {-5, 0}};
  for (const auto& c : cases) {
    pc::testing::reset();
    pc::queue_tone(c.divisor, 10);
    EXPECT_EQ(pc::speaker_divisor(), c.sounds) << c.divisor;
    pc::wait_for_queued_tones();
    EXPECT_EQ(pc::speaker_divisor(), 0) << c.divisor;
    EXPECT_EQ(pc::milliseconds_since_start(), 10) << c.divisor;
  }
}

TEST_F(TonesTest, ANoteWithoutALengthIsNotQueued) {
  for (double ms : {0.0, -40.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    pc::queue_tone(2711, ms);
    EXPECT_EQ(pc::queued_tones_ms(), 0.0) << ms;
  }
  pc::wait_for_queued_tones();
  EXPECT_EQ(pc::testing::sound_log(), "");
  EXPECT_EQ(pc::milliseconds_since_start(), 0);
}

int queue_and_return(int, char**) {
  pc::queue_tone(2711, 500);
  pc::queue_tone(2415, 500);
  pc::spend_micros(100000);
  return 3;
}

int check_nothing_queued(int, char**) {
  return pc::queued_tones_ms() == 0.0 && pc::speaker_divisor() == 0 ? 0 : 1;
}

TEST_F(TonesTest, AProgramsEndSilencesAndClearsTheQueue) {
  char name[] = "tune";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(pc::run_program(1, argv, queue_and_return), 3);
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n100.0 off\n");
  EXPECT_EQ(pc::queued_tones_ms(), 0.0);
  pc::spend_micros(2000000);  // nothing left to start later
  EXPECT_EQ(pc::testing::sound_log(), "0.0 2711\n100.0 off\n");
  pc::queue_tone(1331, 500);  // queued outside a program: the next one starts silent
  EXPECT_EQ(pc::run_program(1, argv, check_nothing_queued), 0);
}

}  // namespace
