// UNCOMPRESS on any code stream, loaded as a block of exactly its length:
// it must never read past the stream nor write outside the picture's rows.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picture/picture.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz_support::fresh_machine();
    picture::init_screen_tables();
    return true;
  }();
  (void)ready;
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(size, 65535));
  // A block of its own so that a read one byte past the stream is caught.
  std::vector<uint8_t> stream(data, data + length);
  std::vector<uint8_t> buffer(picture::kPictureBufferBytes, kUntouched);
  const int16_t produced = picture::UNCOMPRESS(stream.data(), length, buffer.data());
  if (produced < 0 || produced > picture::kPictureRowBytes) std::abort();
  // The bytes that belong to no row keep what they held.
  for (int offset = picture::kPictureRowBytes / 2; offset < picture::kPictureBufferBytes;
       ++offset) {
    if (offset == 8192) offset = 8192 + picture::kPictureRowBytes / 2;
    if (buffer[offset] != kUntouched) std::abort();
  }
  return 0;
}
