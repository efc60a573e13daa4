// The title animation with its walkers and letters, and the name entry.
#include <string>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int kWaves = 6;
constexpr int kWalkerFrames = 9;  // per direction: three sets of three
constexpr int kLetters = 11;
constexpr int16_t kWalkerY = 180;
constexpr int16_t kNoWalker = -1;
// The first caption stands this long before and after the emblem joins it.
constexpr int16_t kCaptionTicks = 9;
constexpr int16_t kEmblemTicks = 34;
// The finished title with its last caption is held as long as the first
// caption stood, so that a child can read it before the name entry clears it.
constexpr int16_t kFinishedTitleTicks = kCaptionTicks + kEmblemTicks;

// Where each wave's walkers stop; the stops are the letter slots.
const int16_t right_walker_stop[kWaves] = {140, 124, 108, 92, 68, 52};
const int16_t left_walker_stop[kWaves] = {156, 172, 188, 204, 220, kNoWalker};

// Slot k from the left: the right-going stops read backwards, then the
// left-going ones.
int16_t letter_slot(int k) {
  return k < kWaves ? right_walker_stop[kWaves - 1 - k] : left_walker_stop[k - kWaves];
}

struct Walker {
  const picture::shape_handle* frames;  // its direction's nine frames
  int16_t set;
  int16_t x;
  int16_t step_x;
  int16_t stop;
  bool walking;
};

void draw_walker(const Walker& walker, int frame) {
  picture::put_shape_xor(walker.frames[walker.set + frame], walker.x, kWalkerY);
}

// One walker's move after a step: it halts on its stop and stays drawn there.
void move_walker(Walker& walker, int frame) {
  walker.x = static_cast<int16_t>(walker.x + walker.step_x);
  if (walker.walking && walker.x == walker.stop) {
    walker.walking = false;
    draw_walker(walker, frame);
  }
}

// The step counter runs on across the waves.
int walker_steps = 0;

void walk_wave(int wave, const picture::shape_handle* right_frames,
               const picture::shape_handle* left_frames) {
  Walker right{right_frames,
               static_cast<int16_t>(3 * (picture::random_draw() % 3)),
               0,
               4,
               right_walker_stop[wave],
               right_walker_stop[wave] != kNoWalker};
  Walker left{left_frames,
              static_cast<int16_t>(3 * (picture::random_draw() % 3)),
              304,
              -4,
              left_walker_stop[wave],
              left_walker_stop[wave] != kNoWalker};
  int frame = 0;
  while (right.walking || left.walking) {
    ++walker_steps;
    for (int pass = 0; pass < 2; ++pass) {
      if (right.walking) draw_walker(right, frame);
      if (left.walking) draw_walker(left, frame);
      if (pass == 0 && walker_steps % 2 == 1) wait_ticks(1);
    }
    frame = (frame + 1) % 3;
    move_walker(right, frame);
    move_walker(left, frame);
  }
}

// First letter upper case, the others lower case; other characters stay.
void fix_name_case(char* name) {
  if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  for (int i = 1; i < kNameLength && name[i] != '\0'; ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
}

// Only the first ten characters of the word are kept.
void read_name(char* name) {
  const pc::ExpectingKeys expecting(
      pc::WaitKind::typing, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "enter bs");
  const std::string word = pc::console_read_word();
  const std::size_t kept = word.size() < kNameLength ? word.size() : kNameLength;
  word.copy(name, kept);
  name[kept] = '\0';
}

void ask_name(const char* prompt, int16_t prompt_row, int16_t field_row, char* name) {
  constexpr int16_t kPromptColumn = 17;
  constexpr int16_t kFieldColumn = 20;
  picture::set_cursor(prompt_row, kPromptColumn);
  pc::console_write(prompt);
  picture::set_cursor(field_row, kFieldColumn);
  pc::console_write("----------");
  picture::set_cursor(field_row, kFieldColumn);  // typing overwrites the dashes
  read_name(name);
}

}  // namespace

