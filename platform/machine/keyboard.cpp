// The BIOS keyboard buffer and interrupt 16h functions 0 and 1.
#include "platform/machine/machine.h"

namespace pc {
namespace {

// What an interrupt 16h call costs; it also lets a program that spins on the
// keyboard see time pass.
constexpr double kKeyboardLookMs = 0.1;
constexpr double kScriptIdleLimitMs = 60000.0;

bool take_key(uint16_t& key) {
  Machine& m = machine();
  if (m.key_count == 0) return false;
  key = m.keys[m.key_head];
  m.key_head = (m.key_head + 1) % kKeyboardBufferSize;
  --m.key_count;
  return true;
}

void end_if_script_idle() {
  Machine& m = machine();
  if (!m.headless || m.script_position < m.script.size()) return;
  const double now = program_now_ms();
  if (m.idle_since_ms < 0) {
    m.idle_since_ms = now;
    return;
  }
  if (now - m.idle_since_ms < kScriptIdleLimitMs) return;
  transcript_end_line();
  std::fprintf(stderr,
               "zun: the key script is used up and the program waited 60 seconds for a key; "
               "ending it with status %d\n",
               kExitScriptUsedUp);
  exit_program(kExitScriptUsedUp);
}

void keyboard_look() {
  Machine& m = machine();
  if (!m.headless) m.backend->poll_events();
  deliver_script(true);
  if (m.drop_beep_pending) {
    m.drop_beep_pending = false;
    sound_bell();
  }
  end_if_script_idle();
  charge_ms(kKeyboardLookMs);
}

}  // namespace

void reset_console_input() {
  Machine& m = machine();
  m.pending_scan_code = -1;
  m.input_line.clear();
  m.input_position = 0;
}

bool push_key(uint16_t key) {
  Machine& m = machine();
  if (m.key_count == kKeyboardBufferSize) {
    // The beep waits for the program's next look: keys may come from inside
    // the backend, where time cannot pass.
    m.drop_beep_pending = true;
    return false;
  }
  m.keys[(m.key_head + m.key_count) % kKeyboardBufferSize] = key;
  ++m.key_count;
  return true;
}

bool bios_key_waiting() {
  keyboard_look();
  return machine().key_count > 0;
}

uint16_t bios_read_key() {
  for (;;) {
    keyboard_look();
    uint16_t key = 0;
    if (take_key(key)) return key;
    halt_until_key();
  }
}

}  // namespace pc
