// The speaker gate on port 61h and the ports of timer channel 2, the sound
// log, and the background tones that play through them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/machine/machine.h"

namespace pc {
namespace {

// Port writes from a program and from queued tones meet in write_port, which changes channel 2 or
// the gate byte; update_speaker then works out what sounds and passes on only a real change, to
// the backend and the log. Queued tones hold start times on the machine clock until play_due_tones
// carries them out. Infinity stands for no boundary pending.
constexpr double kNever = std::numeric_limits<double>::infinity();

// at is the machine time of the change: now for a port write, its own time
// for a tone boundary, which a window may reach a little late.
void update_speaker(double at) {
  Machine& m = machine();
  Speaker& speaker = m.speaker;
  // Sound needs both gate bits. 0 can mean silence because a loaded count is never 0: Channel2
  // turns it into 65536.
  const int divisor =
      (speaker.port61 & kSpeakerGateBits) == kSpeakerGateBits ? m.timer.channel2.divisor() : 0;
  if (divisor == speaker.sounding_divisor) return;
  speaker.sounding_divisor = divisor;
  // A boundary reached late must not go back in time: a change stamped 90 after one at 100 goes
  // out as 100.
  const double when = std::max(at, speaker.last_change_ms);
  speaker.last_change_ms = when;
  meet_host();
  m.backend->speaker(when, divisor);
  char line[64];
  if (divisor == 0) {
    std::snprintf(line, sizeof line, "%.1f off\n", when - m.program_start_ms);
  } else {
    std::snprintf(line, sizeof line, "%.1f %d\n", when - m.program_start_ms, divisor);
  }
  speaker.log.write(line);
}

void write_port(uint16_t port, uint8_t value, double at) {
  Machine& m = machine();
  switch (port) {
    case kPortTimer2Data:
      // The first byte of a low-then-high pair returns false, so a half-loaded count never reaches
      // the speaker.
      if (m.timer.channel2.take_data_byte(value)) update_speaker(at);
      break;
    case kPortTimerMode:
      m.timer.channel2.take_mode_word(value);
      break;
    case kPortSpeakerGate:
      m.speaker.port61 = value;
      update_speaker(at);
      break;
    default:
      break;
  }
}

// Leaves the gate byte alone, so each caller shuts the gate itself afterwards.
void clear_tones() {
  Speaker& speaker = machine().speaker;
  speaker.tones.clear();
  speaker.tones_playing = false;
}

// A tone starts as a program would start it: the divisor into channel 2,
// then the gate open; a rest closes the gate.
void start_tone(int divisor, double at) {
  const Speaker& speaker = machine().speaker;
  if (divisor <= 0) {
    write_port(kPortSpeakerGate, speaker.port61 & ~kSpeakerGateBits, at);
    return;
  }
  const int count = divisor >= 65536 ? 0 : divisor;  // a count of 0 means 65536
  // The mode word comes first because it also drops a half-loaded count; without it the low byte
  // could be taken as a high one. Divisor 1193 (0x4A9) then goes out as 0xA9 and 0x04.
  write_port(kPortTimerMode, kTimer2SquareWave, at);
  write_port(kPortTimer2Data, static_cast<uint8_t>(count & 0xFF), at);
  write_port(kPortTimer2Data, static_cast<uint8_t>(count >> 8), at);
  write_port(kPortSpeakerGate, speaker.port61 | kSpeakerGateBits, at);
}

}  // namespace

SoundLog::~SoundLog() {
  if (file) std::fclose(file);
}

void SoundLog::write(const std::string& line) {
  if (kept_in_memory) kept += line;
  if (file) {
    std::fputs(line.c_str(), file);
    // Flushed at each line, so the file keeps up with the sound even while the program runs on.
    std::fflush(file);
  }
}

void reset_speaker() {
  Machine& m = machine();
  clear_tones();
  // The reset value 0x30 has both gate bits clear, so the update below reports silence if anything
  // was sounding.
  m.speaker.port61 = Speaker::kPort61AtReset;
  m.timer.channel2 = Channel2{};
  update_speaker(machine_now_ms());
}

void speaker_off_at_end() {
  clear_tones();
  machine().speaker.port61 &= ~kSpeakerGateBits;
  update_speaker(machine_now_ms());
}

void sound_over(int divisor, double micros) {
  Machine& m = machine();
  // The copy includes a half-loaded count, so a program interrupted between its two data bytes can
  // still send the second.
  const Channel2 found = m.timer.channel2;
  const uint8_t gate = m.speaker.port61;
  port_out(kPortTimerMode, kTimer2SquareWave);
  port_out(kPortTimer2Data, static_cast<uint8_t>(divisor & 0xFF));
  port_out(kPortTimer2Data, static_cast<uint8_t>(divisor >> 8));
  port_out(kPortSpeakerGate, gate | kSpeakerGateBits);
  spend_micros(micros);
  // Restored directly, which reports nothing yet; the gate write after it then moves in one change
  // to the old tone or to silence.
  m.timer.channel2 = found;
  port_out(kPortSpeakerGate, gate);
}

void port_out(uint16_t port, uint8_t value) { write_port(port, value, machine_now_ms()); }

uint8_t port_in(uint16_t port) {
  if (port == kPortSpeakerGate) return machine().speaker.port61;
  return 0xFF;
}

int speaker_divisor() { return machine().speaker.sounding_divisor; }

// ---------------------------------------------------------------------------
// Background tones

double next_tone_ms() {
  const Speaker& speaker = machine().speaker;
  if (!speaker.tones_playing) return kNever;
  // With the queue empty but still playing, the last tone is sounding and its end is the next
  // boundary.
  return speaker.tones.empty() ? speaker.tones_end_ms : speaker.tones.front().start_ms;
}

void play_due_tones(double ms) {
  Speaker& speaker = machine().speaker;
  while (speaker.tones_playing && next_tone_ms() <= ms) {
    if (speaker.tones.empty()) {
      const double end = speaker.tones_end_ms;
      clear_tones();
      // Stamped with the queue's end rather than ms, so a late call does not lengthen the last
      // tone in the log.
      write_port(kPortSpeakerGate, speaker.port61 & ~kSpeakerGateBits, end);
      continue;
    }
    const QueuedTone tone = speaker.tones.front();
    speaker.tones.pop_front();
    start_tone(tone.divisor, tone.start_ms);
  }
}

void queue_tone(int divisor, double ms) {
  Speaker& speaker = machine().speaker;
  // Written as !(ms > 0) so that NaN is refused too; an infinite length would leave the queue
  // without an end.
  if (!(ms > 0) || !std::isfinite(ms)) return;  // a tone without a length plays nothing
  const double now = machine_now_ms();
  // Tones join end to end: 200 ms and then 100 ms queued at 1000 start at 1000 and 1200, and the
  // queue ends at 1300.
  const double start = speaker.tones_playing ? speaker.tones_end_ms : now;
  speaker.tones.push_back({start, divisor});
  speaker.tones_playing = true;
  speaker.tones_end_ms = start + ms;
  play_due_tones(now);
}

double queued_tones_ms() {
  const Speaker& speaker = machine().speaker;
  const double now = machine_now_ms();
  // Boundaries already due are carried out first, so a queue that has run out gives 0.
  play_due_tones(now);
  if (!speaker.tones_playing) return 0;
  return std::max(0.0, speaker.tones_end_ms - now);
}

// The flag falls at the end of the last tone, not at its start, so the wait covers its full
// length.
void wait_for_queued_tones() {
  while (machine().speaker.tones_playing) halt();
}

}  // namespace pc
