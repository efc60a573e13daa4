// Frames as RGB PNG files.
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/host/backend.h"
#include "platform/pc.h"

namespace pc {

#ifdef __EMSCRIPTEN__
// The browser build has no libpng: the pixels go in uncompressed deflate
// blocks, which every PNG reader takes.
namespace {

uint32_t crc32_of(const std::vector<uint8_t>& bytes, std::size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32_of(out, start));
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    return false;
  }
  std::vector<uint8_t> raw;
  raw.reserve((static_cast<std::size_t>(frame.width) * 3 + 1) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      raw.push_back(static_cast<uint8_t>(pixel >> 16));
      raw.push_back(static_cast<uint8_t>(pixel >> 8));
      raw.push_back(static_cast<uint8_t>(pixel));
    }
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};
  constexpr std::size_t kBlock = 65535;
  for (std::size_t at = 0; at < raw.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, raw.size() - at);
    zlib.push_back(at + size >= raw.size() ? 1 : 0);
    zlib.push_back(static_cast<uint8_t>(size));
    zlib.push_back(static_cast<uint8_t>(size >> 8));
    zlib.push_back(static_cast<uint8_t>(~size));
    zlib.push_back(static_cast<uint8_t>(~size >> 8));
    zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + size);
  }
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(zlib, b << 16 | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(frame.width));
  put32(header, static_cast<uint32_t>(frame.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib);
  put_chunk(png, "IEND", {});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}
#else
namespace {

void write_to_sink(png_structp png, png_bytep bytes, png_size_t count) {
  if (!(*static_cast<const PngSink*>(png_get_io_ptr(png)))(bytes, count))
    png_error(png, "write failed");
}

void flush_nothing(png_structp) {}

// Callers say in their own words what could not be written: libpng's
// messages would be a second, stray line.
void ignore_warning(png_structp, png_const_charp) {}
void stop_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

bool encode_png(const PngPicture& picture, const PngSink& write) {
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
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, const_cast<PngSink*>(&write), write_to_sink, flush_nothing);
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               picture.with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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

bool write_png(WholeFile& file, const PngPicture& picture) {
  return encode_png(picture, [&](const void* bytes, std::size_t count) {
    return write_whole_file(file, bytes, count);
  });
}

bool save_png_file(const std::string& path, const PngPicture& picture) {
  WholeFile file;
  if (!begin_whole_file(path, file)) return false;
  if (!write_png(file, picture)) {
    const int reason = file.failed != 0 ? file.failed : EINVAL;
    abandon_whole_file(file);
    errno = reason;
    return false;
  }
  return finish_whole_file(file);
}

bool write_png(const std::string& path, const Frame& frame) {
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
  if (std::fclose(file) != 0 || !encoded) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

#endif

}  // namespace pc
