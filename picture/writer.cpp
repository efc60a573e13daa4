// The writing side of the picture formats: the code stream encoder and the
// screen-image file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/picture.h"
#include "platform/pc.h"

namespace picture {

namespace {

// Encodes a picture as a stream of literal and repeat codes, and separately saves or loads an
// uncompressed screen image behind a fixed header. The encoder scans down each byte column in
// turn, asks count_repeats for the pattern covering most bytes at each position, and gathers
// everything else into literals. All codes pass through one StreamWriter, which tracks the output
// length. The screen-image functions share no state with the encoder and report failures on the
// console.
constexpr int kLastPosition = kPictureRowBytes - 1;
// The length is stored in the low four bits of a repeat code, so 15 is the largest that fits.
constexpr int kLongestPattern = 15;
// A short repeat costs two bytes plus its pattern, so five equal bytes shrink to three.
constexpr int kShortestRepeatCover = 5;
using pc::kScreenImageHeader;
using pc::kScreenImageHeaderBytes;

// The picture byte at a position of the column-major scan.
uint8_t scan_byte(const uint8_t* picture, int position) {
  // With 200 rows, position 203 is row 3 of byte column 1.
  return picture[picture_row_table[position % kScreenRows] + position / kScreenRows];
}

// The caller's output must have room for the whole stream; written is both the next index and the
// final length.
struct StreamWriter {
  uint8_t* output;
  int written = 0;

  void put(uint8_t byte) { output[written++] = byte; }
  void put_word(int value) {
    // Low byte first: 300 is written as 2C 01.
    put(static_cast<uint8_t>(value & 0xFF));
    put(static_cast<uint8_t>(value >> 8));
  }
  void put_scan(const uint8_t* picture, int from, int count) {
    for (int i = 0; i < count; ++i) put(scan_byte(picture, from + i));
  }
};

void write_literal(StreamWriter& out, const uint8_t* picture, int from, int count, bool final) {
  // Up to 31 fits in the code's low five bits. The final literal skips this form, so 5 bytes are
  // headed C5 in mid-stream but 40 05 at the end.
  if (count <= 31 && !final) {
    out.put(static_cast<uint8_t>(0xC0 | count));
  } else if (count <= 255) {
    out.put(0x40);
    out.put(static_cast<uint8_t>(count));
  } else {
    out.put(0x60);
    out.put_word(count);
  }
  out.put_scan(picture, from, count);
}

void write_repeat(StreamWriter& out, const uint8_t* picture, int at, int repeats, int length) {
  // Six repeats of a 3-byte pattern start 83 06, and 300 repeats start A3 2C 01. The pattern
  // itself follows once.
  if (repeats <= 255) {
    out.put(static_cast<uint8_t>(0x80 | length));
    out.put(static_cast<uint8_t>(repeats));
  } else {
    out.put(static_cast<uint8_t>(0xA0 | length));
    out.put_word(repeats);
  }
  out.put_scan(picture, at, length);
}

}  // namespace

// Returns the number of copies including the first, or 0 if the next one differs: A A A B with
// length 1 gives 3. -2 means a length out of range, -1 a missing picture or too little room for
// two copies.
int16_t count_repeats(const uint8_t* picture, int16_t position, int16_t length) {
  if (length > kLongestPattern || length < 1) return -2;
  const int p = position;
  const int k = length;
  if (picture == nullptr || p < 0 || p + 2 * k - 1 >= kLastPosition) return -1;
  int matches = 0;
  for (int second = p + k;; second += k) {
    for (int i = 0; i < k; ++i)
      if (scan_byte(picture, second + i) != scan_byte(picture, p + i))
        return static_cast<int16_t>(matches == 0 ? 0 : matches + 1);
    ++matches;
    // Stops when another whole copy would run past the last position.
    if (second + 2 * k - 1 > kLastPosition) return static_cast<int16_t>(matches + 1);
  }
}

int compress_picture(const uint8_t* picture, uint8_t* output, int16_t longest) {
  if (picture == nullptr || output == nullptr) return 0;
  const int longest_pattern = std::min<int>(longest, kLongestPattern);
  StreamWriter out{output};
  int position = 0;
  int pending = 0;
  while (position < kPictureRowBytes) {
    int best_repeats = 0;
    int best_length = 0;
    for (int k = 1; k <= longest_pattern; ++k) {
      const int repeats =
          count_repeats(picture, static_cast<int16_t>(position), static_cast<int16_t>(k));
      // Longer patterns need even more room, so none of them could succeed either.
      if (repeats == -1) break;
      // The strict comparison keeps the shorter pattern on a tie: 12 equal bytes are stored as 12
      // x 1, not 6 x 2.
      if (repeats * k > best_repeats * best_length) {
        best_repeats = repeats;
        best_length = k;
      }
    }
    if (best_repeats * best_length < kShortestRepeatCover) {
      // The byte joins the pending literal, which runs from pending up to position.
      ++position;
      continue;
    }
    // The literal must go out before the repeat to keep the stream in scan order.
    if (pending < position) write_literal(out, picture, pending, position - pending, false);
    write_repeat(out, picture, position, best_repeats, best_length);
    position += best_repeats * best_length;
    pending = position;
  }
  if (pending < kPictureRowBytes)
    write_literal(out, picture, pending, kPictureRowBytes - pending, true);
  // Zero ends the stream; every other code has bit 6 or 7 set.
  out.put(0x00);
  return out.written;
}

void save_picture(const char* name, const uint8_t* source) {
  if (name == nullptr || source == nullptr) return;
  std::vector<uint8_t> image(kPictureBufferBytes, 0);
  std::memcpy(image.data(), source, kScreenImageBytes);
  pc::DosFile file = pc::dos_open(name, "wb");
  if (!file) {
    pc::console_printf("UNABLE TO OPEN %s\n", name);
    return;
  }
  const bool written =
      std::fwrite(kScreenImageHeader, 1, kScreenImageHeaderBytes, file.get()) ==
          kScreenImageHeaderBytes &&
      std::fwrite(image.data(), 1, kScreenImageBytes, file.get()) == kScreenImageBytes;
  // A file not written whole is dropped with its holder; the old one stays.
  if (!written || !file.close()) pc::console_printf("Error: cannot write screen image %s\n", name);
}

void load_screen_image(const char* name, uint8_t* buffer) {
  if (name == nullptr || buffer == nullptr) return;
  pc::DosFile file = pc::dos_open(name, "rb");
  if (!file) {
    pc::console_printf("Error: cannot read screen image %s\n", name);
    return;
  }
  // Reading into a local image first leaves the caller's buffer unchanged when the file is too
  // short.
  std::vector<uint8_t> image(kPictureBufferBytes);
  uint8_t header[kScreenImageHeaderBytes];
  if (std::fread(header, 1, kScreenImageHeaderBytes, file.get()) != kScreenImageHeaderBytes ||
      std::fread(image.data(), 1, kScreenImageBytes, file.get()) != kScreenImageBytes) {
    pc::console_printf("Error: screen image %s is too short\n", name);
    return;
  }
  std::memcpy(buffer, image.data(), kScreenImageBytes);
}

}  // namespace picture
