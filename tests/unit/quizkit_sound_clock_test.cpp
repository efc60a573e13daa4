// Music strings and tones on the PC's clock, keys as read_key gives them,
// pauses by the clock (across midnight too) and the random fraction.
#include <cstdlib>
#include <string>

#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using quizkit_tests::QuizkitTest;

class QuizkitSoundTest : public QuizkitTest {};

TEST_F(QuizkitSoundTest, NoteLengthsFollowLengthTempoAndDots) {
  struct tune_case {
    const char* music;
    double ms;
  };
  const tune_case cases[] = {
      {"mb L30 n35n40n45", 3 * 4000.0 / 30 / 2},  // 66.7 ms each at 120
      {"mb n46", 500},
      {"MB T60 L8 N46", 500},
      {"mb l4 n46.", 750},
      {"mb l4 n46..", 1125},
      {"mb p8 n0", 750},
      {"mb c d8 e16 f#", 500 + 250 + 125 + 500},
      {"mb o2 a l2 > a < a", 500 + 1000 + 1000},
  };
  for (const tune_case& c : cases) {
    pc::testing::reset();
    reset_runtime();
    play_tune(c.music);
    EXPECT_NEAR(pc::queued_tones_ms(), c.ms, 1e-6) << c.music;
  }
}

TEST_F(QuizkitSoundTest, NotesSoundAtTheirPitch) {
  struct pitch_case {
    const char* music;
    const char* divisor;  // as the sound log shows the first note
  };
  const pitch_case cases[] = {
      {"n46", " 2712\n"},   // 440 Hz
      {"o3 a", " 2712\n"},  // the same note by its letter
      {"n58", " 1356\n"},   // an octave up
      {"o4 c", " 2280\n"},  // 523.25 Hz
      {"o3 a# ", " 2560\n"}, {"o3 b-", " 2560\n"}, {"o3 a+", " 2560\n"}, {"n35", " 5119\n"},
  };
  for (const pitch_case& c : cases) {
    pc::testing::reset();
    reset_runtime();
    play_tune(std::string("mb ") + c.music);
    const std::string log = pc::testing::sound_log();
    EXPECT_NE(log.find(c.divisor), std::string::npos) << c.music << ": " << log;
  }
}

TEST_F(QuizkitSoundTest, ForegroundWaitsBackgroundGoesOnAndTheModeLasts) {
  play_tune("L30 n35n40n45");  // foreground by default
  EXPECT_EQ(pc::queued_tones_ms(), 0);
  EXPECT_GE(pc::milliseconds_since_start(), 200);
  play_tune("mb n46");
  EXPECT_GT(pc::queued_tones_ms(), 0);
  pc::wait_for_queued_tones();
  play_tune("n46");  // still in the background
  EXPECT_GT(pc::queued_tones_ms(), 0);
  play_tune("mf n46");
  EXPECT_EQ(pc::queued_tones_ms(), 0);
  reset_runtime();
  play_tune("n46");
  EXPECT_EQ(pc::queued_tones_ms(), 0);
}

TEST_F(QuizkitSoundTest, ABadMusicCommandSaysSoAndPlaysWhatCameBefore) {
  for (const char* bad :
       {"mb n46 n99", "mb n46 x", "mb n46 l0", "mb n46 t9", "mb n46 o7", "mb n46 mz", "mb n46 p"}) {
    pc::testing::reset();
    reset_runtime();
    set_screen();
    play_tune(bad);
    EXPECT_NEAR(pc::queued_tones_ms(), 500, 1e-6) << bad;
    EXPECT_NE(pc::testing::transcript().find("Error: bad music command at character 8"),
              std::string::npos)
        << bad;
  }
  pc::testing::reset();
  reset_runtime();
  play_tune("mb o0 c-");  // below the lowest note
  EXPECT_EQ(pc::queued_tones_ms(), 0);
}

