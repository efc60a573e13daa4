// The host loop under the window's hooks and under the page's: fakes of each,
// on a fake clock, see the same frames, the same speaker feed and the same
// waits; the sound output rests, stops in a long silence and comes back for
// the next note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_loop.h"

namespace {

constexpr double kRate = 48000;
constexpr double kLagMs = 16;
constexpr int kBuffer = 480;  // 10 ms

// What the loop asked of its hooks, in order, one line each.
using Log = std::vector<std::string>;

std::string at(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

// The hooks' common part: the fake clock, the keys still to come, and a sound
// card that takes a buffer every 10 ms while it runs.
class FakeHost : public pc::HostLoop {
 public:
  explicit FakeHost(std::vector<double> key_times) : keys_(std::move(key_times)) {
    feed().set_output(kRate, kLagMs, 100);
    sound_ready();
  }
  double now_ms() override { return now_; }
  void tell_player(const std::string& text) override { put_notice(text); }
  const Log& log() const { return log_; }
  // The samples the card played, in order.
  const std::vector<float>& played() const { return played_; }

 protected:
  void show(const pc::Adapter& adapter, bool whole) override {
    log_.push_back("show " + at(now_) + " mode " + std::to_string(adapter.mode) +
                   (whole ? " whole" : "") + (notice().empty() ? "" : " notice " + notice()));
  }
  void run_sound(bool run) override {
    log_.push_back((run ? "run " : "rest ") + at(now_));
    running_ = run;
    next_buffer_ms_ = now_;
  }
  void stop_sound() override { log_.push_back("stop " + at(now_)); }
  bool restart_sound() override {
    log_.push_back("restart " + at(now_));
    return true;
  }

  // Time passes to ms, the card taking its buffers on the way.
  void advance(double ms) {
    while (running_ && next_buffer_ms_ <= ms) {
      now_ = std::max(now_, next_buffer_ms_);
      std::vector<float> buffer(kBuffer);
      feed().fill(now_, buffer.data(), kBuffer);
      played_.insert(played_.end(), buffer.begin(), buffer.end());
      next_buffer_ms_ += kBuffer * 1000.0 / kRate;
    }
    now_ = std::max(now_, ms);
  }
  // The next key's time, or past every wait.
  double next_key() const { return keys_.empty() ? 1e300 : keys_.front(); }
  bool take_due_key() {
    if (keys_.empty() || keys_.front() > now_) return false;
    keys_.erase(keys_.begin());
    return true;
  }
  void note_wait(double until) { log_.push_back("wait " + at(now_) + " to " + at(until)); }

 private:
  double now_ = 0;
  std::vector<double> keys_;
  Log log_;
  bool running_ = false;
  double next_buffer_ms_ = 0;
  std::vector<float> played_;
};

// As the window: the event wait itself takes the key that ends it.
class FakeWindow : public FakeHost {
 public:
  using FakeHost::FakeHost;

 private:
  bool take_events(bool) override { return take_due_key(); }
  bool wait_for(double until) override {
    note_wait(until);
    advance(std::min(until, next_key()));
    return take_due_key();
  }
};

// As the page: a rest hands the browser its turn and a key only wakes it;
// the loop takes the key at its next look.
class FakePage : public FakeHost {
 public:
  using FakeHost::FakeHost;

 private:
  bool take_events(bool) override { return take_due_key(); }
  bool wait_for(double until) override {
    note_wait(until);
    advance(std::min(until, next_key()));
    return false;
  }
};

pc::Adapter screen(int mode) {
  pc::Adapter adapter;
  adapter.mode = mode;
  return adapter;
}

// A program's life through the Backend calls the machine makes: a screen and
// a halt, a note with its wait, an unchanged screen, a key wait that a key
// ends, a long silence, and a note after it.
void play(pc::Backend& host) {
  host.present(screen(4));
  host.wait_until(40, true);
  host.speaker(host.now_ms(), 1193);
  host.present(screen(4));  // the same screen: no frame
  host.wait_until(300, false);
  host.speaker(300, 0);
  host.present(screen(3));
  host.poll_events();
  host.wait_until(1500, true);  // the key at 1000 ends it
  host.wait_until(5000, true);  // silence: the card rests, then stops
  host.speaker(5000, 2386);
  host.wait_until(5200, false);
  host.speaker(5200, 0);
  host.wait_until(5300, false);
}

TEST(HostLoop, BehavesTheSameUnderTheWindowsHooksAndThePages) {
  FakeWindow window({1000});
  FakePage page({1000});
  play(window);
  play(page);
  EXPECT_EQ(window.log(), page.log());
  EXPECT_EQ(window.played(), page.played());

  const Log& log = window.log();
  auto count = [&](const std::string& start) {
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  };
  // The first screen whole at once, the next a frame later; the unchanged one never.
  EXPECT_EQ(log.front(), "show 0.000 mode 4 whole");
  EXPECT_EQ(count("show "), 2);
  EXPECT_NE(std::find(log.begin(), log.end(), "show 300.000 mode 3"), log.end());
  // The key at 1000 ends the key wait there: the next wait starts then.
  EXPECT_NE(std::find(log.begin(), log.end(), "wait 1000.000 to 2300.000"), log.end());
  // The card runs for each note, rests half a second after the first and
  // stops 2 s into the silence; the second note starts it again.
  EXPECT_EQ(count("run "), 2);
  EXPECT_NE(std::find(log.begin(), log.end(), "rest 800.000"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "stop 2300.000"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "restart 5000.000"), log.end());
  // No wait is cut into frames or ticks while nothing changes.
  EXPECT_LE(count("wait "), 12);
}

// A notice comes at the next frame over the same screen and goes again after
// its time, or at the first key, which the program still gets; each change
// is one frame.
TEST(HostLoop, ANoticeIsShownUntilItsTimeIsUpOrAKeyComes) {
  struct Case {
    std::vector<double> keys;
    const char* gone;
  };
  const Case cases[] = {
      {{}, "show 5100.000 mode 4"},
      {{1000}, "show 1000.000 mode 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gone);
    FakeWindow window(c.keys);
    window.present(screen(4));
    window.wait_until(100, false);
    window.tell_player("Saved in Pictures");
    window.wait_until(20000, !c.keys.empty());
    if (!c.keys.empty()) {
      EXPECT_EQ(window.now_ms(), c.keys.front());  // the key woke the program
      window.poll_events();
    }
    const Log& log = window.log();
    std::vector<std::string> shows;
    for (const std::string& line : log)
      if (line.rfind("show ", 0) == 0) shows.push_back(line);
    EXPECT_EQ(shows,
              (std::vector<std::string>{"show 0.000 mode 4 whole",
                                        "show 100.000 mode 4 notice Saved in Pictures", c.gone}));
  }
}

// Where the sound of a stretch of samples first and last rises above a hush,
// in ms from the stretch's start; -1 for silence.
std::pair<double, double> sounding_span(const std::vector<float>& samples) {
  constexpr float kHush = 1e-3f;
  double first = -1, last = -1;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) < kHush) continue;
    if (first < 0) first = i * 1000.0 / kRate;
    last = i * 1000.0 / kRate;
  }
  return {first, last};
}

