// The speaker's square wave as samples: pitch, the edges of a tone with
// their fades, and the limits of hearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pc.h"
#include "platform/host/speaker_model.h"

namespace {

// A rate whose sample length is exact in binary, so a change at a whole
// millisecond falls on a sample.
constexpr double kRate = 64000;
constexpr int kSamplesPerMs = 64;
constexpr int kRampSamples = 128;  // the 2 ms fade
constexpr float kFull = pc::kSpeakerVolume;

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
    EXPECT_NEAR(peak(samples, 480, 48000), kFull, 0.01f) << c.divisor;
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
  EXPECT_NEAR(peak(samples, start + kRampSamples, stop), kFull, 0.005f);

  // The fade out ends exactly 2 ms after the stop, then all is silence.
  EXPECT_NEAR(peak(samples, stop - period, stop), kFull, 0.005f);
  EXPECT_GT(peak(samples, stop, stop + kRampSamples / 2), kFull / 3);
  EXPECT_LE(peak(samples, stop + kRampSamples - kRampSamples / 16, stop + kRampSamples),
            kFull / 16 + 1e-6f);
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
  EXPECT_NEAR(peak(samples, 5 * kSamplesPerMs, 10 * kSamplesPerMs), kFull, 0.005f);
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
    for (std::size_t i = 0; i < used; ++i) {
      ASSERT_LT(pending[i].ms, (at + buffer) / double(kSamplesPerMs)) << "used a later change";
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
  }
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pieces, whole);
}

}  // namespace
