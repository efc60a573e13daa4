// Frames as RGB PNG files.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/backend.h"

namespace pc {

// Returns false before touching the disk when the frame has no area or its pixel count is not
// width times height, so the row loop can index without checks. Later failures also return false.
bool write_png(const std::string& path, const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers both failed creations, since it stays null when png is null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  // Built before setjmp, so a jump back from libpng passes over no constructor and the vector is
  // still destroyed on return.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  // libpng reports errors by jumping back to this point with a nonzero value; the partly written
  // file is then removed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x123456 is stored as 12,
      // 34, 56 in hex.
      row[x * 3] = static_cast<png_byte>(pixel >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes out the last buffered bytes, so a full disk may show only here.
  return std::fclose(file) == 0;
}

}  // namespace pc
