// The speaker's band-limited square wave.
#include "platform/host/speaker_model.h"

#include <algorithm>
#include <cmath>

#include "platform/pc.h"

namespace pc {
namespace {

// The correction that takes the step out of a naive square wave at a jump
// (t in cycles since the jump, dt the cycles of one sample).
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void apply_change(SpeakerModel& s, int divisor) {
  if (divisor <= 0) {
    s.target_gain = 0;  // the old tone goes on while it fades
    return;
  }
  double hz = kTimerInputHz / divisor;
  if (hz > kSpeakerHighestHz) {
    s.target_gain = 0;
    return;
  }
  hz = std::max(hz, kSpeakerLowestHz);
  s.increment = hz / s.rate;
  s.target_gain = 1;
}

}  // namespace

SpeakerModel make_speaker_model(double rate, int volume_percent) {
  SpeakerModel model;
  if (rate > 0) model.rate = rate;
  model.volume = kSpeakerVolume * std::clamp(volume_percent, 0, 100) / 100.0;
  return model;
}

std::size_t render_speaker(SpeakerModel& s, const std::vector<SpeakerChange>& changes,
                           double start_ms, float* out, int count) {
  const double sample_ms = 1000.0 / s.rate;
  const double ramp_step = sample_ms / kSpeakerRampMs;
  std::size_t next_change = 0;
  for (int i = 0; i < count; ++i) {
    const double t = start_ms + i * sample_ms;
    while (next_change < changes.size() && changes[next_change].ms <= t) {
      apply_change(s, changes[next_change].divisor);
      ++next_change;
    }
    if (s.gain < s.target_gain) {
      s.gain = std::min(s.target_gain, s.gain + ramp_step);
    } else if (s.gain > s.target_gain) {
      s.gain = std::max(s.target_gain, s.gain - ramp_step);
    }
    if (s.gain <= 0) {
      out[i] = 0;
      continue;
    }
    const double dt = s.increment;
    double value = s.phase < 0.5 ? 1.0 : -1.0;
    value += poly_blep(s.phase, dt);
    value -= poly_blep(std::fmod(s.phase + 0.5, 1.0), dt);
    s.phase += dt;
    if (s.phase >= 1.0) s.phase -= 1.0;
    out[i] = static_cast<float>(s.volume * s.gain * value);
  }
  return next_change;
}

}  // namespace pc
