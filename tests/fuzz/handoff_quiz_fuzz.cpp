// The hand-off files as the quizzes read them: OUT.DAT's two names through
// read_player_names, and any file read item by item to its end. Every item
// takes at least one byte, so reading ends after at most size + 1 items.
#include <cstdlib>
#include <string>

#include "quizkit/quizkit.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quizkit;

namespace {

constexpr std::size_t kLongestItem = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::fresh_machine();
  reset_runtime();
  fuzz_support::write_file("out.dat", data, size);

  std::string first;
  std::string last;
  const int names_end = fuzz_support::exit_code_of([&] { read_player_names(first, last); });
  if (names_end != -1 && names_end != kRuntimeErrorCode) std::abort();
  if (first.size() > kLongestItem || last.size() > kLongestItem) std::abort();

  reset_runtime();
  std::size_t items = 0;
  const int items_end = fuzz_support::exit_code_of([&] {
    open_file("OUT.DAT", file_mode::input);
    for (;;) {
      if (read_item().size() > kLongestItem) std::abort();
      if (++items > size + 1) std::abort();
    }
  });
  if (items_end != kRuntimeErrorCode) std::abort();
  reset_runtime();
  return 0;
}