TEST(SpeakerFeed, ANoteAfterARestStartsAtTheFirstFillAndLaterChangesKeepTheirTimes) {
  pc::SpeakerFeed feed;
  feed.set_output(kRate, kLagMs, 100);
  // Played up to 26 ms late: the card took 26 ms to start again.
  feed.push({100, 1193}, true);
  feed.push({300, 0}, false);
  std::vector<float> samples(static_cast<size_t>(kRate));  // 1 s
  feed.fill(100 + kLagMs + 26, samples.data(), static_cast<int>(samples.size()));
  const auto [first, last] = sounding_span(samples);
  EXPECT_LT(first, 1.0);  // at once, not 26 ms into the buffer
  // The end keeps its time on the program clock: 300 - 126 ms in, then the fade.
  EXPECT_NEAR(last, 300 - 126 + pc::kSpeakerRampMs, 0.5);
  EXPECT_TRUE(feed.quiet());
}

TEST(SpeakerFeed, FollowsTheClockThroughJitterAndJumpsWhenFarOff) {
  pc::SpeakerFeed feed;
  feed.set_output(kRate, kLagMs, 100);
  std::vector<float> buffer(kBuffer);
  double now = 1000;
  feed.fill(now, buffer.data(), kBuffer);  // 984 to 994
  // Callbacks 3 ms late and early: the stream goes on where it was.
  for (double jitter : {3.0, -3.0, 2.0, -2.0}) {
    now += 10;
    feed.fill(now + jitter, buffer.data(), kBuffer);
  }
  // A note 50 ms ahead of the stream's place lands 50 ms into it.
  const double stream_at = now + 10 - kLagMs;
  feed.push({stream_at + 50, 1193}, false);
  feed.push({stream_at + 80, 0}, false);
  std::vector<float> longer(kBuffer * 10);
  feed.fill(now + 10, longer.data(), static_cast<int>(longer.size()));
  EXPECT_NEAR(sounding_span(longer).first, 50, 1.0);

  // After a stall of half a second the stream jumps to the clock, so a note
  // then sounds at once instead of 500 ms on.
  feed.push({now + 600, 2386}, false);
  feed.fill(now + 600 + kLagMs, longer.data(), static_cast<int>(longer.size()));
  EXPECT_LT(sounding_span(longer).first, 1.0);
}

}  // namespace
