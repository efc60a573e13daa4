#include "platform/host/host_loop.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// An output's callbacks come as much as two of its buffers late or early (a
// page's buffers are 21 ms, a window's 10 ms); an error beyond that means the
// two clocks have truly parted (a stall), and the output jumps to ours.
constexpr double kResyncMs = 60.0;
// Within it the output follows our clock gently: the error is smoothed over
// about ten callbacks and a fiftieth of it corrected at each.
constexpr double kErrorSmoothing = 0.1;
constexpr double kErrorCorrection = 0.02;

}  // namespace

// ---------------------------------------------------------------------------
// The speaker feed

void SpeakerFeed::set_output(double rate, double lag_ms, int volume_percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  model_ = make_speaker_model(rate, volume_percent);
  lag_ms_ = lag_ms;
  synced_ = false;
}

void SpeakerFeed::set_volume(int volume_percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  model_.volume = make_speaker_model(model_.rate, volume_percent).volume;
}

void SpeakerFeed::push(SpeakerChange change, bool restart) {
  std::lock_guard<std::mutex> lock(mutex_);
  // So many waiting means the output stopped taking samples.
  if (changes_.size() >= kMaxPendingChanges) changes_.clear();
  changes_.push_back(change);
  if (restart) synced_ = false;
}

void SpeakerFeed::silence() {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.clear();
  const double volume = model_.volume;
  model_ = make_speaker_model(model_.rate);
  model_.volume = volume;
}

bool SpeakerFeed::quiet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_.empty() && speaker_quiet(model_);
}

void SpeakerFeed::fill(double now_ms, float* out, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double wanted = now_ms - lag_ms_;
  const double error = wanted - next_sample_ms_;
  if (!synced_ || std::fabs(error) > kResyncMs) {
    next_sample_ms_ = wanted;
    smoothed_error_ms_ = 0;
    synced_ = true;
  } else {
    smoothed_error_ms_ += kErrorSmoothing * (error - smoothed_error_ms_);
    next_sample_ms_ += kErrorCorrection * smoothed_error_ms_;
  }
  const size_t used = render_speaker(model_, changes_, next_sample_ms_, out, count);
  next_sample_ms_ += count * 1000.0 / model_.rate;
  changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(used));
}

// ---------------------------------------------------------------------------
// The loop

void HostLoop::wait_until(double ms, bool wake_on_input) {
  for (;;) {
    if (key_taken(take_events(false)) && wake_on_input) return;
    if (stop_signal() != 0) return;
    show_frame_if_due();
    rest_sound_if_silent();
    if (now_ms() >= ms) return;
    if (key_taken(wait_for(virtual_clock_ ? ms : next_wake(ms))) && wake_on_input) return;
  }
}

void HostLoop::poll_events() {
  key_taken(take_events(true));
  show_frame_if_due();
}

void HostLoop::present(const Adapter& adapter) {
  // The machine presents at every halt; only a change is worth a frame.
  if (same_screen(adapter, adapter_)) return;
  adapter_ = adapter;
  dirty_ = true;
}

void HostLoop::speaker(double ms, int divisor) {
  if (sound_ == Sound::none) return;
  speaker_silent_ = divisor == 0;
  if (speaker_silent_) silent_since_ms_ = now_ms();
  const bool starting = !speaker_silent_ && sound_ != Sound::running;
  if (starting && sound_ == Sound::stopped && !restart_sound()) {
    sound_gone();
    return;
  }
  // Taken up afresh from the clock, so a note after a rest starts on time.
  feed_.push({ms, divisor}, starting);
  if (starting) {
    sound_ = Sound::running;
    run_sound(true);
  }
}

bool HostLoop::at_rest(const Adapter& adapter) {
  return !dirty_ && notice_.empty() && sound_ != Sound::running && same_screen(adapter, adapter_);
}

void HostLoop::redraw() {
  dirty_ = true;
  whole_ = true;
}

void HostLoop::sound_ready() {
  sound_ = Sound::resting;
  speaker_silent_ = true;
  silent_since_ms_ = now_ms();
}

void HostLoop::sound_gone() {
  if (sound_ == Sound::running) run_sound(false);
  sound_ = Sound::none;
  speaker_silent_ = true;
  feed_.silence();
}

void HostLoop::show_undrawn() {
  if (!dirty_) return;
  dirty_ = false;
  show(adapter_, whole_);
  whole_ = false;
}

void HostLoop::put_notice(const std::string& text) {
  notice_ = text;
  notice_until_ms_ = now_ms() + kNoticeMs;
  dirty_ = true;
}

bool HostLoop::key_taken(bool key) {
  if (key && !notice_.empty()) {
    notice_.clear();
    dirty_ = true;
  }
  return key;
}

void HostLoop::show_frame_if_due() {
  if (!notice_.empty() && now_ms() >= notice_until_ms_) {
    notice_.clear();
    dirty_ = true;
  }
  if (!dirty_) return;
  const double now = frame_clock_ms();
  if (now - last_frame_ms_ < kFrameMs) return;
  last_frame_ms_ = now;
  const bool whole = whole_;
  dirty_ = false;
  whole_ = false;
  show(adapter_, whole);
}

// The output rests once the last note has faded (so nothing is cut off with
// a click), and stops altogether after a longer silence.
void HostLoop::rest_sound_if_silent() {
  if (!speaker_silent_) return;
  const double now = now_ms();
  if (sound_ == Sound::running) {
    if (now - silent_since_ms_ < kAudioRestMs) return;
    if (!feed_.quiet()) {
      silent_since_ms_ = now;
      return;
    }
    sound_ = Sound::resting;
    run_sound(false);
  } else if (sound_ == Sound::resting) {
    if (now - silent_since_ms_ < kAudioStopMs) return;
    sound_ = Sound::stopped;
    stop_sound();
  }
}

// The wait's end, or sooner the next frame or the output's rest or stop.
double HostLoop::next_wake(double ms) const {
  double until = ms;
  if (dirty_) until = std::min(until, last_frame_ms_ + kFrameMs);
  if (!notice_.empty()) until = std::min(until, notice_until_ms_);
  if (speaker_silent_ && sound_ == Sound::running) {
    until = std::min(until, silent_since_ms_ + kAudioRestMs);
  } else if (speaker_silent_ && sound_ == Sound::resting) {
    until = std::min(until, silent_since_ms_ + kAudioStopMs);
  }
  return until;
}

}  // namespace pc
