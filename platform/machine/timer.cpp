// Timer channel 2 and the speaker gate on port 61h, and the background tones
// that play through them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

void write_sound_log_line(const std::string& line) {
  Machine& m = machine();
  if (m.capture) m.captured_sound_log += line;
  if (m.sound_log) {
    std::fputs(line.c_str(), m.sound_log);
    std::fflush(m.sound_log);
  }
}

// at is the machine time of the change: now for a port write, its own time
// for a tone boundary, which a window may reach a little late.
void update_speaker(double at) {
  Machine& m = machine();
  const int divisor = (m.port61 & kSpeakerGateBits) == kSpeakerGateBits ? m.channel2_divisor : 0;
  if (divisor == m.sounding_divisor) return;
  m.sounding_divisor = divisor;
  const double when = std::max(at, m.last_speaker_change_ms);
  m.last_speaker_change_ms = when;
  m.backend->speaker(when, divisor);
  char line[64];
  if (divisor == 0) {
    std::snprintf(line, sizeof line, "%.1f off\n", when - m.program_start_ms);
  } else {
    std::snprintf(line, sizeof line, "%.1f %d\n", when - m.program_start_ms, divisor);
  }
  write_sound_log_line(line);
}

void load_channel2(int count, double at) {
  Machine& m = machine();
  m.channel2_divisor = count == 0 ? 65536 : count;
  update_speaker(at);
}

void write_channel2(uint8_t value, double at) {
  Machine& m = machine();
  switch (m.channel2_access) {
    case 1:
      load_channel2(value, at);
      break;
    case 2:
      load_channel2(value << 8, at);
      break;
    default:
      if (!m.channel2_expect_high) {
        m.channel2_low = value;
        m.channel2_expect_high = true;
      } else {
        m.channel2_expect_high = false;
        load_channel2(m.channel2_low | value << 8, at);
      }
  }
}

void write_timer_mode(uint8_t value) {
  Machine& m = machine();
  if ((value >> 6) != 2) return;  // channels 0 and 1 belong to the BIOS
  const int access = (value >> 4) & 3;
  if (access == 0) return;  // a latch command changes no count
  m.channel2_access = access;
  m.channel2_expect_high = false;
}

void write_port(uint16_t port, uint8_t value, double at) {
  Machine& m = machine();
  switch (port) {
    case kPortTimer2Data:
      write_channel2(value, at);
      break;
    case kPortTimerMode:
      write_timer_mode(value);
      break;
    case kPortSpeakerGate:
      m.port61 = value;
      update_speaker(at);
      break;
    default:
      break;
  }
}

void clear_tones() {
  Machine& m = machine();
  m.tones.clear();
  m.tones_playing = false;
}

// A tone starts as a program would start it: the divisor into channel 2,
// then the gate open; a rest closes the gate.
void start_tone(int divisor, double at) {
  Machine& m = machine();
  if (divisor <= 0) {
    write_port(kPortSpeakerGate, m.port61 & ~kSpeakerGateBits, at);
    return;
  }
  const int count = divisor >= 65536 ? 0 : divisor;  // a count of 0 means 65536
  write_port(kPortTimerMode, kTimer2SquareWave, at);
  write_port(kPortTimer2Data, static_cast<uint8_t>(count & 0xFF), at);
  write_port(kPortTimer2Data, static_cast<uint8_t>(count >> 8), at);
  write_port(kPortSpeakerGate, m.port61 | kSpeakerGateBits, at);
}

}  // namespace

void reset_speaker() {
  Machine& m = machine();
  clear_tones();
  m.port61 = 0x30;
  m.channel2_access = 3;
  m.channel2_expect_high = false;
  m.channel2_low = 0;
  m.channel2_divisor = 65536;
  update_speaker(machine_now_ms());
}

void speaker_off_at_end() {
  Machine& m = machine();
  clear_tones();
  m.port61 &= ~kSpeakerGateBits;
  update_speaker(machine_now_ms());
}

void port_out(uint16_t port, uint8_t value) { write_port(port, value, machine_now_ms()); }

uint8_t port_in(uint16_t port) {
  if (port == kPortSpeakerGate) return machine().port61;
  return 0xFF;
}

int speaker_divisor() { return machine().sounding_divisor; }

// ---------------------------------------------------------------------------
// Background tones

double next_tone_ms() {
  const Machine& m = machine();
  if (!m.tones_playing) return kNever;
  return m.tones.empty() ? m.tones_end_ms : m.tones.front().start_ms;
}

void play_due_tones(double ms) {
  Machine& m = machine();
  while (m.tones_playing && next_tone_ms() <= ms) {
    if (m.tones.empty()) {
      const double end = m.tones_end_ms;
      clear_tones();
      write_port(kPortSpeakerGate, m.port61 & ~kSpeakerGateBits, end);
      continue;
    }
    const QueuedTone tone = m.tones.front();
    m.tones.pop_front();
    start_tone(tone.divisor, tone.start_ms);
  }
}

void queue_tone(int divisor, double ms) {
  Machine& m = machine();
  if (!(ms > 0) || !std::isfinite(ms)) return;  // a tone without a length plays nothing
  const double now = machine_now_ms();
  const double start = m.tones_playing ? m.tones_end_ms : now;
  m.tones.push_back({start, divisor});
  m.tones_playing = true;
  m.tones_end_ms = start + ms;
  play_due_tones(now);
}

double queued_tones_ms() {
  Machine& m = machine();
  const double now = machine_now_ms();
  play_due_tones(now);
  if (!m.tones_playing) return 0;
  return std::max(0.0, m.tones_end_ms - now);
}

void wait_for_queued_tones() {
  Machine& m = machine();
  while (m.tones_playing) halt();
}

}  // namespace pc
