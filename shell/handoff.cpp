// The hand-off files out.dat and in.dat, and the small services that every
// scene of the shell uses.
#include "handoff/handoff.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

namespace {

// One line naming out.dat, and the end.
[[noreturn]] void fail_out_dat(const char* message) {
  pc::console_printf("%s %s\n", message, handoff::kOutDat);
  pc::exit_program(0);
}

}  // namespace

int read_key_no_echo(const char* letters) {
  // Enter stands for "any key" where only a key is wanted.
  const pc::ExpectingKeys expecting = letters
                                          ? pc::ExpectingKeys(pc::WaitKind::choice, letters, "")
                                          : pc::ExpectingKeys(pc::WaitKind::any_key, "", "enter");
  const int key = pc::console_read_key();
  if (key == 0) pc::console_read_key();  // the scan code of the same key
  return key;
}

void release_shapes(picture::shape_handle first, picture::shape_handle last) {
  for (picture::shape_handle h = last; h >= first; --h) picture::free_shape(h);
}

void allocate_picture_buffers() {
  // Cleared, so that a picture file that ends early leaves black, not
  // whatever the heap held.
  picture_a = static_cast<uint8_t*>(std::calloc(1, picture::kPictureBufferBytes));
  picture_b = static_cast<uint8_t*>(std::calloc(1, picture::kPictureBufferBytes));
  if (picture_a == nullptr || picture_b == nullptr) {
    pc::console_write("Error: not enough memory for a picture buffer\n");
    pc::exit_program(0);
  }
}

void free_picture_buffers() {
  std::free(picture_a);
  std::free(picture_b);
  picture_a = nullptr;
  picture_b = nullptr;
}

int16_t file_exists(const char* name) { return pc::dos_open(name, "rb") ? 1 : 0; }

void write_out_dat(int16_t item) {
  // The new file takes the old one's place in one step: at no moment is
  // there no out.dat, or half of one.
  switch (handoff::write_program_file(handoff::kOutDat,
                                      handoff::out_dat_text(first_name, last_name, item))) {
    case handoff::WriteResult::written:
      return;
    case handoff::WriteResult::not_opened:
      fail_out_dat("Error: Cannot open data file");
    case handoff::WriteResult::not_written:
      // A short write would hand the activity a cut file as if all were well.
      fail_out_dat("Error: Cannot write data file");
  }
}

void read_out_dat(int16_t& item) {
  std::string bytes;
  if (!handoff::read_program_file(handoff::kOutDat, bytes))
    fail_out_dat("Error: cannot open data file");
  const handoff::OutDat out = handoff::parse_out_dat(bytes);
  if (!out.has_names()) fail_out_dat("Error: no names in data file");
  handoff::keep_in_field(out.first_name, first_name, sizeof first_name);
  handoff::keep_in_field(out.last_name, last_name, sizeof last_name);
  item = out.item.value_or(-1);
}

void read_in_dat(int16_t& right, int16_t& asked) {
  std::string bytes;
  if (!handoff::read_program_file(handoff::kInDat, bytes)) {
    pc::console_printf("Error:cannot open input data file %s\n", handoff::kInDat);
    pc::exit_program(0);
  }
  // What is missing shows as 0.
  const handoff::InDat in = handoff::parse_in_dat(bytes);
  right = in.right.value_or(0);
  asked = in.asked.value_or(0);
}

void draw_name_line(TextDraw draw) {
  const int first_length = static_cast<int>(std::strlen(first_name));
  const int line_length = first_length + static_cast<int>(std::strlen(last_name)) + 1;
  int16_t x = static_cast<int16_t>(160 - (line_length / 2) * 8);
  draw(first_name, x, 101, 2);
  x = static_cast<int16_t>(x + 8 * first_length + 8);
  draw(last_name, x, 101, 2);
}

void draw_scores(TextDraw draw) {
  int16_t right = 0;
  int16_t asked = 0;
  read_in_dat(right, asked);
  char number[8];
  std::snprintf(number, sizeof number, "%2i", right);
  draw(number, 136, 137, 2);
  std::snprintf(number, sizeof number, "%2i", asked);
  draw(number, 122, 147, 2);
}

}  // namespace shell
