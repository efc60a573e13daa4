// The certificate of a return run: the names, the activity and its two
// numbers, then the offer of a printout.
#include <cctype>
#include <cstdio>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

// Plays the garage scene, shows the certificate and offers to print it, then hands over to the
// menu. Names and item come from out.dat and the two numbers from in.dat. The shapes are cut from
// picture_a and picture_b first, so picture_b can be loaded anew for the certificate, while
// picture_a must keep the garage until the animation has shown it.
const char* const certificate_label[handoff::kActivityItems] = {
    "Terms", "States, Etc.", "Landmarks", "Timeline", "Your Life",
};

namespace {

// The garage animation's shapes without the panel, in the order of making.
struct CertificateShapes {
  // release_shapes counts handles down from overlay_mask to this one, so these two must stay the
  // last and the first made.
  picture::shape_handle host_pose_1;
  picture::shape_handle host_pose_1_mask;
  picture::shape_handle small_figure;
  picture::shape_handle small_figure_mask;
  picture::shape_handle small_figure_background;
  picture::shape_handle host_pose_2;
  picture::shape_handle host_pose_2_mask;
  picture::shape_handle host_background;
  picture::shape_handle second_overlay;
  picture::shape_handle overlay_mask;
};
CertificateShapes shapes;

void make_certificate_shapes() {
  load_picture("zun_ins.cpr", picture_a);
  load_picture("zun_shp3.cpr", picture_b);
  shapes.host_pose_1 = picture::INIT_SHAPE(picture_b, 0, 0, 22, 113);
  shapes.host_pose_1_mask = picture::INIT_SHAPE(picture_b, 88, 0, 22, 113);
  shapes.small_figure = picture::INIT_SHAPE(picture_b, 178, 115, 15, 31);
  shapes.small_figure_mask = picture::INIT_SHAPE(picture_b, 178, 155, 15, 31);
  shapes.small_figure_background = picture::INIT_SHAPE(picture_a, 104, 88, 15, 31);
  // This overwrites picture_b, so the shapes above must be cut before it.
  load_picture("zun_shp4.cpr", picture_b);
  shapes.host_pose_2 = picture::INIT_SHAPE(picture_b, 0, 0, 22, 112);
  shapes.host_pose_2_mask = picture::INIT_SHAPE(picture_b, 88, 0, 22, 112);
  // Cut where the host will stand, and 113 high like the first pose, so that putting it back wipes
  // that pose completely.
  shapes.host_background = picture::INIT_SHAPE(picture_a, 180, 88, 22, 113);
  shapes.second_overlay = picture::INIT_SHAPE(picture_b, 208, 125, 25, 53);
  shapes.overlay_mask = picture::INIT_SHAPE(picture_b, 104, 125, 25, 53);
}

void play_garage_animation() {
  picture::set_video_mode(4);
  picture::set_palette(0);
  picture::show_picture(picture_a);
  picture::put_shape_masked(shapes.host_pose_1_mask, shapes.host_pose_1, 180, 88);
  picture::put_shape_masked(shapes.small_figure_mask, shapes.small_figure, 104, 88);
  wait_ticks(22);
  play_note(4, 5, 50);
  // The clean background goes first; otherwise parts of the first pose would show around the
  // second.
  picture::put_shape(shapes.host_background, 180, 88);
  picture::put_shape_masked(shapes.host_pose_2_mask, shapes.host_pose_2, 180, 88);
  picture::put_shape(shapes.small_figure_background, 104, 88);
  picture::put_shape_masked(shapes.overlay_mask, shapes.second_overlay, 88, 80);
  wait_ticks(7);
}

// Upper case lets y and Y count alike; the callers take any other key as no.
int read_answer() { return std::toupper(read_key_no_echo("yn")); }

void offer_printout(int16_t item) {
  pc::console_write("Would You Like A Printout of Your Certificate (Y/N)? ");
  if (read_answer() != 'Y') return;
  pc::console_write("\nDo you have an Epson Printer (Y/N)? ");
  if (read_answer() == 'Y') {
    print_certificate(item);
    return;
  }
  pc::console_write("\n\nSorry, Printout must be to an Epson.");
  // Holds the message until a key is pressed, before the caller changes the video mode.
  read_key_no_echo();
}

}  // namespace

void show_certificate() {
  int16_t item = -1;
  // Ends the program when out.dat cannot be opened or has no names; without an item it gives -1.
  read_out_dat(item);
  picture::load_font();
  make_certificate_shapes();
  play_garage_animation();

  load_picture("zun_cert.cpr", picture_b);
  picture::show_picture(picture_b);
  // Ann Lee is 7 cells long, so Ann starts at 160 - 3 * 8 = 136 and Lee at 168.
  draw_name_line(picture::draw_text);
  // An item outside the table, such as -1, leaves the label out.
  if (item >= 0 && item < handoff::kActivityItems) draw_centred(160, 126, certificate_label[item]);

  // in.dat is read only now: a missing number shows as 0, but a file that cannot be opened ends
  // the program.
  draw_scores(picture::draw_text);
  read_key_no_echo();

  release_shapes(shapes.host_pose_1, shapes.overlay_mask);
  picture::set_video_mode(3);
  offer_printout(item);
  picture::set_video_mode(4);
  picture::set_palette(0);
  run_menu();
}

}  // namespace shell
