// Reading back the PNG files the game writes, with libpng's own reader.
#pragma once

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace png_tests {

struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, alpha 0xFF for an RGB file
};

// On any libpng failure the result keeps ok false, zero sizes and no pixels. The format is set
// between the two read calls because the buffer size is computed from it.
inline Decoded decode_png(const std::string& bytes) {
  Decoded decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return decoded;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return decoded;
  decoded.ok = true;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  // Bytes 12 34 56 FF become 0xFF123456. Alpha is widened first so that the shift by 24 stays
  // unsigned.
  for (std::size_t at = 0; at < rgba.size(); at += 4)
    decoded.pixels.push_back(static_cast<uint32_t>(rgba[at + 3]) << 24 | rgba[at] << 16 |
                             rgba[at + 1] << 8 | rgba[at + 2]);
  return decoded;
}

// A file that can't be opened yields an empty string, which decode_png then reports as not ok.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace png_tests
