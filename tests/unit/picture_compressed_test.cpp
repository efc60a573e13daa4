// Picture files: loading a file whole, and decoding code streams, including
// streams that break off or hold forms the writer never makes.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/unit/picture_test_support.h"

namespace {

using namespace picture;

using picture_tests::exit_code_of;
using picture_tests::GuardedPicture;
using picture_tests::PictureFileTest;
using picture_tests::PictureTest;
using picture_tests::printed_since;
using picture_tests::row_offset;
using ::testing::HasSubstr;
using ::testing::Not;

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kOldPicture = 0x77;

// Picture bytes are numbered down one byte column of 200 rows and then down the next, while memory
// is laid out by rows. Position 1 is row 1 at offset 8192, position 199 is row 199 at 16112, and
// position 200 is back on row 0 at offset 1.
int scan_offset(int position) { return row_offset(position % 200) + position / 200; }

Bytes repeated(int count, uint8_t byte) { return Bytes(count, byte); }

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct DecodeCase {
  const char* name;
  Bytes stream;
  int length;           // bytes given to the decoder; -1: the whole stream
  Bytes produced;       // the picture bytes in scan order
  const char* message;  // expected console text, or "" for none
};

// The top three bits of a code pick its form, as the streams show: 0x00 ends, 0x20 and 0xE0 are
// illegal, 0x40 and 0x60 are literals with a byte or word count, 0x80 and 0xA0 repeat a pattern
// with a byte or word count, and 0xC0 is a short literal whose count sits in the low bits. Word
// counts come low byte first: 0xA1, 0x80, 0x3E repeats one byte 0x3E80 = 16000 times.
std::vector<DecodeCase> decode_cases() {
  Bytes literal_200 = {0x40, 200};
  Bytes literal_201 = {0x60, 201, 0};
  for (int i = 0; i < 201; ++i) {
    if (i < 200) literal_200.push_back(static_cast<uint8_t>(i));
    literal_201.push_back(static_cast<uint8_t>(i));
  }
  // Skips the header, a code and a one-byte count here, a code and a two-byte count below, which
  // leaves the literal's own bytes.
  const Bytes first_200(literal_200.begin() + 2, literal_200.end());
  const Bytes first_201(literal_201.begin() + 3, literal_201.end());
  // A cut literal keeps the bytes it has, but a cut pattern writes nothing: with length 6, the
  // code 0x83, 0x04 has only two of its three pattern bytes, so just the earlier 0x11 comes out. A
  // full picture ends decoding before the next code is read, which is why the 0x20 after 16000
  // bytes prints no message.
  return {
      {"ShortLiteralThenByteRepeat",
       {0xC3, 0x11, 0x22, 0x33, 0x82, 0x04, 0xAA, 0x55, 0x00},
       -1,
       {0x11, 0x22, 0x33, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
       ""},
      {"WordRepeatFillsThePictureAndStops",
       {0xA1, 0x80, 0x3E, 0x00, 0x20},
       -1,
       repeated(16000, 0x00),
       ""},
      {"EndCodeFirst", {0x00, 0xC1, 0x11}, -1, {}, ""},
      {"AnyEndCode", {0x1F, 0xC1, 0x11}, -1, {}, ""},
      {"IllegalFirst", {0x20, 0xC1, 0x11}, -1, {}, "UNCOMPRESS: Illegal data format count = 0\n"},
      {"IllegalAfterBytes",
       {0xC2, 0x11, 0x22, 0xE5, 0xC1, 0x33},
       -1,
       {0x11, 0x22},
       "UNCOMPRESS: Illegal data format count = 2\n"},
      {"ByteLiteralOf200FillsColumnZero", literal_200, -1, first_200, ""},
      {"WordLiteralOf201ReachesColumnOne", literal_201, -1, first_201, ""},
      {"EmptyPatternConsumesTwoBytes",
       {0x80, 0x05, 0xC1, 0x66, 0x90, 0x09, 0xC1, 0x67, 0x00},
       -1,
       {0x66, 0x67},
       ""},
      {"Bit4OfARepeatIsIgnored",
       {0x93, 0x02, 0x01, 0x02, 0x03, 0x00},
       -1,
       {0x01, 0x02, 0x03, 0x01, 0x02, 0x03},
       ""},
      {"LowBitsOfALiteralAreIgnored",
       {0x5F, 0x03, 0xAA, 0xBB, 0xCC, 0x7F, 0x01, 0x00, 0xDD, 0x00},
       -1,
       {0xAA, 0xBB, 0xCC, 0xDD},
       ""},
      {"RepeatCountZeroSkipsItsPattern",
       {0x82, 0x00, 0xAA, 0xBB, 0xA3, 0x00, 0x00, 0x01, 0x02, 0x03, 0xC1, 0xCC, 0x00},
       -1,
       {0xCC},
       ""},
      {"StreamEndsWithoutEndCode", {0xC2, 0x11, 0x22}, -1, {0x11, 0x22}, ""},
      {"StreamEndsInsideALiteral", {0xC3, 0x11, 0x22, 0x33}, 3, {0x11, 0x22}, ""},
      {"StreamEndsInsideALiteralCount", {0x60, 0x05, 0x00}, 2, {}, ""},
      {"StreamEndsInsideAPattern", {0xC1, 0x11, 0x83, 0x04, 0xAA, 0xBB, 0xCC}, 6, {0x11}, ""},
      {"StreamEndsInsideARepeatCount", {0xA1, 0x80, 0x3E, 0x00}, 2, {}, ""},
      {"EmptyStream", {0xC1, 0x11}, 0, {}, ""},
      {"CodeCutAtTheLastPictureByte",
       {0xA1, 0x7F, 0x3E, 0x00, 0xC3, 0x11, 0x22, 0x33, 0xC1, 0x44},
       -1,
       joined({repeated(15999, 0x00), {0x11}}),
       ""},
      {"RepeatCutAtTheLastPictureByte",
       {0xC1, 0x55, 0xA2, 0x00, 0x20, 0x01, 0x02},
       -1,
       [] {
         Bytes b = {0x55};
         // After the single 0x55, 15999 bytes are free: 7999 pairs take 15998 and the last place
         // gets half a pair, although the code asks for 0x2000 = 8192 pairs.
         for (int i = 0; i < 7999; ++i) b.insert(b.end(), {0x01, 0x02});
         b.push_back(0x01);
         return b;
       }(),
       ""},
  };
}

class DecodeTest : public PictureTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, DecodesIntoScanOrderWithinItsBytes) {
  const DecodeCase& c = GetParam();
  GuardedPicture picture;
  picture.fill(kOldPicture);
  // The decoder gets only `length` bytes; what lies after them must not count.
  Bytes stream = c.stream;
  const uint16_t length = c.length < 0 ? stream.size() : c.length;
  // Two 0xC1 bytes in a row are a valid literal of one byte, so a decoder reading past length
  // would put 0xC1 into the picture and raise the count.
  stream.resize(stream.size() + 16, 0xC1);

