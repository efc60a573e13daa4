// The PC's devices through their own interfaces: timer channel 2's count,
// the bell over a tone, the keyboard buffer and the time of day.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/timer.h"
#include "platform/pc.h"

namespace {

// Bytes for ports 43h (mode) and 42h (data) in turn; a byte of data gives
// the count it completed, or -1 when it completed none.
struct PortByte {
  bool mode;
  uint8_t value;
  int loads;
};

TEST(Channel2Test, CountsLoadByTheAccessOfTheLastModeWord) {
  const struct {
    const char* what;
    std::vector<PortByte> bytes;
  } cases[] = {
      {"low then high", {{true, 0xB6, -1}, {false, 0x11, -1}, {false, 0x07, 0x0711}}},
      {"low byte only", {{true, 0x96, -1}, {false, 0x22, 0x22}, {false, 0x33, 0x33}}},
      {"high byte only", {{true, 0xA6, -1}, {false, 0x22, 0x2200}}},
      {"zero counts 65536", {{true, 0x96, -1}, {false, 0x00, 65536}}},
      {"a mode word starts the pair again",
       {{true, 0xB6, -1},
        {false, 0x11, -1},
        {true, 0xB6, -1},
        {false, 0x22, -1},
        {false, 0x01, 0x0122}}},
      {"a latch command keeps the half-loaded count",
       {{true, 0xB6, -1}, {false, 0x11, -1}, {true, 0x80, -1}, {false, 0x07, 0x0711}}},
      {"channel 0's words are the BIOS's",
       {{true, 0x96, -1}, {true, 0x36, -1}, {false, 0x05, 0x05}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Channel2 channel;
    for (const PortByte& byte : c.bytes) {
      if (byte.mode) {
        channel.take_mode_word(byte.value);
        continue;
      }
      const int before = channel.divisor();
      const bool loaded = channel.take_data_byte(byte.value);
      EXPECT_EQ(loaded, byte.loads >= 0) << int(byte.value);
      EXPECT_EQ(channel.divisor(), loaded ? byte.loads : before);
    }
  }
}

// A program in the middle of loading a count, or loading one byte at a
// time, hears the bell and then goes on as if it had not rung.
TEST(BellTest, LeavesChannel2AndTheGateAsItFoundThem) {
  const struct {
    const char* what;
    uint8_t mode;
    std::vector<uint8_t> before_bell, after_bell;
    const char* log;
  } cases[] = {
      {"half a count loaded",
       0xB6,
       {0x97, 0x0A, 0x11},
       {0x07},
       "0.0 2711\n0.0 1331\n200.0 2711\n200.0 1809\n"},
      {"one byte a count", 0x96, {0x40}, {0x50}, "0.0 64\n0.0 1331\n200.0 64\n200.0 80\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::testing::reset();
    pc::port_out(0x43, c.mode);
    for (uint8_t byte : c.before_bell) pc::port_out(0x42, byte);
    pc::port_out(0x61, 0x33);
    pc::console_write("\a");
    EXPECT_EQ(pc::port_in(0x61), 0x33);
    for (uint8_t byte : c.after_bell) pc::port_out(0x42, byte);
    EXPECT_EQ(pc::testing::sound_log(), c.log);
  }
}

TEST(KeyBufferTest, HoldsFifteenKeysOldestFirstAcrossItsEnd) {
  pc::KeyBuffer buffer;
  uint16_t key = 0;
  EXPECT_FALSE(buffer.take(key));
  for (uint16_t round = 0; round < 3; ++round) {  // each round starts further on in the ring
    for (int i = 0; i < pc::kKeyboardBufferSize; ++i) EXPECT_TRUE(buffer.put(round * 100 + i));
    EXPECT_FALSE(buffer.put(0xFFFF)) << "a sixteenth key";
    EXPECT_EQ(buffer.count(), pc::kKeyboardBufferSize);
    for (int i = 0; i < pc::kKeyboardBufferSize - round; ++i) {
      ASSERT_TRUE(buffer.take(key));
      EXPECT_EQ(key, round * 100 + i);
    }
    while (buffer.take(key)) {
    }
  }
}

TEST(ClockTest, AReadWithNothingSinceThePreviousOneIsPolling) {
  pc::Clock clock;
  clock.origin_ms = 1000;
  clock.start_of_day_seconds = 86399.5;
  EXPECT_FALSE(clock.polled());  // nothing read yet
  EXPECT_DOUBLE_EQ(clock.read(1250), 86399.75);
  EXPECT_TRUE(clock.polled());
  ++clock.time_passages;
  EXPECT_FALSE(clock.polled());
  EXPECT_DOUBLE_EQ(clock.read(2000), 0.5);  // past midnight the day starts again
  EXPECT_TRUE(clock.polled());
}

}  // namespace
