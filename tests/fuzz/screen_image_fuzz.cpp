// The two readers of screen-image files on any file bytes: the picture
// library's load_screen_image into a picture buffer and the quiz run-time's
// load_screen_file into the screen. Neither may write past its 16384 bytes.
#include <cstdlib>
#include <vector>

#include "picture/picture.h"
#include "quizkit/quizkit.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quizkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::fresh_machine();
  fuzz_support::write_file("image.pic", data, size);

  std::vector<uint8_t> buffer(picture::kPictureBufferBytes, 0x5A);
  const int library_end =
      fuzz_support::exit_code_of([&] { picture::load_screen_image("IMAGE.PIC", buffer.data()); });
  if (library_end != -1) std::abort();  // the library reports and goes on
  for (int i = picture::kScreenImageBytes; i < picture::kPictureBufferBytes; ++i)
    if (buffer[i] != 0x5A) std::abort();

  reset_runtime();
  const int quiz_end = fuzz_support::exit_code_of([] {
    set_screen();
    load_screen_file("image.PIC");
  });
  if (quiz_end != -1 && quiz_end != kRuntimeErrorCode) std::abort();
  reset_runtime();
  return 0;
}
