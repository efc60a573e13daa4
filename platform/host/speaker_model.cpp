// The speaker's band-limited square wave: each edge a windowed-sinc step.
#include "platform/host/speaker_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/pc.h"

namespace pc {
namespace {

constexpr int kHalfStep = kSpeakerStepSamples / 2;
static_assert(SpeakerModel::kRing >= 2 * kHalfStep &&
                  (SpeakerModel::kRing & (SpeakerModel::kRing - 1)) == 0,
              "the ring holds every sample an edge's step reaches, and wraps by a mask");
// The step's sinc is cut at this fraction of the sample rate and its Kaiser
// window (beta below) keeps everything beyond half the rate, which would
// fold back as aliasing, at least 70 dB down, while the band up to about
// 18.5 kHz at 48 kHz passes within 0.5 dB; 32 samples is the width that
// attenuation and that band need.
constexpr double kStepCutoff = 0.43;
constexpr double kStepKaiserBeta = 7.0;
// The step is tabled at this many positions within a sample and
// interpolated between them (an error some 90 dB down).
constexpr int kStepPhases = 128;

// A program that ends one tone and starts the next makes an off and an on;
// in a window they are stamped with real time, so they land a little apart
// (0.1-0.3 ms, more on a busy machine) where the program meant no gap. A
// rest shorter than the fade could never fall silent, only dip, so an off
// followed that soon by a tone is a join: the old tone sounds on unfaded
// until the new one takes over.
constexpr double kJoinMs = kSpeakerRampMs;

double bessel_i0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; term > 1e-17 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The windowed sinc, x samples from the edge.
double step_kernel(double x) {
  const double r = x / kHalfStep;
  if (r <= -1 || r >= 1) return 0;
  const double window =
      bessel_i0(kStepKaiserBeta * std::sqrt(1 - r * r)) / bessel_i0(kStepKaiserBeta);
  const double sinc =
      x == 0 ? 2 * kStepCutoff
             : std::sin(2 * std::numbers::pi * kStepCutoff * x) / (std::numbers::pi * x);
  return sinc * window;
}

// rows[p][m + kHalfStep]: what an edge of unit height, p / kStepPhases of a
// sample before a boundary between samples, adds to the m-th sample from
// that boundary on (m from -kHalfStep): the band-limited step less the
// sudden one that the plain wave makes at the boundary.
struct StepTable {
  float rows[kStepPhases + 1][kSpeakerStepSamples];
};

StepTable make_step_table() {
  // The step at every 1 / kStepPhases of a sample from -kHalfStep to
  // kHalfStep, by Simpson's rule, then scaled to end at exactly 1.
  constexpr int kPoints = kSpeakerStepSamples * kStepPhases + 1;
  std::vector<double> step(kPoints, 0.0);
  const double h = 1.0 / kStepPhases;
  for (int q = 1; q < kPoints; ++q) {
    const double x = -kHalfStep + (q - 1) * h;
    step[q] =
        step[q - 1] + h / 6 * (step_kernel(x) + 4 * step_kernel(x + h / 2) + step_kernel(x + h));
  }
  const double total = step.back();
  StepTable table{};
  for (int p = 0; p <= kStepPhases; ++p) {
    for (int m = -kHalfStep; m < kHalfStep; ++m) {
      // The sample lies m + p / kStepPhases samples after the edge.
      const int q = (m + kHalfStep) * kStepPhases + p;
      table.rows[p][m + kHalfStep] = static_cast<float>(step[q] / total - (m >= 0 ? 1 : 0));
    }
  }
  return table;
}

const StepTable& step_table() {
  static const StepTable table = make_step_table();
  return table;
}

bool heard(int divisor) { return divisor > 0 && kTimerInputHz / divisor <= kSpeakerHighestHz; }

void apply_change(SpeakerModel& s, int divisor) {
  if (!heard(divisor)) {
    s.target_gain = 0;  // the old tone goes on while it fades
    return;
  }
  const double hz = std::max(kTimerInputHz / divisor, kSpeakerLowestHz);
  s.increment = hz / s.rate;
  s.target_gain = 1;
}

// Takes the changes due at ms.
void apply_changes_due(SpeakerModel& s, const std::vector<SpeakerChange>& changes, double ms,
                       std::size_t& next_change) {
  for (; next_change < changes.size() && changes[next_change].ms <= ms; ++next_change) {
    const SpeakerChange& change = changes[next_change];
    const bool join = !heard(change.divisor) && next_change + 1 < changes.size() &&
                      heard(changes[next_change + 1].divisor) &&
                      changes[next_change + 1].ms - change.ms < kJoinMs;
    if (!join) apply_change(s, change.divisor);
  }
}

// Adds the step of an edge of the given height that lies before_boundary
// (0 to 1) of a sample before the boundary between samples at and at + 1.
void add_step(SpeakerModel& s, std::uint32_t at, double before_boundary, double height) {
  const double position = before_boundary * kStepPhases;
  const int p = std::min(static_cast<int>(position), kStepPhases - 1);
  const double late = position - p;
  const float* row = step_table().rows[p];
  const float* next_row = step_table().rows[p + 1];
  const std::uint32_t first = at + 1 - kHalfStep;
  for (int k = 0; k < kSpeakerStepSamples; ++k) {
    const double value = row[k] + late * (next_row[k] - row[k]);
    s.wave[(first + k) & (SpeakerModel::kRing - 1)] += height * value;
  }
}

// Makes the next sample ahead, at ms.
void make_sample(SpeakerModel& s, const std::vector<SpeakerChange>& changes, double ms,
                 std::size_t& next_change, double ramp_step) {
  apply_changes_due(s, changes, ms, next_change);
  if (s.gain < s.target_gain) {
    s.gain = std::min(s.target_gain, s.gain + ramp_step);
  } else if (s.gain > s.target_gain) {
    s.gain = std::max(s.target_gain, s.gain - ramp_step);
  }
  const std::uint32_t at = s.next_out + static_cast<std::uint32_t>(s.made_ahead);
  const std::size_t slot = at & (SpeakerModel::kRing - 1);
  ++s.made_ahead;
  if (s.gain <= 0) {
    s.wave_gain[slot] = 0;
    s.silent_made = std::min(s.silent_made + 1, SpeakerModel::kRing);
    return;
  }
  s.silent_made = 0;
  s.wave_gain[slot] = static_cast<float>(s.gain);
  s.wave[slot] += s.phase < 0.5 ? 1.0 : -1.0;
  // The edges before the next sample: down at half a cycle, up at a whole.
  const double dt = s.increment;
  const double end = s.phase + dt;
  for (double edge = s.phase < 0.5 ? 0.5 : 1.0; edge <= end; edge += 0.5) {
    const bool down = std::fmod(edge, 1.0) != 0;
    add_step(s, static_cast<std::uint32_t>(at), (end - edge) / dt, down ? -2.0 : 2.0);
  }
  s.phase = end - std::floor(end);
}

float give_out(SpeakerModel& s) {
  const std::size_t slot = s.next_out & (SpeakerModel::kRing - 1);
  const float gain = s.wave_gain[slot];
  const float value = gain > 0 ? static_cast<float>(s.volume * gain * s.wave[slot]) : 0.0f;
  s.wave[slot] = 0;
  s.wave_gain[slot] = 0;
  ++s.next_out;
  --s.made_ahead;
  return value;
}

}  // namespace

SpeakerModel make_speaker_model(double rate, int volume_percent) {
  step_table();  // made here, not in the sound output's first call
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
  if (speaker_quiet(s)) {
    // Nothing made sounds: the wave is taken up afresh at start_ms, so a
    // first note after a pause in the output starts on its sample.
    s.wave.fill(0);
    s.wave_gain.fill(0);
    s.made_ahead = 0;
    s.silent_made = 0;
    const double last_made_ms = start_ms + (count + kHalfStep - 2) * sample_ms;
    if (changes.empty() || changes.front().ms > last_made_ms) {
      std::fill(out, out + std::max(count, 0), 0.0f);
      return 0;
    }
  }
  while (s.made_ahead < kHalfStep - 1) {
    make_sample(s, changes, start_ms + s.made_ahead * sample_ms, next_change, ramp_step);
  }
  for (int i = 0; i < count; ++i) {
    make_sample(s, changes, start_ms + (i + kHalfStep - 1) * sample_ms, next_change, ramp_step);
    out[i] = give_out(s);
  }
  return next_change;
}

}  // namespace pc
