// The speaker: the gate on port 61h, which sounds timer channel 2's count,
// the log of what it sounds, and the background tones that play through the
// channel and the gate as a program's own port writes would. Private to
// platform/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/pc.h"

namespace pc {

// A background tone waiting for its start on the machine clock.
struct QueuedTone {
  double start_ms;
  int divisor;  // 0: a rest
};

// One line per change of what the speaker sounds, to a file, or kept in
// memory for a test.
struct SoundLog {
  SoundLog() = default;
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;
  ~SoundLog();
  void write(const std::string& line);

  std::FILE* file = nullptr;
  bool kept_in_memory = false;
  std::string kept;
};

struct Speaker {
  static constexpr uint8_t kPort61AtReset = 0x30;
  uint8_t port61 = kPort61AtReset;
  int sounding_divisor = 0;
  double last_change_ms = 0;  // changes reach the backend in time order
  SoundLog log;

  // Background tones: those still to start, and while the queue plays, when
  // the last one ends.
  std::deque<QueuedTone> tones;
  bool tones_playing = false;
  double tones_end_ms = 0;
};

// A program's start: channel 2 and the gate as the BIOS leaves them, and no
// background tones.
void reset_speaker();
// A program's end: the gate shut and no background tones.
void speaker_off_at_end();
// Machine time of the next background tone boundary (a start or the end of
// the queue), or infinity.
double next_tone_ms();
// Carries out every tone boundary up to ms, each stamped with its own time.
void play_due_tones(double ms);
// Sounds divisor for micros of charged time over whatever the speaker does,
// then puts channel 2's programming and the gate back as they were found, so
// that a tone it interrupted goes on.
void sound_over(int divisor, double micros);

}  // namespace pc
