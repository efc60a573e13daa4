// The question table split into clues and states, and the pictures read from
// ZUNDATA.DAT.
#include <cerrno>
#include <cstdlib>

#include "landmarks/quiz_state.h"

namespace landmarks {

// Fills the quiz's shared tables: clues and state names from the question table, pictures from the
// screen and the data file. Rows count from 1 and entry 0 stays unused, so row n comes from
// kQuestionTable[n - 1]. Pictures count from 0, in the file's order.
std::string clue[kQuestionRows + 1];
std::string state_name[kQuestionRows + 1];
image_array pictures[kPictureCount];

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A picture word: a whole number that fits 16 bits, nothing else.
int16_t picture_number(const std::string& item, int position) {
  const char* start = item.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  // An empty item needs its own test, since strtol then stops at the start, which is also the end.
  // Stopping short of the end means stray characters, as in "12x".
  if (item.empty() || end != start + item.size() || errno != 0 || value < -32768 || value > 32767) {
    runtime_error(
        "number " + std::to_string(position) + " is not a whole number from -32768 to 32767",
        kPictureFile);
  }
  return static_cast<int16_t>(value);
}

}  // namespace

void split_question(const std::string& row, std::string& clue_text, std::string& state) {
  // Only the first comma splits; later ones stay in the state. Without a comma the whole row is
  // the clue and the state is empty.
  const std::size_t comma = row.find(',');
  clue_text = trimmed(row.substr(0, comma));
  state = comma == std::string::npos ? "" : trimmed(row.substr(comma + 1));
}

void load_question_table() {
  for (int row = 1; row <= kQuestionRows; ++row)
    split_question(kQuestionTable[row - 1], clue[row], state_name[row]);
}

void load_pictures() {
  for (int i = 0; i < kPictureCount; ++i) {
    const picture_slot& slot = kPictureSlots[i];
    // Must come before the file's numbers: it sets word 0, the width, which the file does not
    // hold.
    get_image(slot.x1, slot.y1, slot.x2, slot.y2, pictures[i]);
    // Room for every number the file gives the picture.
    if (static_cast<int>(pictures[i].size()) < slot.numbers + 1)
      pictures[i].resize(slot.numbers + 1, 0);
  }
  open_file(kPictureFile, file_mode::input);
  int position = 0;
  for (int i = 0; i < kPictureCount; ++i) {
    // The file is one run of numbers with no marks between pictures: the first picture takes
    // numbers 1 to 273, the second starts at 274. A wrong count in kPictureSlots would shift all
    // the pictures after it.
    for (int word = 1; word <= kPictureSlots[i].numbers; ++word)
      pictures[i][word] = picture_number(read_item(), ++position);
  }
  close_file();
}

// Frames 1 to 7 map to consecutive pictures; a number outside that range gives frame 1.
image_array& host_frame(int f) { return pictures[host_frame_1 + (f >= 1 && f <= 7 ? f - 1 : 0)]; }

}  // namespace landmarks
