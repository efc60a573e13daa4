// The picture writer: repeat counting, the encoder's exact byte forms and its
// round trip through the decoder, and screen-image files.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/unit/picture_test_support.h"

namespace {

using namespace picture;

using picture_tests::fill_with_noise;
using picture_tests::GuardedPicture;
using picture_tests::PictureFileTest;
using picture_tests::PictureTest;
using picture_tests::printed_since;
using picture_tests::row_offset;
using ::testing::HasSubstr;

using Bytes = std::vector<uint8_t>;

// Each test starts from an all-zero picture, so a test sets just the bytes that differ; guard
// bytes around it keep the picture apart from neighbouring memory.
class WriterTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    picture_.fill(0);
  }
  // Maps the encoder's order, down each byte column and then on to the next, to the interlaced
  // memory layout. Position 201 is row 1 of column 1, at offset 8192 + 1. Valid positions are 0 to
  // 15999, from 200 rows of 80 bytes.
  uint8_t& scan(int position) {
    return picture_.data()[row_offset(position % 200) + position / 200];
  }
  // Encodes the fixture's picture and returns just the stream. The buffer is prefilled with 0xEE
  // and has 64 spare bytes, so anything written beyond the returned count shows up as a changed
  // byte.
  Bytes compress(int16_t longest) {
    Bytes out(kMaxCodeStreamBytes + 64, 0xEE);
    const int written = compress_picture(picture_.data(), out.data(), longest);
    EXPECT_TRUE(std::all_of(out.begin() + written, out.end(), [](uint8_t b) { return b == 0xEE; }))
        << "wrote past its count";
    out.resize(written);
    return out;
  }
  GuardedPicture picture_;
};

