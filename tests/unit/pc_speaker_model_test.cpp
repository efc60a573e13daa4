// The speaker's square wave as samples: pitch, the edges of a tone with
// their fades, tones that join, aliasing, and the limits of hearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/host/speaker_model.h"
#include "platform/pc.h"

namespace {

// A rate whose sample length is exact in binary, so a change at a whole
// millisecond falls on a sample.
constexpr double kRate = 64000;
constexpr int kSamplesPerMs = 64;
constexpr int kRampSamples = 128;  // the 2 ms fade
constexpr float kFull = pc::kSpeakerVolume;
// A band-limited edge rings past the wave's level (by 9% of the jump).
constexpr float kMostRinging = 1.3f;

std::vector<float> render(const std::vector<pc::SpeakerChange>& changes, int count,
                          double rate = kRate) {
  pc::SpeakerModel model = pc::make_speaker_model(rate);
  std::vector<float> out(count, 99.0f);
  pc::render_speaker(model, changes, 0, out.data(), count);
  return out;
}

float peak(const std::vector<float>& samples, int from, int to) {
  float most = 0;
  for (int i = from; i < to; ++i) most = std::max(most, std::fabs(samples[i]));
  return most;
}

// The root mean square, which the ringing at the edges hardly moves.
float level(const std::vector<float>& samples, int from, int to) {
  double sum = 0;
  for (int i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / (to - from)));
}

// Where the wave rises through zero, to a fraction of a sample.
std::vector<double> rising_crossings(const std::vector<float>& samples, int from) {
  std::vector<double> at;
  for (std::size_t i = from + 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      at.push_back(static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]));
    }
  }
  return at;
}

TEST(SpeakerModel, SoundsThePitchOfTheDivisor) {
  const struct {
    int divisor;
    double hz;  // what the speaker should sound
  } cases[] = {
      {2711, pc::kTimerInputHz / 2711},  // A of octave 4
      {1331, pc::kTimerInputHz / 1331},  // the bell
      {50000, pc::kTimerInputHz / 50000},
      {62000, 20.0},  // below hearing: held at 20 Hz
      {65536, 20.0},
  };
  constexpr double rate = 48000;
  for (const auto& c : cases) {
    const std::vector<float> samples = render({{0, c.divisor}}, 48000 * 2, rate);
    const std::vector<double> at = rising_crossings(samples, 480);
    ASSERT_GE(at.size(), 20u) << c.divisor;
    const double period = rate / c.hz;
    for (std::size_t k = 1; k < at.size(); ++k) {
      ASSERT_NEAR(at[k] - at[k - 1], period, 1.0) << c.divisor << " crossing " << k;
    }
    const double mean = (at.back() - at.front()) / static_cast<double>(at.size() - 1);
    EXPECT_NEAR(mean / period, 1.0, 1e-4) << c.divisor;
    EXPECT_NEAR(level(samples, 480, 48000), kFull, 0.01f) << c.divisor;
  }
}

TEST(SpeakerModel, ATonesEdgesFallOnTheirSamplesAndFadeOver2Ms) {
  const int start = 10 * kSamplesPerMs;
  const int stop = 30 * kSamplesPerMs;
  const std::vector<float> samples = render({{10, 2711}, {30, 0}}, 40 * kSamplesPerMs);
  const int period = 146;  // samples of 440 Hz at this rate, rounded up

  EXPECT_EQ(peak(samples, 0, start), 0.0f) << "sound before the start";
  EXPECT_GT(peak(samples, start + 1, start + 3), 0.0f) << "no sound right at the start";
  // The fade in: a sixteenth of the way in, at most a sixteenth of the level.
  EXPECT_LE(peak(samples, start, start + kRampSamples / 16), kFull / 16 + 1e-6f);
  EXPECT_GT(peak(samples, start + kRampSamples / 2, start + kRampSamples / 2 + period), kFull / 3);
  EXPECT_NEAR(level(samples, start + kRampSamples, stop), kFull, 0.005f);

  // The fade out ends exactly 2 ms after the stop, then all is silence.
  EXPECT_NEAR(level(samples, stop - period, stop), kFull, 0.005f);
  EXPECT_GT(peak(samples, stop, stop + kRampSamples / 2), kFull / 3);
  EXPECT_LE(peak(samples, stop + kRampSamples - kRampSamples / 16, stop + kRampSamples),
            kMostRinging * kFull / 16);
  EXPECT_EQ(peak(samples, stop + kRampSamples, static_cast<int>(samples.size())), 0.0f);
}

TEST(SpeakerModel, AboveHearingIsSilence) {
  const struct {
    int divisor;
    bool sounds;
  } cases[] = {{1, false}, {36, false}, {59, false}, {60, true}, {2711, true}};
  for (const auto& c : cases) {
    const std::vector<float> samples = render({{0, c.divisor}}, 100 * kSamplesPerMs);
    EXPECT_EQ(peak(samples, 0, static_cast<int>(samples.size())) > 0, c.sounds) << c.divisor;
  }
  // A tone above hearing after a heard one fades the heard one out.
  const std::vector<float> samples = render({{0, 2711}, {10, 36}}, 20 * kSamplesPerMs);
  EXPECT_NEAR(level(samples, 5 * kSamplesPerMs, 10 * kSamplesPerMs), kFull, 0.005f);
  EXPECT_EQ(peak(samples, 10 * kSamplesPerMs + kRampSamples, 20 * kSamplesPerMs), 0.0f);
}

