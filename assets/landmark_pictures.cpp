// The landmarks quiz's fourteen pictures as ZUNDATA.DAT: for each picture
// in the quiz's table order its height, then its pixel words, exactly as
// many numbers as the quiz reads into the picture's array. Rows are packed
// four pixels a byte (leftmost in the high bits), each row padded to a whole
// byte, and the bytes paired into 16-bit words low byte first; the quiz
// keeps only its count of words, so a sprite's ink must lie within them.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "assets/assets.h"
#include "landmarks/landmarks.h"

namespace assets {

namespace {

// Numbers a line: the quiz's reader ends an item only at a comma or a line
// end, so the numbers are joined by commas and the lines end in CR LF.
constexpr int kNumbersPerLine = 10;

int slot_width(const picture_slot& slot) { return slot.x2 - slot.x1 + 1; }
int slot_height(const picture_slot& slot) { return slot.y2 - slot.y1 + 1; }
int slot_row_bytes(const picture_slot& slot) { return (slot_width(slot) + 3) / 4; }

// The pixel bytes the picture's words hold: two a word, after the height.
int held_bytes(const picture_slot& slot) { return 2 * (slot.numbers - 1); }

}  // namespace

std::string landmark_sprite_name(const picture_slot& slot) {
  std::string name = std::string("landmark_") + slot.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

std::vector<int16_t> landmark_numbers(const Sources& sources, const picture_slot& slot) {
  const std::string name = landmark_sprite_name(slot);
  const Sprite* sprite = find_sprite(sources, name);
  if (sprite == nullptr) {
    fail({sources.dir + "/sprites", 0},
         "no sprite " + name + " (the landmarks quiz's " + slot.name + ")");
  }
  if (sprite->width != slot_width(slot) || sprite->height != slot_height(slot)) {
    fail(sprite->origin, "sprite " + name + " must be " + std::to_string(slot_width(slot)) +
                             " by " + std::to_string(slot_height(slot)) + " pixels");
  }
  const int row_bytes = slot_row_bytes(slot);
  std::vector<uint8_t> bytes(std::max(held_bytes(slot), row_bytes * sprite->height), 0);
  for (int y = 0; y < sprite->height; ++y) {
    for (int x = 0; x < sprite->width; ++x) {
      const int colour = std::max<int>(sprite->pixels[y * sprite->width + x], 0);
      if (colour == 0) continue;
      const int k = y * row_bytes + x / 4;
      if (k >= held_bytes(slot)) {
        fail(sprite->origin, "sprite " + name + " has ink at (" + std::to_string(x) + "," +
                                 std::to_string(y) + ") beyond its " +
                                 std::to_string(slot.numbers) + " numbers (they hold " +
                                 std::to_string(held_bytes(slot) / row_bytes) + " rows and " +
                                 std::to_string(held_bytes(slot) % row_bytes) + " bytes)");
      }
      bytes[k] |= static_cast<uint8_t>(colour << (6 - 2 * (x % 4)));
    }
  }
  std::vector<int16_t> numbers = {static_cast<int16_t>(slot_height(slot))};
  for (int k = 0; k < held_bytes(slot); k += 2) {
    numbers.push_back(static_cast<int16_t>(bytes[k] | (bytes[k + 1] << 8)));
  }
  return numbers;
}

void write_landmark_pictures(const Sources& sources, const std::string& path) {
  std::string text;
  int on_line = 0;
  for (const picture_slot& slot : kPictureSlots) {
    for (const int16_t number : landmark_numbers(sources, slot)) {
      if (on_line == kNumbersPerLine) {
        text += "\r\n";
        on_line = 0;
      }
      text += (on_line > 0 ? "," : "") + std::to_string(number);
      ++on_line;
    }
  }
  text += "\r\n";
  write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<std::vector<int16_t>> read_landmark_pictures(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail({path, 0}, "missing: build the game files first");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<long> numbers;
  std::string item;
  const auto take = [&](int line) {
    if (item.empty()) return;
    size_t used = 0;
    long value = 0;
    try {
      value = std::stol(item, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != item.size() || value < -32768 || value > 32767) {
      fail({path, line}, "\"" + item + "\" is not a whole number from -32768 to 32767");
    }
    numbers.push_back(value);
    item.clear();
  };
  int line = 1;
  for (const char c : text) {
    if (c == ',' || c == '\r' || c == '\n') {
      take(line);
      line += c == '\n';
    } else if (c != ' ') {
      item += c;
    }
  }
  take(line);
  if (numbers.size() < static_cast<size_t>(kPictureNumbers)) {
    fail({path, 0}, "holds " + std::to_string(numbers.size()) + " numbers, not " +
                        std::to_string(kPictureNumbers));
  }
  std::vector<std::vector<int16_t>> arrays;
  size_t next = 0;
  for (const picture_slot& slot : kPictureSlots) {
    // As the quiz fills it: the width word from the rectangle, the rest read.
    std::vector<int16_t> array(2 + slot_row_bytes(slot) * slot_height(slot) / 2 + 1, 0);
    array.resize(std::max<size_t>(array.size(), 1 + slot.numbers), 0);
    array[0] = static_cast<int16_t>(2 * slot_width(slot));
    for (int i = 0; i < slot.numbers; ++i) array[1 + i] = static_cast<int16_t>(numbers[next++]);
    arrays.push_back(array);
  }
  return arrays;
}

}  // namespace assets
