// The key script parser on any text; a script it takes is then typed into
// the machine until it is used up, which must end the program with 124.
// Scripts that save screens are parsed only: their names are fuzzed paths.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool writes_files(const std::string& text) {
  return text.find("shot") != std::string::npos || text.find("dump") != std::string::npos ||
         text.find("text") != std::string::npos;
}

std::size_t waits(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("wait"); at != std::string::npos; at = text.find("wait", at + 1))
    ++count;
  return count;
}

constexpr std::size_t kWaitsTyped = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::fresh_machine();
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const bool taken = pc::testing::set_key_script(script, &error);
  if (!taken) {
    // One line that says why.
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  // A wait of up to an hour runs its 65 000 ticks; a few are enough.
  const std::string lowered = lower(script);
  if (writes_files(lowered) || waits(lowered) > kWaitsTyped) return 0;
  std::size_t keys = 0;
  const int end = fuzz_support::exit_code_of([&] {
    for (;;) {
      pc::bios_read_key();
      if (++keys > size) std::abort();  // more keys than the script could type
    }
  });
  if (end != pc::kExitScriptUsedUp) std::abort();
  return 0;
}
