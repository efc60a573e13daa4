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
#include "platform/machine/epson.h"
#include "platform/machine/keyboard.h"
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
  // ahead of it in a window.
  double program_start_ms = 0;
  double charged_until_ms = 0;

  Clock clock;
  Timer timer;
  Speaker speaker;
  Keyboard keyboard;
  Adapter adapter;
  Console console;
  KeyScript script;

  std::string printer_env_path;
  std::string printouts_dir;  // where the pages go; empty: printouts in the current folder
  std::FILE* printer_file = nullptr;
  std::string printout_path;  // this run's printouts/*.prn, to be turned into pages
  bool printer_failed = false;
  // The printout being sent: its bytes since the last one was complete, and
  // whether they hold more than resets. Each complete one is put on paper.
  PrinterReader printer_reader;
  std::vector<uint8_t> printout_bytes;
  bool printout_has_content = false;
  int printouts_this_run = 0;
  std::vector<std::string> printouts_made;  // as printout_file names them, oldest first

  std::string data_folder;  // where files opened for reading are also found
  // Files a program opened for writing, put in place when it closes them.
  std::vector<std::pair<std::FILE*, WholeFile>> files_being_written;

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

// Files and printer
void close_printer();
// A stream on an open descriptor, which it then owns; null (and the
// descriptor closed) when there is none.
std::FILE* stream_of(int fd, const char* mode);
// Drops the files a program left open for writing, as a cut-off write.
void discard_open_files();

}  // namespace pc