void run_title() {
  title_figure = picture::INIT_SHAPE(picture_a, 0, 0, 26, 152);
  title_figure_2 = picture::INIT_SHAPE(picture_a, 228, 0, 23, 142);
  ShapeOrder figure_order(picture::make_shape_order(title_figure));
  const picture::shape_handle panel_1 = picture::INIT_SHAPE(picture_a, 104, 0, 31, 40);
  const picture::shape_handle panel_2 = picture::INIT_SHAPE(picture_a, 104, 87, 32, 40);
  const picture::shape_handle emblem = picture::INIT_SHAPE(picture_a, 0, 152, 19, 24);
  const picture::shape_handle wide_piece = picture::INIT_SHAPE(picture_b, 64, 146, 55, 53);
  const picture::shape_handle marker = picture::INIT_SHAPE(picture_a, 284, 164, 4, 8);
  picture::shape_handle right_frames[kWalkerFrames];
  picture::shape_handle left_frames[kWalkerFrames];
  for (int j = 0; j < kWalkerFrames; ++j) {
    right_frames[j] = picture::INIT_SHAPE(picture_a, static_cast<int16_t>(16 * j), 179, 4, 10);
    left_frames[j] = picture::INIT_SHAPE(picture_a, static_cast<int16_t>(16 * j), 190, 4, 10);
  }
  picture::shape_handle letters[kLetters];
  for (int k = 0; k < kLetters; ++k)
    letters[k] = picture::INIT_SHAPE(picture_a, static_cast<int16_t>(144 + 16 * k), 179, 4, 10);

  picture::dissolve_shape(title_figure, figure_order.get(), 5, 0, 24);
  wait_ticks(3);
  ShapeOrder wide_order(picture::make_shape_order(wide_piece));
  picture::put_shape(panel_1, 108, 24);
  wait_ticks(kCaptionTicks);
  picture::put_shape_double(pc::screen_memory(), emblem, 132, 100);
  wait_ticks(kEmblemTicks);
  picture::put_shape_xor(panel_1, 108, 24);
  picture::dissolve_shape(wide_piece, wide_order.get(), 5, 88, 20);
  picture::put_shape_xor(title_figure, 0, 24);
  picture::put_shape(title_figure_2, 0, 24);
  wide_order.reset();
  figure_order.reset();

  walker_steps = 0;
  for (int wave = 0; wave < kWaves; ++wave) {
    walk_wave(wave, right_frames, left_frames);
    if (wave == 0) picture::put_shape(marker, 52, 32);
  }
  wait_ticks(9);

  for (int k = 0; k < kLetters; ++k) {
    play_note(static_cast<int16_t>(picture::random_draw() % 4), 1, 10);
    picture::put_shape(letters[k], letter_slot(k), kWalkerY);
    wait_ticks(2);
  }

  picture::put_shape_xor(wide_piece, 88, 20);
  picture::put_shape(panel_2, 108, 24);
  wait_ticks(kFinishedTitleTicks);
  release_shapes(panel_1, letters[kLetters - 1]);
}

void enter_names() {
  const picture::shape_handle name_figure = picture::INIT_SHAPE(picture_b, 0, 0, 19, 142);
  const picture::shape_handle name_panel_1 = picture::INIT_SHAPE(picture_b, 192, 0, 29, 40);
  const picture::shape_handle name_panel_2 = picture::INIT_SHAPE(picture_b, 192, 48, 29, 40);
  const picture::shape_handle name_panel_3 = picture::INIT_SHAPE(picture_b, 192, 96, 29, 40);
  const picture::shape_handle name_piece = picture::INIT_SHAPE(picture_b, 0, 161, 14, 38);
  ShapeOrder figure_2_order(picture::make_shape_order(title_figure_2));
  ShapeOrder name_figure_order(picture::make_shape_order(name_figure));

  picture::set_video_mode(4);
  picture::set_palette(0);
  picture::dissolve_shape(title_figure_2, figure_2_order.get(), 5, 12, 10);
  wait_ticks(18);
  picture::put_shape(name_piece, 24, 154);
  wait_ticks(18);
  picture::put_shape_xor(title_figure_2, 12, 10);
  picture::put_shape(title_figure, 0, 0);
  picture::put_shape(name_panel_1, 104, 0);
  wait_ticks(18);
  picture::put_shape(name_panel_2, 104, 0);
  picture::put_shape_xor(title_figure, 0, 0);
  picture::dissolve_shape(name_figure, name_figure_order.get(), 5, 12, 10);
  wait_ticks(11);
  picture::put_shape(name_panel_3, 104, 0);
  wait_ticks(18);

  ask_name("Enter Your First Name:", 10, 12, first_name);
  ask_name("Enter Your Last Name:", 15, 17, last_name);
  wait_ticks(18);
  fix_name_case(first_name);
  fix_name_case(last_name);

  release_shapes(name_figure, name_piece);
  figure_2_order.reset();
  name_figure_order.reset();
}

}  // namespace shell
