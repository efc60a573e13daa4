// What the speaker's sound costs: the processor time to render a second of
// audio, as the window's sound card asks for it (10 ms buffers at 48 kHz),
// for steady tones (each edge of the wave costs a band-limited step, so
// higher tones cost more), a busy tune and silence.
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/host/speaker_model.h"
#include "platform/pc.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBufferSamples = 480;
constexpr double kSeconds = 120;

struct Case {
  const char* label;
  double note_ms;  // a change this often; 0: one change at the start
  int first;       // the divisor at the start; 0: silence
};

// Microseconds of processor time per second of audio. The changes reach
// the model a buffer at a time, as a program makes them while the card plays.
double measure(const Case& c, float& sink) {
  static const int kTune[] = {2711, 2415, 2152, 1809, 0, 1612, 1436};
  constexpr int kTuneLength = sizeof kTune / sizeof kTune[0];
  pc::SpeakerModel model = pc::make_speaker_model(kRate);
  std::vector<pc::SpeakerChange> changes = {{0, c.first}};
  std::vector<float> buffer(kBufferSamples);
  const double buffer_ms = kBufferSamples * 1000.0 / kRate;
  const double total_ms = kSeconds * 1000.0;
  double next_change_ms = c.note_ms;
  int note = 1;
  const auto start = std::chrono::steady_clock::now();
  for (double at = 0; at < total_ms; at += buffer_ms) {
    while (c.note_ms > 0 && next_change_ms < at + buffer_ms) {
      changes.push_back({next_change_ms, kTune[note++ % kTuneLength]});
      next_change_ms += c.note_ms;
    }
    const std::size_t used = pc::render_speaker(model, changes, at, buffer.data(), kBufferSamples);
    changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(used));
    sink += buffer[kBufferSamples / 2];
  }
  const double elapsed_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  return elapsed_us / kSeconds;
}

}  // namespace

int main() {
  const Case cases[] = {
      {"steady 440 Hz tone", 0, 2711},        {"steady 1000 Hz tone", 0, 1193},
      {"steady 4 kHz tone", 0, 298},          {"tune, a note every 125 ms", 125, 2711},
      {"tune, a change every 5 ms", 5, 2711}, {"silence", 0, 0},
  };
  float sink = 0;
  std::printf("speaker model, %.0f Hz, %d-sample buffers, %.0f s of audio each\n", kRate,
              kBufferSamples, kSeconds);
  for (const Case& c : cases) {
    const double us = measure(c, sink);
    std::printf("  %-28s %8.1f us per second of audio  (%.3f%% of one core)\n", c.label, us,
                us / 1e4);
  }
  return sink == 12345.0f ? 1 : 0;  // keeps the samples from being optimised away
}