TEST(SpeakerModel, BufferByBufferSoundsLikeOneSpan) {
  // As a sound card asks: 10 ms at a time, the used changes taken away.
  const std::vector<pc::SpeakerChange> all = {
      {3.3, 2711}, {40.1, 0}, {41.0, 1331}, {77.7, 65536}, {120.0, 0}};
  const int total = 150 * kSamplesPerMs;
  const std::vector<float> whole = render(all, total);

  pc::SpeakerModel model = pc::make_speaker_model(kRate);
  std::vector<pc::SpeakerChange> pending = all;
  std::vector<float> pieces(total);
  const int buffer = 10 * kSamplesPerMs;
  for (int at = 0; at < total; at += buffer) {
    const std::size_t used =
        pc::render_speaker(model, pending, at / double(kSamplesPerMs), pieces.data() + at, buffer);
    const double made_until_ms =
        (at + buffer + pc::kSpeakerStepSamples / 2) / double(kSamplesPerMs);
    for (std::size_t i = 0; i < used; ++i) {
      ASSERT_LT(pending[i].ms, made_until_ms) << "used a later change";
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
  }
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pieces, whole);
}

// Programs end a tone and start the next with an off and an on; in a window
// they land a little apart. Such a join sounds as if the new tone had
// replaced the old at its start; a rest a program means still falls silent.
TEST(SpeakerModel, TonesThatFollowOneAnotherJoinWithoutADip) {
  const int tones[] = {29830, 2652, 1193, 26515};
  for (const double gap : {0.0, 0.1, 0.3, 1.9}) {
    std::vector<pc::SpeakerChange> apart = {{0, tones[0]}};
    std::vector<pc::SpeakerChange> replaced = {{0, tones[0]}};
    for (int k = 1; k < 4; ++k) {
      apart.push_back({k * 20.0, 0});
      apart.push_back({k * 20.0 + gap, tones[k]});
      replaced.push_back({k * 20.0 + gap, tones[k]});
    }
    apart.push_back({80, 0});
    replaced.push_back({80, 0});
    EXPECT_EQ(render(apart, 90 * kSamplesPerMs), render(replaced, 90 * kSamplesPerMs)) << gap;
  }
  const std::vector<float> rest = render({{0, 2711}, {20, 0}, {25, 1331}}, 30 * kSamplesPerMs);
  EXPECT_EQ(peak(rest, 20 * kSamplesPerMs + kRampSamples, 25 * kSamplesPerMs), 0.0f);
}

// Magnitudes of the spectrum of samples (a power of two of them) under a
// Blackman-Harris window, whose leakage lies some 92 dB down.
std::vector<double> spectrum(const std::vector<float>& samples) {
  const std::size_t n = samples.size();
  const double pi = std::numbers::pi;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * pi * static_cast<double>(i) / static_cast<double>(n);
    const double window =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = samples[i] * window;
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2 * pi / static_cast<double>(length));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> odd = a[i + k + length / 2] * w;
        a[i + k + length / 2] = a[i + k] - odd;
        a[i + k] += odd;
        w *= turn;
      }
    }
  }
  std::vector<double> magnitude(n / 2);
  for (std::size_t i = 0; i < n / 2; ++i) magnitude[i] = std::abs(a[i]);
  return magnitude;
}

// A square wave's edges make harmonics beyond half the sample rate, which
// fold back between the harmonics below it unless each edge is band-limited.
TEST(SpeakerModel, HighTonesFoldBackNothingWithin50DbOfTheFundamental) {
  constexpr double rate = 48000;
  constexpr int kLength = 1 << 15;
  constexpr int kSettled = 4 * 48;  // past the fade in
  const double bin_hz = rate / kLength;
  const double lobe_hz = 5 * bin_hz;  // the window's main lobe and a little
  // The drop tones from 1000 Hz down to 750 Hz, and higher ones.
  for (const int divisor : {1193, 1243, 1300, 1591, 597, 120}) {
    const double hz = pc::kTimerInputHz / divisor;
    const std::vector<float> all = render({{0, divisor}}, kSettled + kLength, rate);
    const std::vector<float> settled(all.begin() + kSettled, all.end());
    EXPECT_LT(peak(settled, 0, kLength), kMostRinging * kFull) << divisor;
    const std::vector<double> magnitude = spectrum(settled);
    double fundamental = 0;
    double worst = 0;
    double worst_hz = 0;
    for (std::size_t b = 1; b < magnitude.size(); ++b) {
      const double f = static_cast<double>(b) * bin_hz;
      if (std::fabs(f - hz) < lobe_hz) fundamental = std::max(fundamental, magnitude[b]);
      if (std::fabs(f - std::round(f / hz) * hz) < lobe_hz) continue;  // a harmonic
      if (magnitude[b] > worst) {
        worst = magnitude[b];
        worst_hz = f;
      }
    }
    EXPECT_LT(20 * std::log10(worst / fundamental), -50.0)
        << divisor << " at " << worst_hz << " Hz";
  }
}

}  // namespace
