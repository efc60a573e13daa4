// out.dat and in.dat as the menu reads them on a return run: any bytes give
// two names of at most ten characters and an item, or the one-line failure.
#include <cstdlib>
#include <cstring>

#include "shell/scene_support.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::fresh_machine();
  fuzz_support::write_file("out.dat", data, size);
  fuzz_support::write_file("IN.DAT", data, size);

  std::memset(shell::first_name, '#', sizeof shell::first_name);
  std::memset(shell::last_name, '#', sizeof shell::last_name);
  int16_t item = 0;
  const int out_end = fuzz_support::exit_code_of([&] { shell::read_out_dat(item); });
  if (out_end == -1) {
    if (std::memchr(shell::first_name, '\0', sizeof shell::first_name) == nullptr) std::abort();
    if (std::memchr(shell::last_name, '\0', sizeof shell::last_name) == nullptr) std::abort();
  } else if (out_end != 0) {
    std::abort();
  }

  int16_t right = -7;
  int16_t asked = -7;
  if (fuzz_support::exit_code_of([&] { shell::read_in_dat(right, asked); }) != -1) std::abort();
  if (size == 0 && (right != 0 || asked != 0)) std::abort();
  return 0;
}
