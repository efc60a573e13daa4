// compress_picture then UNCOMPRESS on any picture: the first input byte picks
// the longest pattern, the next 16000 are the picture's rows (zeros when the
// input is shorter). The decoded picture must be the original exactly.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "picture/picture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz_support::fresh_machine();
    picture::init_screen_tables();
    return true;
  }();
  (void)ready;
  const int16_t longest = size > 0 ? static_cast<int16_t>(data[0] % 17) : 15;
  std::vector<uint8_t> original(picture::kPictureBufferBytes, 0);
  for (size_t n = 1; n < size && n <= picture::kPictureRowBytes; ++n) {
    const int position = static_cast<int>(n - 1);
    original[picture::picture_row_table[position / picture::kRowBytes] +
             position % picture::kRowBytes] = data[n];
  }
  // Exactly the promised worst case, so that writing past it is caught.
  std::vector<uint8_t> stream(picture::kMaxCodeStreamBytes);
  const int length = picture::compress_picture(original.data(), stream.data(), longest);
  if (length <= 0 || length > picture::kMaxCodeStreamBytes || length > 65535) std::abort();
  stream.resize(length);

  std::vector<uint8_t> decoded(picture::kPictureBufferBytes, 0x3C);
  if (picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(length), decoded.data()) !=
      picture::kPictureRowBytes)
    std::abort();
  for (int y = 0; y < picture::kScreenRows; ++y) {
    if (!std::equal(original.begin() + picture::picture_row_table[y],
                    original.begin() + picture::picture_row_table[y] + picture::kRowBytes,
                    decoded.begin() + picture::picture_row_table[y]))
      std::abort();
  }
  return 0;
}
