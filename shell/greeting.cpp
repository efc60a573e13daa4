// The host's front door: the doorbell greeting of a first run and the
// goodbye that ends the cycle.
#include <cstring>

#include "handoff/handoff.h"
#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int kDoorFrames = 5;
constexpr int16_t kDoorX = 144;
constexpr int16_t kDoorY = 53;
constexpr int16_t kBalloonColumnWidth = 10;
constexpr int16_t kBalloonColumnLeft = 16;
constexpr int16_t kBalloonBand = 0;

// The shapes of the door scenes. They are made one after the other, door
// frame 4 and then the figure mask last, so they release as one run.
struct DoorShapes {
  picture::shape_handle door[kDoorFrames];
  picture::shape_handle balloon;
  picture::shape_handle balloon_mask;
  picture::shape_handle figure_mask;
};
DoorShapes door_shapes;

// A balloon line; a name stands centred in the balloon's column.
constexpr int16_t kCentred = -1;
struct BalloonLine {
  const char* text;
  int16_t x;
  int16_t y;
};

const BalloonLine greeting_page_1[] = {
    {"Hello,", 36, 16},  {first_name, kCentred, 25}, {last_name, kCentred, 33},
    {"Let The", 28, 41}, {"Old Zuner", 20, 49},      {"Help You,", 20, 57},
};
const BalloonLine greeting_page_2[] = {
    {"With,", 36, 24},
    {"United", 32, 33},
    {"States", 32, 41},
    {"Geography!", 16, 49},
};
const BalloonLine greeting_page_3[] = {
    {"Meet Me in", 16, 24},
    {"The Garage", 16, 33},
    {"in a Few", 24, 41},
    {"Minutes.", 24, 49},
};
const BalloonLine goodbye_page[] = {
    {"Goodbye,", 24, 17}, {first_name, kCentred, 26}, {last_name, kCentred, 34},
    {"Come See", 24, 42}, {"Me Again", 24, 50},       {"Soon!!", 32, 58},
};

template <int N>
void draw_balloon_page(const BalloonLine (&page)[N]) {
  for (const BalloonLine& line : page) {
    const int16_t x = line.x != kCentred ? line.x
                                         : centre_x(static_cast<int16_t>(std::strlen(line.text)),
                                                    kBalloonColumnWidth, kBalloonColumnLeft);
    picture::draw_text(line.text, x, line.y, kBalloonBand);
  }
}

// Drawing the balloon again clears the text of the page before.
void show_balloon() {
  picture::put_shape_masked(door_shapes.balloon_mask, door_shapes.balloon, 0, 10);
}

// picture_a gets the house; the door pieces come from zun_door.cpr and
// zun_dor2.cpr, each cut before the next is loaded.
void make_door_shapes() {
  load_picture("zun_hse.cpr", picture_a);
  load_picture("zun_door.cpr", picture_b);
  for (int k = 0; k < kDoorFrames - 1; ++k)
    door_shapes.door[k] = picture::INIT_SHAPE(picture_b, static_cast<int16_t>(76 * k), 0, 19, 112);
  door_shapes.balloon = picture::INIT_SHAPE(picture_b, 0, 129, 31, 62);
  door_shapes.balloon_mask = picture::INIT_SHAPE(picture_b, 128, 129, 31, 62);
  load_picture("zun_dor2.cpr", picture_b);
  door_shapes.door[kDoorFrames - 1] = picture::INIT_SHAPE(picture_b, 0, 0, 19, 112);
  door_shapes.figure_mask = picture::INIT_SHAPE(picture_b, 84, 0, 26, 152);
}

void open_door(int16_t ticks_per_frame) {
  for (picture::shape_handle frame : door_shapes.door) {
    picture::put_shape(frame, kDoorX, kDoorY);
    wait_ticks(ticks_per_frame);
  }
}

void host_in_doorway() {
  wait_ticks(9);
  picture::put_shape_masked(door_shapes.figure_mask, title_figure, 72, 34);
  show_balloon();
}

}  // namespace

void greet_player() {
  picture::load_font();
  make_door_shapes();
  picture::show_picture(picture_a);
  picture::set_cursor(24, 4);
  pc::console_write("[Press a Key To Ring Doorbell]");
  read_key_no_echo();
  play_note(4, 5, 50);
  wait_ticks(2);
  play_note(9, 4, 50);
  open_door(8);
  host_in_doorway();
  draw_balloon_page(greeting_page_1);
  wait_ticks(68);
  show_balloon();
  draw_balloon_page(greeting_page_2);
  wait_ticks(68);
  show_balloon();
  draw_balloon_page(greeting_page_3);
  wait_ticks(68);
  release_shapes(door_shapes.door[0], door_shapes.figure_mask);
}

void say_goodbye() {
  picture::load_font();
  install_tick_hook();
  allocate_picture_buffers();
  picture::set_video_mode(4);
  picture::set_palette(0);
  // The goodbye makes its own figure, so a return run has one too.
  load_picture("zun_shp1.cpr", picture_a);
  title_figure = picture::INIT_SHAPE(picture_a, 0, 0, 26, 152);
  make_door_shapes();
  picture::show_picture(picture_a);
  open_door(7);
  host_in_doorway();
  draw_balloon_page(goodbye_page);
  wait_ticks(180);
  picture::dissolve_screen(0);
  picture::free_all_shapes();
  free_picture_buffers();
  picture::set_video_mode(3);
  remove_tick_hook();
  pc::exit_program(handoff::kGoodbyeExitCode);
}

}  // namespace shell
