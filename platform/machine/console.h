// DOS standard output and input: the transcript of what the console shows,
// and what a program's console input holds between reads. Private to
// platform/.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

// Console output as a reader would see it, a line at a time on standard
// output, or kept in memory for a test.
struct Transcript {
  std::string line;  // not ended yet
  bool after_cr = false;
  bool kept_in_memory = false;
  std::string kept;  // the lines ended, when kept in memory
};

// A half-read extended key for DOS function 8 and the rest of a typed line
// for the readers; the BIOS keyboard buffer is the keyboard's.
struct ConsoleInput {
  int pending_scan_code = -1;
  std::string line;
  std::size_t position = 0;
};

struct Console {
  Transcript transcript;
  ConsoleInput input;
};

// A program's own console input starts afresh at its start.
void reset_console_input();
// A cursor move, a mode set or the program's end ends the transcript line.
void transcript_end_line();
void sound_bell();

}  // namespace pc
