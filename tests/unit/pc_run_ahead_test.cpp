// Halts passed unwaited in a window: a menu that blinks by timer ticks and
// looks at the keyboard between blinks looks, sees its keys and shows its
// frames at the same moments as under a host loop that wakes at every tick,
// with keys coming at any moment, while the host waits far less often; a loop
// that looks at every halt still sees each key the moment it comes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_loop.h"
#include "platform/pc.h"

namespace {

using Log = std::vector<std::string>;

// As the page, on a fake clock: a rest hands the browser its turn, a key
// only wakes it and goes into the keyboard at the loop's next look.
class FakePage : public pc::HostLoop {
 public:
  FakePage(std::vector<double> key_times, Log* log, int* waits)
      : keys_(std::move(key_times)), log_(log), waits_(waits) {}
  double now_ms() override { return now_; }

 private:
  bool take_events(bool) override {
    bool any = false;
    while (!keys_.empty() && keys_.front() <= now_) {
      keys_.erase(keys_.begin());
      any = pc::push_key(0x5000) || any;  // the down arrow
    }
    return any;
  }
  bool wait_for(double until_ms) override {
    ++*waits_;
    now_ = std::max(now_, std::min(until_ms, keys_.empty() ? until_ms : keys_.front()));
    return false;
  }
  void show(const pc::Adapter& adapter, bool) override {
    log_->push_back("show " + std::to_string(now_) + " " + std::to_string(adapter.graphics[0]));
  }

  double now_ = 0;
  std::vector<double> keys_;
  Log* log_;
  int* waits_;
};

// The same host never at rest: the machine waits for every tick, as before
// halts could pass unwaited.
class EveryTick : public pc::Backend {
 public:
  explicit EveryTick(std::unique_ptr<pc::Backend> host) : host_(std::move(host)) {}
  double now_ms() override { return host_->now_ms(); }
  void wait_until(double ms, bool wake_on_input) override { host_->wait_until(ms, wake_on_input); }
  void poll_events() override { host_->poll_events(); }
  void present(const pc::Adapter& adapter) override { host_->present(adapter); }
  void speaker(double ms, int divisor) override { host_->speaker(ms, divisor); }

 private:
  std::unique_ptr<pc::Backend> host_;
};

volatile int tick_flag = 0;
void on_tick() { tick_flag = 1; }

void wait_ticks(int n) {
  tick_flag = 0;
  while (n > 0) {
    if (tick_flag != 0) {
      tick_flag = 0;
      --n;
    } else {
      pc::halt();
    }
  }
}

// The garage menu's loop: a blink of two halves of 7 ticks, then a look;
// each look logged with the program's clock and the key it found.
void blink_and_look(Log& log) {
  pc::set_video_mode(4);
  pc::set_interrupt_vector(pc::kUserTimerVector, on_tick);
  for (int round = 0; round < 5; ++round) {
    for (int half = 0; half < 2; ++half) {
      pc::screen_memory()[0] ^= 0xFF;
      wait_ticks(7);
    }
    const bool waiting = pc::bios_key_waiting();
    log.push_back("look " + std::to_string(pc::milliseconds_since_start()) +
                  (waiting ? " key " + std::to_string(pc::bios_read_key()) : ""));
  }
}

// A loop that looks at every halt: it sees each key the moment it comes.
void look_at_every_halt(Log& log) {
  for (int halts = 0; halts < 40; ++halts) {
    if (pc::bios_key_waiting()) {
      log.push_back("key " + std::to_string(pc::milliseconds_since_start()) + " " +
                    std::to_string(pc::bios_read_key()));
    }
    pc::halt();
  }
}

struct Played {
  Log log;
  int waits = 0;
};

Played play(void (*program)(Log&), const std::vector<double>& key_times, bool every_tick) {
  pc::testing::reset();
  Played result;
  std::unique_ptr<pc::Backend> host =
      std::make_unique<FakePage>(key_times, &result.log, &result.waits);
  if (every_tick) host = std::make_unique<EveryTick>(std::move(host));
  pc::testing::use_window_backend(std::move(host));
  program(result.log);
  return result;
}

TEST(RunAhead, ProgramsLookSeeTheirKeysAndShowAtTheSameMomentsWithFewerWaits) {
  // A look comes every 14 ticks (769 ms), a blink's half every 7 (385 ms).
  const std::vector<std::vector<double>> cases = {
      {},
      {200},             // within the halts passed unwaited
      {380, 390},        // about the blink's second half
      {765},             // just before a look
      {770, 800, 1530},  // just after a look, in its wait for the next tick
      {1539, 1539.5},    // at a look's tick
  };
  for (const std::vector<double>& keys : cases) {
    const Played ahead = play(blink_and_look, keys, false);
    const Played reference = play(blink_and_look, keys, true);
    std::string label = "keys at";
    for (double key : keys) label += " " + std::to_string(key);
    EXPECT_EQ(ahead.log, reference.log) << label;
    EXPECT_LT(ahead.waits * 3, reference.waits) << label;
    EXPECT_EQ(play(look_at_every_halt, keys, false).log, play(look_at_every_halt, keys, true).log)
        << label;
  }
}

}  // namespace