  const size_t printed_from = pc::testing::transcript().size();
  const int16_t produced = UNCOMPRESS(stream.data(), length, picture.data());
  const std::string printed = printed_since(printed_from);

  EXPECT_EQ(produced, static_cast<int>(c.produced.size()));
  if (*c.message != '\0') {
    EXPECT_THAT(printed, HasSubstr(c.message));
  } else {
    EXPECT_THAT(printed, Not(HasSubstr("UNCOMPRESS")));
  }
  for (int n = 0; n < 16000; ++n) {
    // Past the last produced byte the old picture must still stand; the decoder does not clear the
    // rest.
    const uint8_t expected = n < static_cast<int>(c.produced.size()) ? c.produced[n] : kOldPicture;
    ASSERT_EQ(picture.data()[scan_offset(n)], expected) << "scan position " << n;
  }
  // Each half holds 100 rows of 80 bytes, so offsets 8000 to 8191 and those from 16192 on belong
  // to no row and must stay as they were.
  for (int gap = 8000; gap < 8192; ++gap) ASSERT_EQ(picture.data()[gap], kOldPicture);
  for (int gap = 16192; gap < kPictureBufferBytes; ++gap)
    ASSERT_EQ(picture.data()[gap], kOldPicture);
  EXPECT_TRUE(picture.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeTest, ::testing::ValuesIn(decode_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the scan order against fixed offsets, without scan_offset. Bytes count from 1, so the
// value read back is the byte's place in the literal: 200 ends column 0 at 8192 + 99 * 80 = 16112,
// and 201 starts column 1.
TEST_F(PictureTest, LiteralOf201PutsItsLastByteAtOffsetOne) {
  Bytes stream = {0x60, 201, 0};
  for (int i = 0; i < 201; ++i) stream.push_back(static_cast<uint8_t>(i + 1));
  GuardedPicture picture;
  picture.fill(0);
  UNCOMPRESS(stream.data(), stream.size(), picture.data());
  EXPECT_EQ(picture.data()[0], 1);
  EXPECT_EQ(picture.data()[8192], 2);
  EXPECT_EQ(picture.data()[16112], 200);
  EXPECT_EQ(picture.data()[1], 201);
}

// ---------------------------------------------------------------------------
// load_file

class LoadFileTest : public PictureFileTest {};

TEST_F(LoadFileTest, ReadsTheWholeFileWithTwoZeroBytesAfter) {
  // Sizes at the limits: an empty file still gives a block, and 65535 is the longest accepted,
  // since one byte more ends the program in the last test here.
  for (int size : {0, 3, 65535}) {
    Bytes contents(size);
    for (int i = 0; i < size; ++i) contents[i] = static_cast<uint8_t>(i * 7 + 1);
    write_file("pic.cpr", contents);
    uint8_t* block = nullptr;
    EXPECT_EQ(load_file("pic.cpr", &block), size);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::equal(contents.begin(), contents.end(), block)) << size;
    EXPECT_EQ(block[size], 0);
    EXPECT_EQ(block[size + 1], 0);
    free_loaded_file(block);
  }
}

TEST_F(LoadFileTest, NamesIgnoreCase) {
  write_file("ZUN_HSE.CPR", {0xC1, 0x42, 0x00});
  uint8_t* block = nullptr;
  ASSERT_EQ(load_file("zun_hse.cpr", &block), 3);
  GuardedPicture picture;
  picture.fill(0);
  UNCOMPRESS(block, 3, picture.data());
  free_loaded_file(block);
  EXPECT_EQ(picture.data()[0], 0x42);
}

TEST_F(LoadFileTest, MissingOrOverlongFileEndsTheProgramNamingIt) {
  write_file("big.cpr", Bytes(65536, 0));
  for (const char* name : {"zun_shp1.cpr", "big.cpr"}) {
    uint8_t* block = nullptr;
    const size_t printed_from = pc::testing::transcript().size();
    // Catches the program's exit so the test can go on and read the code, which is 0 even though
    // the load failed.
    const int code = exit_code_of([&] { load_file(name, &block); });
    const std::string printed = printed_since(printed_from);
    EXPECT_EQ(code, 0) << name;
    EXPECT_THAT(printed, HasSubstr(name));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(block, nullptr);
  }
}

}  // namespace
