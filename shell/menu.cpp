// The activity menu in the host's garage, and the hand-off to the activity
// the player chooses.
#include "handoff/handoff.h"
#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

namespace {

// The goodbye item is the last one, so its index plus one is the count. Each highlight table needs
// an entry per item.
constexpr int kItems = handoff::kGoodbyeItem + 1;

// The blinking box of each item, relative to the panel.
constexpr int16_t kPanelX = 8;
constexpr int16_t kPanelY = 80;
const int16_t highlight_width[kItems] = {11, 20, 19, 14, 16, 8};
const int16_t highlight_height[kItems] = {9, 9, 9, 9, 9, 9};
const int16_t highlight_x[kItems] = {44, 44, 44, 44, 44, 44};
const int16_t highlight_y[kItems] = {4, 14, 24, 34, 44, 54};

constexpr int kEnter = 13;
// Put into key after a move, so that one press does not move the box again on the next pass.
constexpr int kNoKey = 32;
constexpr int kDownArrow = 80;  // also the capital P
constexpr int kUpArrow = 72;    // also the capital H
constexpr int kDigitDown = '2';
constexpr int kDigitUp = '8';

// The scene's shapes; they are made in this order.
struct GarageShapes {
  picture::shape_handle host_pose_1;
  picture::shape_handle host_pose_1_mask;
  picture::shape_handle panel;
  picture::shape_handle small_figure;
  picture::shape_handle small_figure_mask;
  picture::shape_handle small_figure_background;
  picture::shape_handle host_pose_2;
  picture::shape_handle host_pose_2_mask;
  picture::shape_handle overlay;
  picture::shape_handle overlay_mask;
  // The last shape made. hand_off releases from host_pose_1 to this one, so a new shape has to be
  // made between the two to go with them.
  picture::shape_handle host_background;
};
GarageShapes garage;

void make_garage_shapes() {
  load_picture("zun_ins.cpr", picture_a);
  load_picture("zun_shp3.cpr", picture_b);
  garage.host_pose_1 = picture::INIT_SHAPE(picture_b, 0, 0, 22, 113);
  garage.host_pose_1_mask = picture::INIT_SHAPE(picture_b, 88, 0, 22, 113);
  garage.panel = picture::INIT_SHAPE(picture_b, 0, 115, 39, 84);
  garage.small_figure = picture::INIT_SHAPE(picture_b, 178, 115, 15, 31);
  garage.small_figure_mask = picture::INIT_SHAPE(picture_b, 178, 155, 15, 31);
  // Taken from the spot in picture_a where the small figure is drawn later, so putting it back at
  // 104, 88 wipes the figure out.
  garage.small_figure_background = picture::INIT_SHAPE(picture_a, 104, 88, 15, 31);
  // This overwrites picture_b, so the shapes from zun_shp3.cpr have to be made before it.
  load_picture("zun_shp4.cpr", picture_b);
  garage.host_pose_2 = picture::INIT_SHAPE(picture_b, 0, 0, 22, 112);
  garage.host_pose_2_mask = picture::INIT_SHAPE(picture_b, 88, 0, 22, 112);
  garage.overlay = picture::INIT_SHAPE(picture_b, 0, 125, 25, 53);
  garage.overlay_mask = picture::INIT_SHAPE(picture_b, 104, 125, 25, 53);
  garage.host_background = picture::INIT_SHAPE(picture_a, 180, 88, 22, 113);
}

void play_garage_animation() {
  make_garage_shapes();
  picture::set_video_mode(4);
  picture::set_palette(0);
  picture::show_picture(picture_a);
  picture::put_shape_masked(garage.host_pose_1_mask, garage.host_pose_1, 180, 88);
  picture::put_shape_masked(garage.small_figure_mask, garage.small_figure, 104, 88);
  wait_ticks(23);
  play_note(4, 5, 50);
  // Pose 2 is drawn through a mask and would leave parts of pose 1 showing, so the bare background
  // goes down first.
  picture::put_shape(garage.host_background, 180, 88);
  picture::put_shape_masked(garage.host_pose_2_mask, garage.host_pose_2, 180, 88);
  picture::put_shape(garage.small_figure_background, 104, 88);
  picture::put_shape_masked(garage.overlay_mask, garage.overlay, 144, 20);
  wait_ticks(8);
  picture::put_shape(garage.panel, kPanelX, kPanelY);
}

// Drawing the same XOR box twice restores the screen, so the box is gone when this returns. One
// blink lasts 14 ticks, about 0.8 seconds.
void blink_highlight(int item) {
  for (int half = 0; half < 2; ++half) {
    picture::xor_box(0xFF, highlight_width[item], highlight_height[item],
                     static_cast<int16_t>(highlight_x[item] + kPanelX),
                     static_cast<int16_t>(highlight_y[item] + kPanelY));
    wait_ticks(7);
  }
}

// The key as the menu sees it: the character code, or the scan code of a key
// without one.
int read_menu_key() {
  // The up arrow arrives as 0x4800: the low byte is 0, so the result is 0x48, or 72. Enter arrives
  // as 0x1C0D and gives 13.
  const uint16_t key = pc::bios_read_key();
  const int character = key & 0xFF;
  return character != 0 ? character : key >> 8;
}

int choose_item() {
  int item = 0;
  int key = kNoKey;
  const pc::ExpectingKeys expecting(pc::WaitKind::menu, "", "up down enter");
  while (key != kEnter) {
    blink_highlight(item);
    // Keys are looked at between whole blinks, so no box is left on the panel when Enter ends the
    // loop.
    if (pc::bios_key_waiting()) key = read_menu_key();
    if (key == kDownArrow || key == kDigitDown) {
      item = (item + 1) % kItems;
      key = kNoKey;
    } else if (key == kUpArrow || key == kDigitUp) {
      // Adding kItems first keeps the dividend from going negative: with six items, up from item 0
      // gives 5 % 6, the last item.
      item = (item + kItems - 1) % kItems;
      key = kNoKey;
    }
  }
  return item;
}

[[noreturn]] void hand_off(int item) {
  // Has to come before remove_tick_hook, since wait_ticks returns at once without the hook.
  wait_ticks(12);
  release_shapes(garage.host_pose_1, garage.host_background);
  free_picture_buffers();
  picture::set_video_mode(3);
  write_out_dat(static_cast<int16_t>(item));
  remove_tick_hook();
  // say_goodbye does not return, so the goodbye item never reaches the search for a program file.
  if (item == handoff::kGoodbyeItem) say_goodbye();
  if (!file_exists(handoff::program_file_name(item).c_str())) {
    picture::set_video_mode(3);
    pc::console_write("Insert Diskette B: <type a key when ready>");
    read_key_no_echo();
    // The names go to the diskette now in the drive.
    write_out_dat(static_cast<int16_t>(item));
  }
  pc::exit_program(handoff::exit_code_for_item(item));
}

}  // namespace

// Needs the picture buffers and the tick hook that start_up sets up. It never returns, because
// hand_off leaves the program with an exit code for the chosen item.
void run_menu() {
  play_garage_animation();
  hand_off(choose_item());
}

}  // namespace shell
