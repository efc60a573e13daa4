// The landmarks quiz's scene: the board, launcher and goal, the score box,
// the answer discs, and the throw and walk-away animations with their tones.
// Everything that moves is put by exclusive or, so a second put takes it
// away again.
#include <cmath>

#include "landmarks/quiz_state.h"

namespace landmarks {

namespace {

// Steps that have no wait of their own are paced, so that a child can follow
// the disc: the carry walk's poses, and the flashes of the launcher and of the
// disc in flight, each of which shows for its step while its tone sounds.
constexpr double kCarryStepSeconds = 0.05;  // one clock tick
constexpr double kFlightStepSeconds = 0.04;
constexpr double kLauncherFlashSeconds = 0.05;

constexpr int kDiscY[4] = {0, 19, 43, 67};
constexpr int kDiscRow[4] = {0, 3, 6, 9};
constexpr int kDiscFillX[4] = {0, 150, 152, 152};
constexpr int kDiscFillY[4] = {0, 20, 43, 67};
constexpr double kScreenAspect = 5.0 / 6.0;
constexpr int kHeldItemHeight = 13;
constexpr int kHeldItemShortHeight = 10;

image_array discs[4];  // a, b and c at 1 to 3
image_array picked_disc;
image_array letter_cell;

int carry_x = 1;  // where Zun carries the disc
int carry_y = 90;
int disc_x = 0;  // where the picked disc is, and where Zun walks off
int disc_y = 0;
int py0 = 19;  // the picked disc's row on the board
int f = 1;
int k = 1;
int r = 1000;

void put(const image_array& image, int x, int y) { put_image(x, y, image, put_action::exclusive); }

// Shows a picture for a moment: with a tone when one is given.
void flash(const image_array& image, int x, int y, double seconds, double hertz = 0) {
  put(image, x, y);
  if (hertz > 0) {
    play_tone(hertz, seconds * kToneTicksPerSecond);
  } else {
    pause(seconds);
  }
  put(image, x, y);
}

void carry_draw() {
  put(host_frame(f), carry_x, carry_y);
  put(picked_disc, disc_x, disc_y);
}

void walk_draw() { put(host_frame(k), disc_x, disc_y); }

int tone_of_step() { return 5 * k + 440; }

void hop_to_zun() {
  disc_x = 90;
  disc_y = 44;
  put(picked_disc, disc_x, disc_y);
  draw_line(147, py0 - 8, 163, py0 + 8, 0, line_kind::filled_box);
  put(picked_disc, disc_x, disc_y);
  for (int i = 0; i < 10; ++i) {
    disc_x -= 6;
    disc_y += 5;
    put(picked_disc, disc_x, disc_y);
    pause(.1);
    put(picked_disc, disc_x, disc_y);
  }
  disc_x = 29;
  disc_y = 103;
  put(picked_disc, disc_x, disc_y);
  pause(.1);
}

void carry_walk() {
  f = 1;
  for (k = 29; k <= 89; k += 5) {
    carry_draw();
    disc_x += 5;
    carry_x += 5;
    carry_y += 3;
    disc_y += 3;
    f += k < 55 ? 1 : -1;
    carry_draw();
    pause(kCarryStepSeconds);
  }
  carry_draw();
}

void raised_lines(int colour) {
  draw_line(45, carry_y + 37, 65, carry_y + 17, colour);
  draw_line(45, carry_y + 38, 65, carry_y + 18, colour);
}

void throw_pose_and_item() {
  disc_x = 90;
  disc_y = 154;
  put(picked_disc, disc_x, disc_y);
  put(host_frame(1), 15, carry_y + 10);
  put(pictures[held_item], 57, 168);
  draw_line(45, 169, 59, 179, 3);
  draw_line(45, 170, 59, 180, 3);
  pause(.1);
  put(pictures[held_item], 57, 168);
  draw_line(45, 169, 59, 179, 0);
  draw_line(45, 170, 59, 180, 0);

  raised_lines(3);
  put(pictures[held_item], 62, 135);

  image_array& item = pictures[held_item];
  item[kImageHeightWord] = kHeldItemShortHeight;
  int item_x = 53;
  double item_y = 168;
  const auto item_row = [&] { return static_cast<int>(std::nearbyint(item_y)); };
  put(item, item_x, item_row());
  for (int i = 0; i < 5; ++i) {
    put(item, item_x, item_row());
    item_x += 2;
    item_y += .5;
    put(item, item_x, item_row());
    pause(.1);
  }
  put(item, item_x, item_row());
  item[kImageHeightWord] = kHeldItemHeight;
}

void shake_launcher() {
  flash(pictures[launcher], 53, 166, kLauncherFlashSeconds);
  for (int i = 0; i < 50; ++i) play_tone(random_draw(15) + 36, .1);
  flash(pictures[launcher], 58, 164, kLauncherFlashSeconds);
}

void fly() {
  put(picked_disc, 90, 154);
  k = 1;
  while (k < 22) {
    // Each step's disc shows while the step's tone sounds.
    flash(picked_disc, disc_x, disc_y, kFlightStepSeconds, 5 * (k + 1) + 440);
    disc_x += 3;
    disc_y -= 1;
    ++k;
  }
  put(picked_disc, disc_x, disc_y);
}

void land_in_goal() {
  put(picked_disc, disc_x, disc_y);
  for (int i = 0; i < 8; ++i) {
    disc_x += 3;
    flash(picked_disc, disc_x, disc_y, kFlightStepSeconds, tone_of_step());
  }
  put(picked_disc, disc_x, disc_y);
  put(picked_disc, disc_x, disc_y);
  for (int i = 0; i < 16; ++i) {
    const int hertz = tone_of_step();
    --k;
    disc_x += 2;
    disc_y += 2;
    flash(picked_disc, disc_x, disc_y, kFlightStepSeconds, hertz);
  }
  play_tone(37, 0);
  put(picked_disc, disc_x, disc_y);
}

void drop_short() {
  r = 1000;
  while (r > 750 && disc_y < 174) {
    // The disc stays in sight while its tone sounds, then drops a step.
    play_tone(r, .5);
    put(picked_disc, disc_x, disc_y);
    r -= 4;
    disc_y += 2;
    put(picked_disc, disc_x, disc_y);
  }
  play_tone(140, 10);
  play_tone(32767, 10);
}

}  // namespace

void draw_scene() {
  clear_screen();
  put(pictures[launcher], 60, 166);
  put(pictures[goal_base], 197, 182);
  put(pictures[goal_post], 197, 168);
  put(pictures[goal_post], 240, 168);
  put(pictures[board_top_bar], 128, 4);
  put(pictures[board_side_bar], 128, 11);
  put(pictures[board_side_bar], 294, 11);
  put(pictures[board_bottom_bar], 128, 76);
}

void draw_score_box() {
  draw_line(6, 6, 62, 38, 3, line_kind::box);
  move_cursor(2, 3);
  print_text("SCORE");
  flood_fill(44, 10, 2, 3);
  flood_fill(36, 11, 2, 3);
  flood_fill(52, 20, 2, 3);
  draw_line(11, 17, 56, 33, 0, line_kind::filled_box);
}

void draw_answer_discs() {
  for (int j = 1; j <= 3; ++j) {
    const int y = kDiscY[j];
    draw_ellipse(155, y, 8, 2, kScreenAspect);
    flood_fill(kDiscFillX[j], kDiscFillY[j], 3, 2);
    move_cursor(kDiscRow[j], 20);
    print_text(std::string(1, static_cast<char>('a' + j - 1)));
    get_image(152, y - 3, 159, y + 4, letter_cell);
    put_image(152, y - 3, letter_cell, put_action::inverted);
    get_image(147, y - 8, 163, y + 8, discs[j]);
  }
  get_image(147, 59, 163, 75, picked_disc);
}

bool throw_disc(const std::string& key) {
  carry_x = 1;
  carry_y = 90;
  const int chosen = (key[0] | 32) - 'a' + 1;  // a, b or c in either case
  picked_disc = discs[chosen];
  py0 = kDiscY[chosen];
  hop_to_zun();
  carry_walk();
  throw_pose_and_item();
  shake_launcher();
  fly();
  const bool right = key[0] == correct_letter || key[0] == correct_letter - 32;
  if (right) {
    land_in_goal();
  } else {
    drop_short();
  }
  return right;
}

void take_down_throw_pose() {
  put(host_frame(1), 15, carry_y + 10);
  put(pictures[held_item], 62, 135);
  raised_lines(0);
  put(host_frame(1), 1, 90);
}

void walk_away() {
  disc_x = 1;
  disc_y = 90;
  for (int twice = 0; twice < 2; ++twice) {
    for (k = 1; k <= 7; ++k) {
      walk_draw();
      pause(.05);
      walk_draw();
      disc_x += 5;
      disc_y -= 2;
    }
    for (k = 7; k >= 1; --k) {
      walk_draw();
      pause(.05);
      walk_draw();
      disc_x += 4;
      disc_y -= 3;
    }
  }
}

}  // namespace landmarks
