// The certificate of a return run: the names, the activity and its two
// numbers, then the offer of a printout.
#include <cctype>
#include <cstdio>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

const char* const certificate_label[handoff::kActivityItems] = {
    "Terms", "States, Etc.", "Landmarks", "Timeline", "Your Life",
};

namespace {

// The garage animation's shapes without the panel, in the order of making.
struct CertificateShapes {
  shape_handle host_pose_1;
  shape_handle host_pose_1_mask;
  shape_handle small_figure;
  shape_handle small_figure_mask;
  shape_handle small_figure_background;
  shape_handle host_pose_2;
  shape_handle host_pose_2_mask;
  shape_handle host_background;
  shape_handle second_overlay;
  shape_handle overlay_mask;
};
CertificateShapes shapes;

void make_certificate_shapes() {
  load_picture("zun_ins.cpr", picture_a);
  load_picture("zun_shp3.cpr", picture_b);
  shapes.host_pose_1 = INIT_SHAPE(picture_b, 0, 0, 22, 113);
  shapes.host_pose_1_mask = INIT_SHAPE(picture_b, 88, 0, 22, 113);
  shapes.small_figure = INIT_SHAPE(picture_b, 178, 115, 15, 31);
  shapes.small_figure_mask = INIT_SHAPE(picture_b, 178, 155, 15, 31);
  shapes.small_figure_background = INIT_SHAPE(picture_a, 104, 88, 15, 31);
  load_picture("zun_shp4.cpr", picture_b);
  shapes.host_pose_2 = INIT_SHAPE(picture_b, 0, 0, 22, 112);
  shapes.host_pose_2_mask = INIT_SHAPE(picture_b, 88, 0, 22, 112);
  shapes.host_background = INIT_SHAPE(picture_a, 180, 88, 22, 113);
  shapes.second_overlay = INIT_SHAPE(picture_b, 208, 125, 25, 53);
  shapes.overlay_mask = INIT_SHAPE(picture_b, 104, 125, 25, 53);
}

void play_garage_animation() {
  set_video_mode(4);
  set_palette(0);
  show_picture(picture_a);
  put_shape_masked(shapes.host_pose_1_mask, shapes.host_pose_1, 180, 88);
  put_shape_masked(shapes.small_figure_mask, shapes.small_figure, 104, 88);
  wait_ticks(22);
  play_note(4, 5, 50);
  put_shape(shapes.host_background, 180, 88);
  put_shape_masked(shapes.host_pose_2_mask, shapes.host_pose_2, 180, 88);
  put_shape(shapes.small_figure_background, 104, 88);
  put_shape_masked(shapes.overlay_mask, shapes.second_overlay, 88, 80);
  wait_ticks(7);
}

int read_answer() { return std::toupper(read_key_no_echo()); }

void offer_printout(int16_t item) {
  pc::console_write("Would You Like A Printout of Your Certificate (Y/N)? ");
  if (read_answer() != 'Y') return;
  pc::console_write("\nDo you have an Epson Printer (Y/N)? ");
  if (read_answer() == 'Y') {
    print_certificate(item);
    return;
  }
  pc::console_write("\n\nSorry, Printout must be to an Epson.");
  read_key_no_echo();
}

}  // namespace

void show_certificate() {
  int16_t item = -1;
  read_out_dat(item);
  load_font();
  make_certificate_shapes();
  play_garage_animation();

  load_picture("zun_cert.cpr", picture_b);
  show_picture(picture_b);
  draw_name_line(draw_text);
  if (item >= 0 && item < handoff::kActivityItems) draw_centred(160, 126, certificate_label[item]);

  draw_scores(draw_text);
  read_key_no_echo();

  release_shapes(shapes.host_pose_1, shapes.overlay_mask);
  set_video_mode(3);
  offer_printout(item);
  set_video_mode(4);
  set_palette(0);
  run_menu();
}
