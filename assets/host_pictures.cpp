// The states quiz's three host pictures as image-array words for its source:
// 51 rows of 13 bytes, four pixels a byte with the leftmost in the high bits,
// the bytes paired into 16-bit words low byte first. The quiz keeps the
// words from the first non-zero one on and the count of those left out.
#include <algorithm>

#include "assets/assets.h"

namespace assets {

namespace {

constexpr int kHostSize = 51;
constexpr int kRowBytes = (kHostSize + 3) / 4;
constexpr int kWords = (kHostSize * kRowBytes + 1) / 2;
constexpr char kHostSource[] = "assets/sprites/quiz_host.txt";

struct HostPicture {
  const char* sprite;
  const char* name;  // as the quiz's constants spell it
};
constexpr HostPicture kHostPictures[] = {
    {"host_point_left", "HostPointLeft"},
    {"host_point_down_left", "HostPointDownLeft"},
    {"host_point_up_left", "HostPointUpLeft"},
};

std::vector<int16_t> image_words(const Sprite& sprite) {
  std::vector<uint8_t> bytes(kHostSize * kRowBytes + 1, 0);
  for (int y = 0; y < kHostSize; ++y) {
    for (int x = 0; x < kHostSize; ++x) {
      const int colour = std::max<int>(sprite.pixels[y * kHostSize + x], 0);
      bytes[y * kRowBytes + x / 4] |= static_cast<uint8_t>(colour << (6 - 2 * (x % 4)));
    }
  }
  std::vector<int16_t> words(kWords);
  for (int k = 0; k < kWords; ++k) {
    words[k] = static_cast<int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
  }
  return words;
}

}  // namespace

void write_host_pictures(const Sources& sources, const std::string& path) {
  std::string text = std::string("// Made by zun_assetc from ") + kHostSource + "; do not edit.\n";
  for (const HostPicture& picture : kHostPictures) {
    const Sprite* sprite = find_sprite(sources, picture.sprite);
    if (sprite == nullptr) {
      fail({sources.dir + "/sprites/quiz_host.txt", 0},
           std::string("has no sprite ") + picture.sprite +
               " (one of the states quiz's host pictures)");
    }
    if (sprite->width != kHostSize || sprite->height != kHostSize) {
      fail(sprite->origin, std::string("sprite ") + picture.sprite + " must be 51 by 51 pixels");
    }
    const std::vector<int16_t> words = image_words(*sprite);
    size_t skipped = 0;
    while (skipped < words.size() && words[skipped] == 0) ++skipped;
    if (skipped == words.size())
      fail(sprite->origin, std::string("sprite ") + picture.sprite + " is empty");
    text += "constexpr int k" + std::string(picture.name) + "Skipped = " + std::to_string(skipped) +
            ";\n";
    text += "constexpr int16_t k" + std::string(picture.name) + "Words[] = {";
    for (size_t i = skipped; i < words.size(); ++i) {
      text += (i - skipped) % 12 == 0 ? "\n   " : "";
      text += " " + std::to_string(words[i]) + ",";
    }
    text += "\n};\n";
  }
  write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace assets
