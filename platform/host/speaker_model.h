// The speaker's sound: a band-limited square wave at the timer divisor that
// is sounding, faded in and out at each change. Any backend that plays
// samples renders them here, so every backend sounds the same. Private to
// platform/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

constexpr float kSpeakerVolume = 0.2f;
constexpr double kSpeakerRampMs = 2.0;
// Beyond hearing the programs mean silence (they use 32767 Hz for it); below
// it the speaker would only tick, so the lowest notes are held at 20 Hz.
constexpr double kSpeakerHighestHz = 20000.0;
constexpr double kSpeakerLowestHz = 20.0;

// Each edge of the wave is a band-limited step this many samples wide,
// centred on the edge, so the model makes the wave half of it ahead of the
// samples it gives out.
constexpr int kSpeakerStepSamples = 32;

// Changes waiting beyond this many mean the sound output has stopped taking
// samples; a backend then drops them.
constexpr std::size_t kMaxPendingChanges = 1 << 16;

// The speaker starts sounding at the timer divisor at ms, or stops (0).
struct SpeakerChange {
  double ms;
  int divisor;
};

struct SpeakerModel {
  // Holds the samples made but not given out, with the steps that reach them.
  static constexpr int kRing = 2 * kSpeakerStepSamples;

  double rate = 48000;             // samples a second
  double volume = kSpeakerVolume;  // of full scale, at full gain
  // The tone as far as it is made, ahead of what is given out.
  double phase = 0;      // cycles, 0 to 1
  double increment = 0;  // cycles per sample of the tone now sounding
  double gain = 0;
  double target_gain = 0;

  std::array<double, kRing> wave{};  // the unit wave of each sample made
  std::array<float, kRing> wave_gain{};
  std::uint32_t next_out = 0;  // the next sample to give out, counted from the first
  int made_ahead = 0;          // samples made from next_out on
  int silent_made = 0;         // the samples last made that are silent, in a row (to kRing)
};

// A silent speaker rendering at rate samples a second, at volume_percent of
// the speaker's usual loudness (0 to 100).
SpeakerModel make_speaker_model(double rate, int volume_percent = 100);

// True when the speaker has faded out and nothing sounds.
inline bool speaker_quiet(const SpeakerModel& model) {
  return model.gain <= 0 && model.target_gain <= 0 && model.silent_made >= model.made_ahead;
}

// Fills out[0..count) with the samples from start_ms on, one every
// 1000 / rate ms. Each change takes effect at the first sample at or after
// its time; changes must be in time order. Returns how many changes from the
// front were used; they may lie up to half a step (kSpeakerStepSamples / 2
// samples) after the span, and the rest lie beyond those.
std::size_t render_speaker(SpeakerModel& model, const std::vector<SpeakerChange>& changes,
                           double start_ms, float* out, int count);

}  // namespace pc
