// ZUNDATA.DAT as the landmarks quiz reads it, then every picture drawn the
// three ways the scene draws them, at places on and off the screen.
#include <cstdlib>

#include "landmarks/quiz_state.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quizkit;

namespace {

struct place {
  int x, y;
};
constexpr place kPlaces[] = {{0, 0}, {300, 190}, {-20, -30}, {160, -100}, {-32768, 32767}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::fresh_machine();
  reset_runtime();
  fuzz_support::write_file("zundata.dat", data, size);
  const int end = fuzz_support::exit_code_of([] {
    set_screen();
    landmarks::load_pictures();
  });
  if (end == -1) {
    for (const image_array& picture : landmarks::pictures) {
      for (const place& at : kPlaces) {
        put_image(at.x, at.y, picture, put_action::copy);
        put_image(at.x, at.y, picture, put_action::inverted);
        put_image(at.x, at.y, picture, put_action::exclusive);
      }
    }
  } else if (end != kRuntimeErrorCode) {
    std::abort();
  }
  reset_runtime();
  return 0;
}