TEST_F(QuizkitSoundTest, ATonePlaysForItsTicksAndEndsBeforeTheProgramGoesOn) {
  play_tune("mb l4 n46");  // a note before it
  play_tone(440, 18.2);
  EXPECT_EQ(pc::queued_tones_ms(), 0);
  EXPECT_GE(pc::milliseconds_since_start(), 1500);
  EXPECT_LT(pc::milliseconds_since_start(), 1500 + 60);
  EXPECT_NE(pc::testing::sound_log().find(" 2712\n"), std::string::npos);
  // Pitches the timer cannot make are rests; odd lengths are none.
  const long before = pc::milliseconds_since_start();
  play_tone(0, 9.1);
  play_tone(1e9, 9.1);
  play_tone(440, -5);
  EXPECT_GE(pc::milliseconds_since_start() - before, 1000);
}

TEST_F(QuizkitSoundTest, BeepRingsTheBell) {
  beep();
  EXPECT_NE(pc::testing::sound_log().find(" 1331\n"), std::string::npos);
  EXPECT_EQ(cursor_column(), 1);
}

// ---------------------------------------------------------------------------

class QuizkitClockTest : public QuizkitTest {
 protected:
  void TearDown() override {
    ::unsetenv("ZUN_CLOCK");
    QuizkitTest::TearDown();
  }
};

TEST_F(QuizkitClockTest, ReadKeyNeverWaitsAndGivesExtendedKeysAsTwoCharacters) {
  const double before = clock_seconds();
  EXPECT_EQ(read_key(), "");
  EXPECT_GT(clock_seconds(), before);  // it let the machine idle
  type("a{f1}{enter}{left}");
  EXPECT_EQ(read_key(), "a");
  EXPECT_EQ(read_key(), std::string("\0;", 2));
  EXPECT_EQ(read_key(), "\r");
  EXPECT_EQ(read_key(), std::string("\0K", 2));
}

TEST_F(QuizkitClockTest, PauseEndsAfterItsTimeAndLeavesKeysWaiting) {
  type("{wait 1}x");
  const double start = clock_seconds();
  pause(2);
  const double end = clock_seconds();
  EXPECT_GE(end - start, 2.0);
  EXPECT_LT(end - start, 2.2);  // within a few timer ticks
  EXPECT_EQ(read_key(), "x");
}

TEST_F(QuizkitClockTest, ShortPausesInARowLastTheirTicksAndNoMore) {
  // Drawing between pauses takes no time here; each pause still starts at
  // once and ends at the first tick past its time, as by the old clock.
  const double tick = 1.0 / pc::kTimerHz;
  pause(.01);  // onto a tick
  const struct {
    double seconds;
    int ticks;
  } cases[] = {{.05, 1}, {.1, 2}, {.05, 1}, {.2, 4}};
  for (const auto& c : cases) {
    const double start = pc::seconds_since_midnight_at_start();
    pause(c.seconds);
    EXPECT_NEAR(pc::seconds_since_midnight_at_start() - start, c.ticks * tick, 1e-6) << c.seconds;
  }
}

TEST_F(QuizkitClockTest, PauseAcrossMidnightStillEndsAfterItsTime) {
  ::setenv("ZUN_CLOCK", "23:59:59", 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  reset_runtime();
  pause(2);
  const double now = clock_seconds();
  EXPECT_GE(now, 1.0);
  EXPECT_LT(now, 1.1);
}

TEST_F(QuizkitClockTest, RandomFractionsLieInZeroToOneAndFollowTheClockSeed) {
  auto draws = [] {
    std::string seen;
    for (int i = 0; i < 8; ++i) seen += std::to_string(random_fraction()) + " ";
    return seen;
  };
  randomize_from_clock();
  const double seeded_at = pc::seconds_since_midnight();
  const std::string first = draws();
  pc::spend_micros(1e6);
  randomize_from_clock();
  EXPECT_NE(draws(), first);  // another time, another sequence
  ASSERT_GT(seeded_at, 0);
  int low = 0, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const double r = random_fraction();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low += r < 0.5;
    high += r >= 0.5;
  }
  EXPECT_GT(low, 45000);
  EXPECT_GT(high, 45000);
}

}  // namespace