Bytes head(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

// ---------------------------------------------------------------------------

TEST_F(WriterTest, CountRepeatsCountsOccurrencesBackToBack) {
  // Even positions get 0x34 and odd ones 0x12, which puts five pairs at 100 to 109 between runs of
  // zeros.
  for (int n = 100; n < 110; ++n) scan(n) = n % 2 ? 0x12 : 0x34;  // 5 x "34 12"
  scan(200) = 7;
  scan(201) = 7;
  struct Case {
    int16_t position, length, repeats;
  };
  // A lone occurrence counts as 0, not 1. The limits differ by window: the second one may not
  // touch position 15999, but later ones may. From 15990 with length 5 the second window is 15995
  // to 15999, giving -1; from 15989 it ends at 15998, giving 2. Lengths 0 and 16 give -2.
  for (const Case& c : {
           Case{0, 1, 100},       // zeros up to position 99
           Case{100, 2, 5},       // the pair five times
           Case{100, 1, 0},       // no repeat at once
           Case{101, 2, 4},       // "12 34" four times
           Case{200, 1, 2},       // just two
           Case{1000, 2, 7500},   // zeros to the end, in pairs
           Case{1000, 1, 15000},  // zeros to the end
           Case{15997, 1, 3},     // later windows may end on 15999
           Case{15998, 1, -1},    // the second window would reach 15999
           Case{15990, 5, -1},    // it reaches 15999
           Case{15989, 5, 2},     // it ends on 15998
           Case{0, 16, -2},
           Case{0, 0, -2},
           Case{-1, 1, -1},
       })
    EXPECT_EQ(count_repeats(picture_.data(), c.position, c.length), c.repeats)
        << "position " << c.position << " length " << c.length;
}

TEST_F(WriterTest, AllZeroPictureIsOneWordRepeat) {
  // 0xA1 is a word-count repeat of a 1-byte pattern, 0x80 0x3E is 16000 with the low byte first,
  // then come the pattern 0x00 and the end code 0x00.
  EXPECT_EQ(compress(15), (Bytes{0xA1, 0x80, 0x3E, 0x00, 0x00}));
}

TEST_F(WriterTest, LoneLastByteBecomesAFinalByteLiteral) {
  scan(15999) = 0x05;
  // The repeat stops at 15999 (0x3E7F). The one byte left over uses the 0x40 form with a count
  // byte, although a literal this short elsewhere packs its count into the code, as 0xC1 would.
  EXPECT_EQ(compress(15), (Bytes{0xA1, 0x7F, 0x3E, 0x00, 0x40, 0x01, 0x05, 0x00}));
}

TEST_F(WriterTest, PictureWithoutRepeatsIsOneWordLiteral) {
  // The values cycle every 256 positions, far beyond the longest pattern of 15, so no repeat is
  // found whatever limit is passed.
  for (int n = 0; n < 16000; ++n) scan(n) = static_cast<uint8_t>(n);
  for (int16_t longest : {15, 0, -3, 40}) {
    const Bytes stream = compress(longest);
    ASSERT_EQ(stream.size(), 16004u) << longest;
    EXPECT_EQ(head(stream, 3), (Bytes{0x60, 0x80, 0x3E}));
    for (int n = 0; n < 16000; ++n) ASSERT_EQ(stream[3 + n], static_cast<uint8_t>(n));
    EXPECT_EQ(stream.back(), 0x00);
  }
  picture_.fill(0);
  // With a limit of 0 even an all-zero picture stays literal: 3 bytes of code and count, 16000
  // bytes of data and 1 end code make 16004.
  EXPECT_EQ(compress(0).size(), 16004u);
}

TEST_F(WriterTest, PendingBytesTakeTheLiteralFormOfTheirCount) {
  struct Case {
    int pending;
    Bytes literal_head;
  };
  // The counts sit on both sides of each change of form: up to 31 fits in the code byte (0xC0 + 31
  // = 0xDF), 32 to 255 takes a count byte, and 256 needs a low-first word.
  for (const Case& c : {Case{3, {0xC3}}, Case{31, {0xDF}}, Case{32, {0x40, 32}},
                        Case{255, {0x40, 255}}, Case{256, {0x60, 0x00, 0x01}}}) {
    picture_.fill(0);
    // Values run from 1 to 255 and are never 0, so the literal cannot merge with the zeros behind
    // it.
    for (int n = 0; n < c.pending; ++n) scan(n) = static_cast<uint8_t>(n % 255 + 1);
    const Bytes stream = compress(15);
    const size_t h = c.literal_head.size();
    EXPECT_EQ(head(stream, h), c.literal_head) << c.pending;
    const int zeros = 16000 - c.pending;
    // For 3 pending bytes, 15997 zeros remain (0x3E7D), so the rest of the stream is A1 7D 3E 00
    // 00.
    EXPECT_EQ(Bytes(stream.begin() + h + c.pending, stream.end()),
              (Bytes{0xA1, static_cast<uint8_t>(zeros & 0xFF), static_cast<uint8_t>(zeros >> 8),
                     0x00, 0x00}))
        << c.pending;
  }
}

TEST_F(WriterTest, ShortRepeatsUseTheByteFormAndTheBestCover) {
  // 20 bytes "1 2 3" repeated, then a counting tail that never repeats.
  for (int n = 0; n < 16000; ++n) scan(n) = static_cast<uint8_t>(n * 3 + 1);
  // Seven rounds of a 3-byte pattern cover all 21 bytes, while a 6-byte pattern would cover only
  // 18. The wider cover wins, giving 0x80 + 3 and the count 7.
  for (int n = 0; n < 21; ++n) scan(n) = static_cast<uint8_t>(n % 3 + 1);
  const Bytes stream = compress(15);
  EXPECT_EQ(head(stream, 5), (Bytes{0x83, 7, 1, 2, 3}));
  // Four zeros cover less than 5 bytes: they stay in the literal.
  picture_.fill(0);
  for (int n = 0; n < 16000; ++n) scan(n) = static_cast<uint8_t>(n + 1);
  for (int n = 10; n < 14; ++n) scan(n) = 0;
  EXPECT_EQ(compress(15).size(), 16004u);
}

// Reads a stream the writer made and checks that it holds only the writer's
// forms; returns the number of picture bytes it covers.
int check_writer_forms(const Bytes& stream) {
  size_t i = 0;
  int covered = 0;
  while (i < stream.size()) {
    const uint8_t first = stream[i];
    // The top three bits pick the form: 6 is a short literal, 4 a byte-count repeat and 5 a
    // word-count repeat. The two long literals have a fixed code byte and are compared whole.
    const int kind = first >> 5;
    if (first == 0x00) {
      EXPECT_EQ(i, stream.size() - 1) << "end code before the end";
      return covered;
    }
    if (kind == 6) {
      const int n = first & 0x1F;
      EXPECT_GE(n, 1);
      i += 1 + n;
      covered += n;
    } else if (first == 0x40) {
      const int n = stream[i + 1];
      EXPECT_GE(n, 1);
      // A literal is final when the end code follows it and closes the stream. Only there may the
      // byte form hold fewer than 32 bytes.
      const bool final = stream[i + 2 + n] == 0x00 && i + 3 + n == stream.size();
      if (!final) {
        EXPECT_GE(n, 32) << "byte literal that should be short at " << i;
      }
      i += 2 + n;
      covered += n;
    } else if (first == 0x60) {
      const int n = stream[i + 1] | stream[i + 2] << 8;
      EXPECT_GE(n, 256);
      i += 3 + n;
      covered += n;
    } else if (kind == 4 && (first & 0x10) == 0) {
      const int k = first & 0x0F, r = stream[i + 1];
      EXPECT_GE(k, 1);
      EXPECT_GE(r, 2);
      // A repeat has to cover at least 5 picture bytes; 4 x 1 would have to stay in a literal.
      EXPECT_GE(r * k, 5);
      i += 2 + k;
      covered += r * k;
    } else if (kind == 5 && (first & 0x10) == 0) {
      const int k = first & 0x0F, r = stream[i + 1] | stream[i + 2] << 8;
      EXPECT_GE(k, 1);
      // Counts below 256 belong in the byte form, so the word form must not carry them.
      EXPECT_GE(r, 256);
      i += 3 + k;
      covered += r * k;
    } else {
      // The length of an unknown code can't be told, so the walk stops here and returns what it
      // has covered so far.
      ADD_FAILURE() << "code " << int{first} << " at " << i;
      return covered;
    }
  }
  ADD_FAILURE() << "no end code";
  return covered;
}

// Later shapes overwrite earlier ones, so the drawing order matters. The result mixes long runs,
// two-byte patterns, isolated bytes and noise in one picture, and the fixed seed makes it the same
// on every run.
void draw_structured_picture(uint8_t* picture, unsigned seed) {
  std::mt19937 noise(seed);
  auto at = [picture](int y, int c) -> uint8_t& { return picture[row_offset(y) + c]; };
  for (int y = 0; y < 200; ++y)
    for (int c = 0; c < 80; ++c) at(y, c) = y < 120 ? 0x55 : 0xAA;  // sky and land
  for (int y = 30; y < 90; ++y)
    for (int c = 20; c < 50; ++c) at(y, c) = (y + c) % 2 ? 0xFF : 0x1B;  // a patterned house
  for (int i = 0; i < 200; ++i) at(i, (i * 2) % 80) = 0xC3;              // a line
  for (int y = 140; y < 200; ++y)
    for (int c = 0; c < 30; ++c) at(y, c) = static_cast<uint8_t>(noise());  // grass
  for (int y = 0; y < 200; y += 7) at(y, 79) = static_cast<uint8_t>(y);
}

TEST_F(WriterTest, EncoderOutputDecodesToThePictureExactly) {
  struct Picture {
    const char* name;
    void (*make)(uint8_t* picture);
  };
  for (const Picture& p : {
           Picture{"noise", [](uint8_t* pic) { fill_with_noise(pic, kPictureBufferBytes, 41); }},
           Picture{"structured", [](uint8_t* pic) { draw_structured_picture(pic, 42); }},
           Picture{"sparse noise",
                   [](uint8_t* pic) {
                     std::mt19937 noise(43);
                     for (int i = 0; i < kPictureBufferBytes; ++i) pic[i] = noise() % 9 ? 0 : 0x0F;
                   }},
           Picture{"stripes",
                   [](uint8_t* pic) {
                     for (int i = 0; i < kPictureBufferBytes; ++i) pic[i] = (i % 13) * 17;
                   }},
       })
    for (int16_t longest : {1, 4, 15}) {
      // The picture is made anew for each limit, from a fixed seed or formula, so the three limits
      // encode identical input.
      p.make(picture_.data());
      const Bytes stream = compress(longest);
      EXPECT_EQ(check_writer_forms(stream), 16000) << p.name << " " << longest;
      GuardedPicture decoded;
      // The 0x99 filling makes a byte the decoder skipped show as a mismatch, unless the picture
      // holds that same value there.
      decoded.fill(0x99);
      EXPECT_EQ(UNCOMPRESS(stream.data(), stream.size(), decoded.data()), 16000);
      // Compares by row and column because the stream carries just the 16000 visible bytes. The
      // gap between the even rows, which end at 8000, and the odd rows from 8192 is not encoded,
      // so comparing whole buffers would fail.
      for (int y = 0; y < 200; ++y)
        for (int c = 0; c < 80; ++c)
          ASSERT_EQ(decoded.at(y, c), picture_.at(y, c))
              << p.name << " longest " << longest << " row " << y << " col " << c;
    }
}

// ---------------------------------------------------------------------------
// Screen-image files

class ScreenImageTest : public PictureFileTest {};

TEST_F(ScreenImageTest, SaveWritesHeaderAndWholeImageAndLoadReadsItBack) {
  Bytes source(kPictureBufferBytes);
  fill_with_noise(source.data(), kPictureBufferBytes, 44);
  save_picture("map.pic", source.data());
  const Bytes file = read_file("map.pic");
  ASSERT_EQ(file.size(), 16391u);
  EXPECT_EQ(head(file, 7), (Bytes{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40}));
  EXPECT_TRUE(std::equal(file.begin() + 7, file.end(), source.begin()));

  GuardedPicture loaded;
  loaded.fill(0x11);
  // Saved as map.pic but loaded as MAP.PIC, so the loader has to find the file whatever the case
  // of its name.
  load_screen_image("MAP.PIC", loaded.data());
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + kScreenImageBytes, loaded.data()));
  for (int i = kScreenImageBytes; i < kPictureBufferBytes; ++i) EXPECT_EQ(loaded.data()[i], 0x11);
  EXPECT_TRUE(loaded.guards_intact());
}

