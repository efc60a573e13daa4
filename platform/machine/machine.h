// The emulated machine as the assembly of its devices, each of which owns its
// state; the settings it was set up with; and the scheduler that lets time
// pass across them. Private to platform/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/printer.h"
#include "platform/machine/script.h"
#include "platform/machine/speaker.h"
#include "platform/machine/timer.h"
#include "platform/machine/video.h"
#include "platform/pc.h"

namespace pc {

// What a driver chose before the first program, checked.
struct GivenOptions {
  MachineOptions options;
  std::vector<ScriptItem> script;  // options.keys_file, read
  WindowOptions window;
};

struct Machine {
  std::unique_ptr<Backend> backend;
  bool headless = true;
  bool environment_read = false;
  int setup_status = 0;  // a run_program answer given without running (bad setup)
  GivenOptions given;
  // A test's machine, which may be given options again.
  bool capture = false;

  // The scheduler: machine time in ms from the backend, plus time charged
  // ahead of it in a window, or reached by halts passed unwaited (ahead).
  double program_start_ms = 0;
  double charged_until_ms = 0;
  bool ahead = false;
  // The program has done nothing the outside sees since its last halt.
  bool halted_last = false;

  Clock clock;
  Timer timer;
  Speaker speaker;
  Keyboard keyboard;
  Adapter adapter;
  Console console;
  KeyScript script;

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
// The outside is about to see the program (a keyboard look, a sound, a line,
// the time it spends): a window's clock first catches up with the halts
// passed unwaited, and the next halt waits as always.
void meet_host();

}  // namespace pc
