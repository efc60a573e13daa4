// The desktop icon: Zun's head from his full figure, scaled up by whole
// pixels (never smoothed) onto a square with a clear background.

#include <algorithm>
#include <cstdio>

#include "assets/assets.h"
#include "platform/pc.h"

namespace assets {

namespace {

constexpr const char* kIconSprite = "zun_full";
// His head and antennas: the rows of the full figure above his collar.
constexpr int kHeadRows = 77;

struct Head {
  const Sprite* sprite = nullptr;
  int left = 0, top = 0, side = 0;  // a square around the head, in sprite pixels
};

Head find_head(const Sources& sources) {
  Head head;
  head.sprite = find_sprite(sources, kIconSprite);
  if (head.sprite == nullptr) fail({sources.dir, 0}, std::string("no sprite ") + kIconSprite);
  const Sprite& s = *head.sprite;
  const int rows = std::min(kHeadRows, s.height);
  int left = s.width, right = -1, bottom = -1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.pixels[static_cast<size_t>(y) * s.width + x] >= 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = y;
      }
  if (right < 0) fail(s.origin, "the icon's head rows are empty");
  const int width = right - left + 1;
  const int height = bottom + 1;
  head.side = std::max(width, height) + 2;  // a pixel of air all round
  head.left = left - (head.side - width) / 2;
  head.top = -(head.side - height) / 2;
  return head;
}

// Colour value of the sprite at (x, y), or -1 outside it or where clear.
int head_pixel(const Head& head, int x, int y) {
  const Sprite& s = *head.sprite;
  if (x < 0 || y < 0 || x >= s.width || y >= std::min(kHeadRows, s.height)) return -1;
  return s.pixels[static_cast<size_t>(y) * s.width + x];
}

void write_icon(const Head& head, int size, const std::string& path) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);  // clear
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Nearest sprite pixel: hard edges, as the game's own screen shows them.
      const int value =
          head_pixel(head, head.left + x * head.side / size, head.top + y * head.side / size);
      if (value >= 0)
        pixels[static_cast<size_t>(y) * size + x] = 0xFF000000u | pc::graphics_pixel_colour(value);
    }
  if (!write_png_file(path, size, size, pixels, true)) fail({path, 0}, "cannot be written as PNG");
}

}  // namespace

void write_icons(const Sources& sources, const std::string& out_dir,
                 const std::vector<int>& sizes) {
  const Head head = find_head(sources);
  // The game's own colours: palette 0 on black.
  pc::set_palette(0);
  pc::set_background(0);
  for (int size : sizes)
    write_icon(head, size, out_dir + "/zungeo-" + std::to_string(size) + ".png");
}

}  // namespace assets