TEST_F(ScreenImageTest, SaveThatCannotOpenSaysSo) {
  Bytes source(kScreenImageBytes, 0);
  const size_t printed_from = pc::testing::transcript().size();
  save_picture("no_such_folder/map.pic", source.data());
  EXPECT_THAT(printed_since(printed_from), HasSubstr("UNABLE TO OPEN no_such_folder/map.pic\n"));
}

TEST_F(ScreenImageTest, MissingOrShortFileLeavesTheBufferAsItWas) {
  // One byte less than the 16391 of a complete file. Its 0x22 bytes differ from the buffer's 0x33,
  // so a partial load would be noticed.
  Bytes short_file(7 + 16383, 0x22);
  write_file("short.pic", short_file);
  for (const char* name : {"absent.pic", "short.pic"}) {
    GuardedPicture buffer;
    buffer.fill(0x33);
    // Taken anew for each name, so the newline count below sees one load's message alone.
    const size_t printed_from = pc::testing::transcript().size();
    load_screen_image(name, buffer.data());
    const std::string printed = printed_since(printed_from);
    EXPECT_THAT(printed, HasSubstr(name));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_TRUE(std::all_of(buffer.data(), buffer.data() + kPictureBufferBytes, [](uint8_t b) {
      return b == 0x33;
    })) << name;
  }
}

}  // namespace
