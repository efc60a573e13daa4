// Timer channel 2 and the speaker gate on port 61h.
#include "platform/machine_state.h"

namespace pc {
namespace {

// The captured text and the log file are independent: either, both or neither may receive the
// line.
void write_sound_log_line(const std::string& line) {
  Machine& m = machine();
  if (m.capture) m.captured_sound_log += line;
  if (m.sound_log) {
    std::fputs(line.c_str(), m.sound_log);
    std::fflush(m.sound_log);
  }
}

// Turns the port and divisor state into what is heard. Both low bits of port61 must be set for a
// tone; otherwise the divisor is 0, meaning silence. A call that changes nothing returns early, so
// the backend and the log see only changes.
void update_speaker() {
  Machine& m = machine();
  const int divisor = (m.port61 & 0x03) == 0x03 ? m.channel2_divisor : 0;
  if (divisor == m.sounding_divisor) return;
  m.sounding_divisor = divisor;
  const double now = machine_now_ms();
  m.backend->speaker(now, divisor);
  char line[64];
  if (divisor == 0) {
    std::snprintf(line, sizeof line, "%.1f off\n", now - m.program_start_ms);
  } else {
    std::snprintf(line, sizeof line, "%.1f %d\n", now - m.program_start_ms, divisor);
  }
  write_sound_log_line(line);
}

void load_channel2(int count) {
  Machine& m = machine();
  // A count of 0 stands for 65536, the full range of the 16-bit counter, and so never collides
  // with the 0 that means silence.
  m.channel2_divisor = count == 0 ? 65536 : count;
  update_speaker();
}

// Access 1 loads a low byte alone, 2 a high byte alone, and 3 takes low then high: 0xA9 followed
// by 0x04 gives 0x04A9, or 1193. The first byte of a pair is only stored, so the tone does not
// change halfway through.
void write_channel2(uint8_t value) {
  Machine& m = machine();
  switch (m.channel2_access) {
    case 1:
      load_channel2(value);
      break;
    case 2:
      load_channel2(value << 8);
      break;
    default:
      if (!m.channel2_expect_high) {
        m.channel2_low = value;
        m.channel2_expect_high = true;
      } else {
        m.channel2_expect_high = false;
        load_channel2(m.channel2_low | value << 8);
      }
  }
}

void write_timer_mode(uint8_t value) {
  Machine& m = machine();
  // The top two bits choose the channel and the next two the access: 0xB6 means channel 2, low
  // byte then high.
  if ((value >> 6) != 2) return;  // channels 0 and 1 belong to the BIOS
  const int access = (value >> 4) & 3;
  if (access == 0) return;  // a latch command changes no count
  m.channel2_access = access;
  // Drops a low byte still waiting for its partner, so the next byte written counts as a low one
  // again.
  m.channel2_expect_high = false;
}

}  // namespace

void reset_speaker() {
  Machine& m = machine();
  m.port61 = 0x30;
  m.channel2_access = 3;
  m.channel2_expect_high = false;
  m.channel2_low = 0;
  m.channel2_divisor = 65536;
  // The gate bits of 0x30 are clear, so this silences a tone that was sounding and otherwise does
  // nothing.
  update_speaker();
}

void speaker_off_at_end() {
  Machine& m = machine();
  // Clears just the two gate bits; the divisor stays loaded, and the log gets an "off" line if a
  // tone was sounding.
  m.port61 &= ~0x03;
  update_speaker();
}

void port_out(uint16_t port, uint8_t value) {
  Machine& m = machine();
  switch (port) {
    case 0x42:
      write_channel2(value);
      break;
    case 0x43:
      write_timer_mode(value);
      break;
    case 0x61:
      m.port61 = value;
      update_speaker();
      break;
    default:
      break;
  }
}

uint8_t port_in(uint16_t port) {
  // Reads back the last value stored for port 61h; other ports answer 0xFF.
  if (port == 0x61) return machine().port61;
  return 0xFF;
}

int speaker_divisor() { return machine().sounding_divisor; }

}  // namespace pc
