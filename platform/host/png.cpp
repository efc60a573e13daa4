// Frames as RGB PNG files.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <png.h>
#endif

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host/backend.h"
#include "platform/pc.h"

namespace pc {

#ifdef __EMSCRIPTEN__
namespace {

// The browser build has no libpng: the page's own encoder writes the file
// (choices: [web-shot-png]).
EM_JS(int, web_write_png, (const char* path, const uint32_t* pixels, int width, int height), {
  if (typeof zunWeb == "undefined" || !zunWeb.writePng) return 0;
  var words = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
  return zunWeb.writePng(UTF8ToString(path), words, width, height) ? 1 : 0;
});

// The file's bytes in memory the caller frees, or null when the page has no
// encoder or gives no PNG.
EM_JS(uint8_t*, web_encode_png,
      (const uint32_t* pixels, int stride, int width, int height, int with_alpha, int* size), {
        if (typeof zunWeb == "undefined" || !zunWeb.encodePng) return 0;
        var words = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + stride * (height - 1) + width);
        var bytes = zunWeb.encodePng(words, width, height, stride, !!with_alpha);
        if (!bytes) return 0;
        var at = _malloc(bytes.length);
        if (!at) return 0;
        HEAPU8.set(bytes, at);
        HEAP32[size >> 2] = bytes.length;
        return at;
      });

}  // namespace

// Hands the sink the whole file in a single call, where the libpng build below calls it many
// times, so a sink has to cope with both.
bool encode_png(const PngPicture& picture, const PngSink& write) {
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels == nullptr ||
      picture.stride < static_cast<std::size_t>(picture.width)) {
    return false;
  }
  int size = 0;
  uint8_t* bytes = web_encode_png(picture.pixels, static_cast<int>(picture.stride), picture.width,
                                  picture.height, picture.with_alpha ? 1 : 0, &size);
  if (bytes == nullptr) return false;
  const bool written = write(bytes, static_cast<std::size_t>(size));
  // The script took this memory with _malloc, so it is freed here whether or not the sink
  // succeeded; a sink that wants the bytes later must copy them.
  std::free(bytes);
  return written;
}

bool write_png(const std::string& path, const Frame& frame) {
  // The script reads width * height words straight from the heap, so the count must match exactly:
  // 320 by 200 needs 64000 pixels.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    return false;
  }
  return web_write_png(path.c_str(), frame.pixels.data(), frame.width, frame.height) != 0;
}
#else
namespace {

// The io pointer is the caller's PngSink. A false from it becomes a libpng error, which jumps back
// to the setjmp in encode_png and ends the encoding there.
void write_to_sink(png_structp png, png_bytep bytes, png_size_t count) {
  if (!(*static_cast<const PngSink*>(png_get_io_ptr(png)))(bytes, count))
    png_error(png, "write failed");
}

// With a null flush function libpng would fall back to its own, which takes the io pointer for a
// FILE; here it is a PngSink.
void flush_nothing(png_structp) {}

// Callers say in their own words what could not be written: libpng's
// messages would be a second, stray line.
void ignore_warning(png_structp, png_const_charp) {}
// An error handler must not return to libpng; the 1 is what setjmp then gives in encode_png.
void stop_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

bool encode_png(const PngPicture& picture, const PngSink& write) {
  // The stride counts pixels, not bytes, and may exceed the width, so a picture can be a part of a
  // wider one.
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels == nullptr ||
      picture.stride < static_cast<std::size_t>(picture.width)) {
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const int channels = picture.with_alpha ? 4 : 3;
  // Made before setjmp: a jump back must not skip the destructor of anything built after it.
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * channels);
  // Gives 0 at first and goes on; a later libpng error or failed sink comes back here with 1, and
  // both structs are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, const_cast<PngSink*>(&write), write_to_sink, flush_nothing);
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               picture.with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The background must be set before png_write_info, which writes the chunks that precede the
  // pixels. 0x336699 splits into 0x33, 0x66 and 0x99.
  if (picture.background) {
    png_color_16 background{};
    background.red = static_cast<png_uint_16>(*picture.background >> 16 & 0xFF);
    background.green = static_cast<png_uint_16>(*picture.background >> 8 & 0xFF);
    background.blue = static_cast<png_uint_16>(*picture.background & 0xFF);
    png_set_bKGD(png, info, &background);
  }
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* pixels = picture.pixels + static_cast<std::size_t>(y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      // Shifts give the same byte order on every processor. Without alpha, pixel 2 starts at byte
      // 6, and 0xFF8040 becomes FF, 80, 40.
      png_byte* out = &row[static_cast<std::size_t>(x) * channels];
      out[0] = static_cast<png_byte>(pixels[x] >> 16);
      out[1] = static_cast<png_byte>(pixels[x] >> 8);
      out[2] = static_cast<png_byte>(pixels[x]);
      if (picture.with_alpha) out[3] = static_cast<png_byte>(pixels[x] >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Only adds bytes to the file: the caller began it and must finish or abandon it.
bool write_png(WholeFile& file, const PngPicture& picture) {
  return encode_png(picture, [&](const void* bytes, std::size_t count) {
    return write_whole_file(file, bytes, count);
  });
}

bool save_png_file(const std::string& path, const PngPicture& picture) {
  WholeFile file;
  if (!begin_whole_file(path, file)) return false;
  if (!write_png(file, picture)) {
    // With no write failure recorded, the picture itself was refused or libpng gave up, hence
    // EINVAL. The reason is read before the file is abandoned and put in errno afterwards, so the
    // cleanup cannot change it.
    const int reason = file.failed != 0 ? file.failed : EINVAL;
    abandon_whole_file(file);
    errno = reason;
    return false;
  }
  return finish_whole_file(file);
}

bool write_png(const std::string& path, const Frame& frame) {
  // Checked before fopen, whose "wb" empties an existing file: a refused frame leaves the old one
  // as it was.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    return false;
  }
  const PngPicture picture{.width = frame.width,
                           .height = frame.height,
                           .pixels = frame.pixels.data(),
                           .stride = static_cast<std::size_t>(frame.width),
                           .with_alpha = false,
                           .background = std::nullopt};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool encoded = encode_png(picture, [&](const void* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, file) == count;
  });
  // fclose comes first so that it runs even after a failed encoding; it also reports buffered
  // bytes that could not be written. Either failure removes the partial file.
  if (std::fclose(file) != 0 || !encoded) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

#endif

}  // namespace pc
