// Compressed picture files: loading a file whole and decoding its code stream
// into a picture buffer in column-major scan order.
#include <cstdio>
#include <memory>
#include <new>

#include "picture/picture.h"
#include "platform/pc.h"

namespace picture {

namespace {

// Loads a picture file into a heap block and unpacks its run-length codes into a picture buffer.
// UNCOMPRESS pairs a StreamReader, which checks how much input is left, with a ScanWriter, which
// turns the running output into buffer addresses. Those addresses come from picture_row_table, so
// init_screen_tables has to run before any decoding. A failed load ends the program, while a
// broken stream only ends the decoding early with the count so far.
constexpr long kLongestLoadableFile = 65535;

[[noreturn]] void fail_to_load(const char* format, const char* name) {
  pc::console_printf(format, name);
  pc::exit_program(0);
}

// Where decoded bytes go: the scan position walks down a byte column, then
// on to the next column.
struct ScanWriter {
  uint8_t* buffer;
  int produced = 0;
  int row = 0;
  int column = 0;

  // Callers test this before put, which has no check of its own: at 16000 bytes column has reached
  // 80, one past the end of a row.
  bool full() const { return produced >= kPictureRowBytes; }
  void put(uint8_t byte) {
    buffer[picture_row_table[row] + column] = byte;
    ++produced;
    // Byte 199 lands in the last row of column 0 and byte 200 in row 0 of column 1.
    if (++row == kScreenRows) {
      row = 0;
      ++column;
    }
  }
};

// Reads the code stream; every read is checked against the loaded length.
struct StreamReader {
  const uint8_t* stream;
  uint32_t length;
  uint32_t position = 0;

  uint32_t left() const { return length - position; }
  bool take_byte(uint32_t& value) {
    if (left() < 1) return false;
    value = stream[position++];
    return true;
  }
  bool take_word(uint32_t& value) {
    if (left() < 2) return false;
    // Low byte first: 0x34 0x12 gives 0x1234.
    value = stream[position] | (stream[position + 1] << 8);
    position += 2;
    return true;
  }
};

// Copies up to `count` literal bytes; false when the stream ran out first.
bool copy_literal(StreamReader& in, ScanWriter& out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (in.left() < 1) return false;
    const uint8_t byte = in.stream[in.position++];
    // Once the picture is full, the remaining literal bytes are still consumed but dropped.
    if (!out.full()) out.put(byte);
  }
  return true;
}

// The pattern is stored once, so the position moves on by pattern_length whatever the repeat
// count. A pattern cut off by the end of the stream writes nothing.
bool copy_repeat(StreamReader& in, ScanWriter& out, uint32_t repeats, uint32_t pattern_length) {
  if (in.left() < pattern_length) return false;
  const uint8_t* pattern = in.stream + in.position;
  in.position += pattern_length;
  if (pattern_length == 0) return true;
  for (uint32_t r = 0; r < repeats && !out.full(); ++r)
    for (uint32_t i = 0; i < pattern_length && !out.full(); ++i) out.put(pattern[i]);
  return true;
}

}  // namespace

uint16_t load_file(const char* name, uint8_t** block) {
  if (name == nullptr) name = "";
  pc::DosFile file = pc::dos_open(name, "rb");
  if (!file) fail_to_load("Error: cannot read picture file %s\n", name);
  long length = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    file.discard();
    fail_to_load("Error: cannot read picture file %s\n", name);
  }
  if (length > kLongestLoadableFile) {
    file.discard();
    fail_to_load("Error: picture file %s is longer than 65535 bytes\n", name);
  }
  // Value-initialised, so the two bytes past the file's contents are zero; an empty file still
  // gets a valid block.
  uint8_t* bytes = new (std::nothrow) uint8_t[length + 2]();
  if (bytes == nullptr) {
    file.discard();
    fail_to_load("Error: no memory to load picture file %s\n", name);
  }
  const size_t got = std::fread(bytes, 1, length, file.get());
  file.close();
  if (got != static_cast<size_t>(length)) {
    delete[] bytes;
    fail_to_load("Error: cannot read picture file %s\n", name);
  }
  // Without a block pointer the caller learns only the length, and the bytes are freed here.
  if (block != nullptr) {
    *block = bytes;
  } else {
    delete[] bytes;
  }
  return static_cast<uint16_t>(length);
}

void free_loaded_file(uint8_t* block) { delete[] block; }

int16_t UNCOMPRESS(const uint8_t* stream, uint16_t length, uint8_t* buffer) {
  if (stream == nullptr || buffer == nullptr) return 0;
  StreamReader in{stream, length};
  ScanWriter out{buffer};
  uint32_t first = 0;
  while (!out.full() && in.take_byte(first)) {
    const uint32_t pattern_length = first & 0x0F;
    uint32_t count = 0;
    bool whole = true;
    // The top three bits choose the code and the low bits carry a small number. For example 0x82
    // 0x05 followed by two bytes is a byte repeat: pattern length 2, count 5, ten bytes written. A
    // short literal such as 0xC3 holds its own count, here 3.
    switch (first >> 5) {
      case 0:  // end code
        return static_cast<int16_t>(out.produced);
      case 2:  // byte literal
        whole = in.take_byte(count) && copy_literal(in, out, count);
        break;
      case 3:  // word literal
        whole = in.take_word(count) && copy_literal(in, out, count);
        break;
      case 4:  // byte repeat
        whole = in.take_byte(count) && copy_repeat(in, out, count, pattern_length);
        break;
      case 5:  // word repeat
        whole = in.take_word(count) && copy_repeat(in, out, count, pattern_length);
        break;
      case 6:  // short literal
        whole = copy_literal(in, out, first & 0x1F);
        break;
      default:
        pc::console_printf("UNCOMPRESS: Illegal data format count = %i\n", out.produced);
        return static_cast<int16_t>(out.produced);
    }
    if (!whole) break;
  }
  return static_cast<int16_t>(out.produced);
}

}  // namespace picture
