// The BIOS keyboard buffer and interrupt 16h functions 0 and 1.
#include <string>
#include <utility>

#include "platform/machine/machine.h"

namespace pc {
namespace {

// What an interrupt 16h call costs; it also lets a program that spins on the
// keyboard see time pass.
constexpr double kKeyboardLookMs = 0.1;
constexpr double kScriptIdleLimitMs = 60000.0;

// The first look after the script's last key only notes the time. A later look ends the program
// once 60000 ms or more lie between the two, so a negative idle_since_ms means that the wait has
// not begun.
void end_if_script_idle() {
  Machine& m = machine();
  KeyScript& script = m.script;
  if (!m.headless || script.position < script.items.size()) return;
  const double now = program_now_ms();
  if (script.idle_since_ms < 0) {
    script.idle_since_ms = now;
    return;
  }
  if (now - script.idle_since_ms < kScriptIdleLimitMs) return;
  transcript_end_line();
  std::fprintf(stderr,
               "zun: the key script is used up and the program waited 60 seconds for a key; "
               "ending it with status %d\n",
               kExitScriptUsedUp);
  exit_program(kExitScriptUsedUp);
}

ExpectedKeysListener expected_keys_listener = nullptr;

void declare_expected(ExpectedKeys expected) {
  Keyboard& keyboard = machine().keyboard;
  keyboard.expected = std::move(expected);
  // Told after the new value is stored, so a listener that calls expected_keys() sees what it was
  // just given.
  if (expected_keys_listener) expected_keys_listener(keyboard.expected);
}

// Kind menu with characters "YN" and named "enter" gives "menu|YN|enter"; an empty part still
// keeps its bar.
std::string described(const ExpectedKeys& expected) {
  return std::string(wait_kind_name(expected.kind)) + "|" + expected.characters + "|" +
         expected.named;
}

void keyboard_look() {
  Machine& m = machine();
  if (!m.headless) {
    meet_host();
    m.backend->poll_events();
  }
  deliver_script(true);
  // A host that goes on with keys of its own keeps the script going: each
  // key arrives here, at the moment a key of the script would.
  while (m.headless && m.script.position == m.script.items.size() &&
         m.keyboard.buffer.count() == 0) {
    m.backend->present(m.adapter);
    if (!m.backend->continue_script()) break;
    deliver_script(true);
  }
  // One flag stands for however many keys were dropped since the last look, so they share a single
  // beep.
  if (m.keyboard.drop_beep_pending) {
    m.keyboard.drop_beep_pending = false;
    sound_bell();
  }
  end_if_script_idle();
  charge_ms(kKeyboardLookMs);
}

}  // namespace

bool KeyBuffer::put(uint16_t key) {
  if (count_ == kKeyboardBufferSize) return false;
  // The first free place, wrapped round the end: in a ring of 16 with head_ 14 and count_ 3 it
  // would be 17 % 16 = 1.
  keys_[(head_ + count_) % kKeyboardBufferSize] = key;
  ++count_;
  return true;
}

bool KeyBuffer::take(uint16_t& key) {
  if (count_ == 0) return false;
  key = keys_[head_];
  head_ = (head_ + 1) % kKeyboardBufferSize;
  --count_;
  return true;
}

// A full buffer loses the new key, not the oldest one; the beep waits for keyboard_look().
bool push_key(uint16_t key) {
  Keyboard& keyboard = machine().keyboard;
  if (keyboard.buffer.put(key)) return true;
  keyboard.drop_beep_pending = true;
  return false;
}

// Leaves the key in the buffer, but is a full look: it takes time and can end the program.
bool bios_key_waiting() {
  keyboard_look();
  return machine().keyboard.buffer.count() > 0;
}

uint16_t bios_read_key() {
  for (;;) {
    keyboard_look();
    uint16_t key = 0;
    Machine& m = machine();
    if (m.keyboard.buffer.take(key)) {
      if (m.capture) m.keyboard.expected_at_reads.push_back(described(m.keyboard.expected));
      return key;
    }
    // Coming back from the halt is not taken as proof of a key: the loop looks again and returns
    // only what take() gives.
    halt_until_key();
  }
}

// outer_ is set before the new declaration replaces the current one, and the destructor puts it
// back. Nested waits must therefore end innermost first.
ExpectingKeys::ExpectingKeys(WaitKind kind, std::string characters, std::string named)
    : outer_(machine().keyboard.expected) {
  declare_expected({kind, std::move(characters), std::move(named)});
}

ExpectingKeys::~ExpectingKeys() { declare_expected(std::move(outer_)); }

const char* wait_kind_name(WaitKind kind) {
  // Indexed by the enum's value with no range check, so the names must stay in the order of
  // WaitKind.
  static constexpr const char* kNames[] = {"none", "typing", "choice", "menu", "any_key"};
  return kNames[static_cast<int>(kind)];
}

const ExpectedKeys& expected_keys() { return machine().keyboard.expected; }

// There is one listener: a new one replaces it, null turns it off, and it hears nothing until the
// next declaration.
void set_expected_keys_listener(ExpectedKeysListener listener) {
  expected_keys_listener = listener;
}

namespace testing {
std::vector<std::string> keys_expected_at_reads() { return machine().keyboard.expected_at_reads; }
}  // namespace testing

}  // namespace pc
