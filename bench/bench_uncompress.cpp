// Decoding speed: one full scene picture decoded from its code stream many
// times, against a plain copy of the same 16000 bytes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "picture/picture.h"

namespace {

// Both loops run this many rounds, so the per-round times and the final ratio compare equal
// amounts of work.
constexpr int kRounds = 5000;

// The row's offset comes from picture_row_table, so main calls init_screen_tables before the scene
// is painted. Nothing checks the range: y must be a screen row and column must stay below
// kRowBytes.
uint8_t& pixel_byte(std::vector<uint8_t>& scene, int y, int column) {
  return scene[picture::picture_row_table[y] + column];
}

// A scene like the shell's: sky and ground areas, dithered walls, window
// frames, a few slanted lines and a patch of noisy grass.
std::vector<uint8_t> make_scene() {
  std::vector<uint8_t> scene(picture::kPictureBufferBytes, 0);
  // The fixed seed gives the same grass, and so the same scene to compress, on every run.
  std::mt19937 noise(2024);
  for (int y = 0; y < picture::kScreenRows; ++y)
    for (int c = 0; c < picture::kRowBytes; ++c)
      pixel_byte(scene, y, c) = y < 110 ? (y % 4 == 0 ? 0x44 : 0x00) : 0xAA;
  for (int y = 40; y < 130; ++y)
    for (int c = 12; c < 44; ++c) pixel_byte(scene, y, c) = (y + c) % 2 ? 0x99 : 0x66;
  // The frames start at byte columns 16, 25 and 34 and are six wide, so all three lie within the
  // wall's columns 12 to 43.
  for (int w = 0; w < 3; ++w)
    for (int y = 60; y < 90; ++y)
      for (int c = 16 + 9 * w; c < 22 + 9 * w; ++c)
        pixel_byte(scene, y, c) = (y == 60 || y == 89 || c == 16 + 9 * w) ? 0xFF : 0x55;
  // The shift gives 0xC0, 0x30, 0x0C, 0x03 in turn. Two steps share a row and each store replaces
  // the whole byte: i = 0 and 1 both hit row 10, column 50, which ends as 0x30.
  for (int i = 0; i < 180; ++i) {
    pixel_byte(scene, 10 + i / 2, (50 + i / 6) % picture::kRowBytes) = 0xC0 >> (2 * (i % 4));
    pixel_byte(scene, 199 - i, (i / 3 + 5) % picture::kRowBytes) = 0xF0;
  }
  for (int y = 150; y < 200; ++y)
    for (int c = 0; c < picture::kRowBytes; ++c)
      if (noise() % 3 == 0) pixel_byte(scene, y, c) = static_cast<uint8_t>(noise());
  return scene;
}

// Keeps the compiler from dropping a copy whose bytes are not all read.
void keep_bytes(void* bytes) { asm volatile("" : : "r"(bytes) : "memory"); }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  picture::init_screen_tables();
  const std::vector<uint8_t> scene = make_scene();
  std::vector<uint8_t> stream(picture::kMaxCodeStreamBytes);
  // Cut to the length the compressor returns, since stream.size() is later passed to the decoder
  // as the input length.
  stream.resize(picture::compress_picture(scene.data(), stream.data(), 15));
  std::vector<uint8_t> target(picture::kPictureBufferBytes);

  auto start = std::chrono::steady_clock::now();
  long produced = 0;
  for (int i = 0; i < kRounds; ++i)
    produced +=
        picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(stream.size()), target.data());
  // The clock is read before the check, so the comparison adds nothing to the decoding time.
  const double decode_seconds = seconds_since(start);
  if (produced != long{kRounds} * picture::kPictureRowBytes ||
      std::memcmp(target.data(), scene.data(), picture::kPictureRowBytes / 2) != 0) {
    std::printf("decode went wrong\n");
    return 1;
  }

  std::vector<uint8_t> copy(picture::kPictureRowBytes);
  unsigned checksum = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    // The source start moves through offsets 0 to 7, so the scene buffer must hold at least seven
    // bytes beyond kPictureRowBytes.
    std::memcpy(copy.data(), scene.data() + (i & 7), picture::kPictureRowBytes);
    keep_bytes(copy.data());
    checksum += copy[i % picture::kPictureRowBytes];
  }
  const double copy_seconds = seconds_since(start);

  std::printf("picture: %zu-byte code stream for %d picture bytes\n", stream.size(),
              picture::kPictureRowBytes);
  std::printf("decode: %d rounds, %.3f ms, %.2f us each\n", kRounds, decode_seconds * 1e3,
              decode_seconds * 1e6 / kRounds);
  std::printf("copy:   %d rounds, %.3f ms, %.2f us each (checksum %u)\n", kRounds,
              copy_seconds * 1e3, copy_seconds * 1e6 / kRounds, checksum);
  std::printf("decode / copy: %.1f\n", copy_seconds > 0 ? decode_seconds / copy_seconds : 0.0);
  return 0;
}
