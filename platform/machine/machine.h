// The one emulated machine and the procedures its parts share. Private to
// platform/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/backend.h"
#include "platform/machine/files.h"
#include "platform/machine/printer.h"
#include "platform/pc.h"

namespace pc {

struct ScriptItem {
  enum class Kind { key, shot, dump, text, nothing };
  Kind kind = Kind::key;
  uint16_t key = 0;
  std::string name;
  double wait_ms = -1;  // below 0: the item arrives when the program looks
};

// A background tone waiting for its start on the machine clock.
struct QueuedTone {
  double start_ms;
  int divisor;  // 0: a rest
};

struct Machine {
  std::unique_ptr<Backend> backend;
  bool headless = true;
  bool environment_read = false;
  int setup_status = 0;  // a run_program answer given without running (bad setup)

  // Tests keep the transcript and the sound log in memory instead.
  bool capture = false;
  std::string captured_transcript;
  std::string captured_sound_log;

  // Clocks: machine time in ms from the backend, plus time charged ahead of it.
  double clock_origin_ms = 0;
  double start_of_day_seconds = 12 * 3600.0;
  double program_start_ms = 0;
  double charged_until_ms = 0;
  // Bumped whenever time is let pass (a charge or a halt), so that a read of
  // the time of day can tell a polling loop from a program that did something.
  unsigned long time_passages = 0;
  unsigned long passages_at_clock_read = ~0ul;

  Adapter adapter;

  InterruptHandler vectors[256] = {};
  long ticks_fired = 0;
  bool in_interrupt = false;

  uint16_t keys[kKeyboardBufferSize] = {};
  int key_head = 0;
  int key_count = 0;
  bool drop_beep_pending = false;
  int pending_scan_code = -1;  // second half of an extended key for DOS function 8
  std::string input_line;      // what the console reader has not used yet
  std::size_t input_position = 0;

  std::vector<ScriptItem> script;
  std::size_t script_position = 0;
  double last_arrival_ms = 0;
  bool delivering = false;
  double idle_since_ms = -1;  // first look after the script was used up
  std::string shots_dir = ".";

  uint8_t port61 = 0x30;
  int channel2_access = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool channel2_expect_high = false;
  uint8_t channel2_low = 0;
  int channel2_divisor = 65536;
  int sounding_divisor = 0;
  double last_speaker_change_ms = 0;  // changes reach the backend in time order
  std::FILE* sound_log = nullptr;

  // Background tones: those still to start, and while the queue plays, when
  // the last one ends.
  std::deque<QueuedTone> tones;
  bool tones_playing = false;
  double tones_end_ms = 0;

  std::string transcript_line;
  bool transcript_after_cr = false;

  Files files;
  Printer printer{files};

  ~Machine();
};

Machine& machine();

// Time
double machine_now_ms();
double program_now_ms();
void charge_ms(double ms);
// A halt of a program that can do nothing until a key comes (the keyboard
// BIOS's wait): the timer ticks on the way are fired when it wakes.
void halt_until_key();

// Keyboard and script
void deliver_script(bool looking);
double next_timed_script_ms();
// What a program's own console input holds (a half-read extended key, the
// rest of a typed line); the BIOS keyboard buffer is the machine's.
void reset_console_input();
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error);

// Console and transcript
// A cursor move, a mode set or the program's end ends the transcript line.
void transcript_end_line();
void sound_bell();

// Speaker
// Both clear the background tones too.
void reset_speaker();
void speaker_off_at_end();
// Machine time of the next background tone boundary (a start or the end of
// the queue), or infinity.
double next_tone_ms();
// Carries out every tone boundary up to ms, each stamped with its own time.
void play_due_tones(double ms);

// Screen and files
uint32_t adapter_pixel_colour(const Adapter& adapter, int pixel_value);
// Clears the adapter as a mode set does.
void clear_adapter(Adapter& adapter, int mode);

}  // namespace pc
