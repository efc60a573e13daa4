// Start-up of the menu shell, the run state that the scenes share, and the
// guards that take the timer hook out and release what the run holds on every
// way out of the program.
#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

char first_name[kNameLength + 1];
char last_name[kNameLength + 1];
uint8_t* picture_a = nullptr;
uint8_t* picture_b = nullptr;
picture::shape_handle title_figure = -1;
picture::shape_handle title_figure_2 = -1;

namespace {

// Runs while the program's exit unwinds, so that interrupt 1Ch never points
// into a program that has ended, whichever way it ends.
struct TickHookGuard {
  ~TickHookGuard() { remove_tick_hook(); }
};

struct PictureBufferGuard {
  ~PictureBufferGuard() { free_picture_buffers(); }
};

// Whatever shapes the run still holds (the title figures, the font, those of
// a scene that was left in the middle) go with it, so that a process that
// runs the programs in turn keeps nothing of a run that has ended.
struct ShapeTableGuard {
  ~ShapeTableGuard() {
    picture::free_all_shapes();
    title_figure = -1;
    title_figure_2 = -1;
  }
};

void reset_run_state() {
  first_name[0] = '\0';
  last_name[0] = '\0';
  free_picture_buffers();
  title_figure = -1;
  title_figure_2 = -1;
  tick_flag = 0;
  hook_installed = 0;
}

void start_up() {
  picture::set_video_mode(3);
  pc::console_write("Loading...");
  picture::init_screen_tables();
  picture::seed_random();
  picture::make_dissolve_order(6000);
  allocate_picture_buffers();
  install_tick_hook();
}

}  // namespace

int resume_geomenu(int /*argc*/, char** /*argv*/) {
  reset_run_state();
  TickHookGuard hook_guard;
  PictureBufferGuard buffer_guard;
  ShapeTableGuard shape_guard;
  start_up();
  int16_t item = -1;
  read_out_dat(item);
  picture::set_video_mode(4);
  picture::set_palette(0);
  run_menu();
}

int run_geomenu(int argc, char** /*argv*/) {
  reset_run_state();
  TickHookGuard hook_guard;
  PictureBufferGuard buffer_guard;
  ShapeTableGuard shape_guard;
  start_up();
  if (argc != 1) show_certificate();

  load_picture("zun_shp1.cpr", picture_a);
  load_picture("zun_shp2.cpr", picture_b);
  picture::set_video_mode(4);
  picture::set_palette(0);
  run_title();
  enter_names();
  greet_player();
  run_menu();
}

}  // namespace shell
