// The game's one native PNG writer: what it writes reads back as the
// picture, and a write that fails is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/pc.h"
#include "tests/unit/png_test_support.h"

namespace {

namespace fs = std::filesystem;

// Collects in one string whatever pieces the writer hands to its sink, in order. A refused picture
// is noted as a failure but does not stop the test, so the caller then goes on with the bytes
// gathered so far.
std::string encoded(const pc::PngPicture& picture) {
  std::string bytes;
  EXPECT_TRUE(pc::encode_png(picture, [&](const void* data, std::size_t count) {
    bytes.append(static_cast<const char*>(data), count);
    return true;
  }));
  return bytes;
}

// Pixels are 0xAARRGGBB words. With a stride of 4 the second row starts at index 4, so a writer
// that stepped by the width would take 0xDEADBEEF as its first pixel.
TEST(PngWriter, ReadsBackAsThePicture) {
  // Two rows of three, stored four apart: the fourth pixel of a row and the
  // alpha byte of an RGB picture are not part of it.
  const std::vector<uint32_t> stored = {0x12FF0000, 0x3400FF00, 0x560000FF, 0xDEADBEEF,
                                        0x00FFFFFF, 0xFF000000, 0x80123456, 0xDEADBEEF};
  struct Case {
    bool with_alpha;
    std::vector<uint32_t> expected;
  };
  // Without alpha the top byte is dropped and the picture reads back opaque: 0x12FF0000 becomes
  // 0xFFFF0000. With alpha the word comes back whole, even 0x00FFFFFF, whose colour must survive
  // full transparency.
  const Case cases[] = {
      {false, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456}},
      {true, {0x12FF0000, 0x3400FF00, 0x560000FF, 0x00FFFFFF, 0xFF000000, 0x80123456}},
  };
  for (const Case& c : cases) {
    const std::string bytes = encoded({.width = 3,
                                       .height = 2,
                                       .pixels = stored.data(),
                                       .stride = 4,
                                       .with_alpha = c.with_alpha,
                                       .background = std::nullopt});
    const png_tests::Decoded decoded = png_tests::decode_png(bytes);
    // The other checks mean nothing if decoding failed, so this one ends the test.
    ASSERT_TRUE(decoded.ok) << c.with_alpha;
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixels, c.expected) << c.with_alpha;
  }
}

TEST(PngWriter, BackgroundIsAChunkOfItsOwn) {
  const std::vector<uint32_t> pixel = {0x102030};
  pc::PngPicture picture{.width = 1,
                         .height = 1,
                         .pixels = pixel.data(),
                         .stride = 1,
                         .with_alpha = false,
                         .background = std::nullopt};
  EXPECT_EQ(encoded(picture).find("bKGD"), std::string::npos);
  picture.background = 0xFF8001;
  const std::string bytes = encoded(picture);
  // Each colour part takes two bytes, high byte first: 0xFF8001 becomes 00 FF 00 80 00 01. The
  // length of 10 is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_NE(bytes.find(std::string("bKGD\0\xFF\0\x80\0\x01", 10)), std::string::npos);
  // The background is only noted beside the picture; the pixel itself stays as it was.
  EXPECT_EQ(png_tests::decode_png(bytes).pixels, std::vector<uint32_t>{0xFF102030});
}

TEST(PngWriter, RefusesWhatItCannotWrite) {
  const std::vector<uint32_t> pixels(64 * 64, 0x123456);
  const pc::PngPicture picture{.width = 64,
                               .height = 64,
                               .pixels = pixels.data(),
                               .stride = 64,
                               .with_alpha = false,
                               .background = std::nullopt};
  const auto accept = [](const void*, std::size_t) { return true; };
  pc::PngPicture empty = picture;
  empty.height = 0;
  pc::PngPicture overlapping = picture;
  // One less than the width, so each row would begin on the last pixel of the row before.
  overlapping.stride = 63;
  EXPECT_FALSE(pc::encode_png(empty, accept));
  EXPECT_FALSE(pc::encode_png(overlapping, accept));
  // A sink that fails part way (a full disk) fails the whole write.
  std::size_t room = 40;
  // The room shrinks over all calls together. A PNG's signature, header chunk and end chunk alone
  // take 8 + 25 + 12 = 45 bytes, so 40 run out however the writer cuts its output.
  EXPECT_FALSE(pc::encode_png(picture, [&](const void*, std::size_t count) {
    if (count > room) return false;
    room -= count;
    return true;
  }));

  const fs::path folder =
      fs::temp_directory_path() / ("zun-png-test-" + std::to_string(::getpid()));
  // A run that broke off may have left a folder under the same process number, and its files would
  // upset the count below.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The parent folder does not exist, and the writer must fail rather than create it.
  EXPECT_FALSE(pc::save_png_file((folder / "missing" / "a.png").string(), picture));
  ASSERT_TRUE(pc::save_png_file((folder / "a.png").string(), picture));
  EXPECT_EQ(png_tests::decode_png(png_tests::read_file((folder / "a.png").string())).pixels,
            std::vector<uint32_t>(64 * 64, 0xFF123456));
  // Just a.png may be there: neither the failed save nor the good one leaves another file or
  // folder behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

}  // namespace
