// Zun's stage: his pointing pictures, the title frame, the speech balloon
// and its dark messages, the score box and the key picture, which every
// activity shares so that they look like one package. Its places are
// exported, so an activity keeps its own drawing clear of them. Included by
// quizkit.h, the folder's chief header, which the activities include.
#pragma once

#include "quizkit/quizkit.h"

namespace quizkit {

// A rectangle of the graphics screen, corners inclusive.
struct stage_rect {
  int x1, y1, x2, y2;
};

// The score box's frame.
constexpr stage_rect kScoreBox = {269, 124, 315, 155};
// Zun's place in the lower right corner: his head and raised stick.
constexpr stage_rect kHostHead = {267, 175, 317, 199};
// The balloon beside his head: an ellipse about its centre.
constexpr int kBalloonCentreX = 202;
constexpr int kBalloonCentreY = 176;
constexpr int kBalloonRadius = 54;
constexpr double kBalloonAspect = .41;

// Rows that put_image draws: word 1 of an image array.
constexpr int kImageHeightWord = 1;
// Zun with his stick out level, down and up to the left: 51 by 51.
extern image_array host_point_left;
extern image_array host_point_down_left;
extern image_array host_point_up_left;
// Builds the three pictures; once, before the first is shown.
void load_host_pictures();

// A name from out.dat as the screen can show it: printable characters only,
// at most the menu shell's 10, so every line that shows it stays on its row.
constexpr int kNameLimit = 10;
std::string shown_name(const std::string& name);
// One of Zun's praise words for a right answer, each as likely.
std::string praise_word();

// The display form of a name kept in capitals: WASHINGTON gives Washington.
std::string title_case(const std::string& name);

// Three rectangles around the text just centred on row 4 (its column, length).
void frame_title(int column, int length);
// The empty balloon in the lower right corner, beside Zun's head, in its
// colour; its messages are centred on its middle column.
constexpr int kBalloonColour = 3;
constexpr int kBalloonMiddleColumn = 26;
void draw_balloon();
// Clears the balloon's inside and draws Zun's head and raised stick beside it.
void clear_balloon();
// Shows the text just printed there as dark letters on the balloon's colour.
void invert_text(int row, int column, int length);
// Prints a balloon message and inverts it.
void say(int row, int column, const std::string& text, bool line_end = false);
// The same centred on the balloon's middle column.
void say_centred(int row, const std::string& text);
// Asks in the balloon to press Enter and waits for it, every other key
// dropped; with escape_too Esc ends the wait as well.
void press_enter_in_balloon(bool escape_too);
void draw_score_box(int score);
void show_score(int score);

// The key picture: 22 turtle strings, in order.
constexpr int kKeyPictureStrings = 22;
extern const char* const kKeyPicture[kKeyPictureStrings];
// Its top row: it fills the screen from there down.
constexpr int kKeyPictureTop = 177;
constexpr stage_rect kKeyPictureArea = {0, kKeyPictureTop, 319, 199};
// Draws the key picture, plays its jingle and waits for the space bar, then
// takes the picture away; Esc calls on_escape.
void wait_space_or_esc(escape_handler on_escape);

}  // namespace quizkit
