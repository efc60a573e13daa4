// Zun's stage: his three pointing pictures, the title's frame, the speech
// balloon and its dark messages, the score box, and the key picture with its
// jingle.
#include "platform/pc.h"
#include "quizkit/quizkit.h"

// Made by the asset compiler from Zun's sprites.
#include "generated/statequiz/host_pictures.inc"

namespace quizkit {

// Builds the host's pictures and draws the scenery and messages around them. A message is printed
// as ordinary text, then its pixels are read back from the screen and put inverted, so the text
// must be there before invert_text runs. load_host_pictures has to come before clear_balloon,
// which writes into host_point_up_left and leaves it cut to the head. start_activity prepares the
// screen, the names and the random numbers that praise_word draws on.
image_array host_point_left;
image_array host_point_down_left;
image_array host_point_up_left;

namespace {

constexpr int kHostWidth = 51;
// Word 0 of an image array holds a row's width in bits: 51 pixels of 2 bits make 102.
constexpr int kHostWidthWord = kHostWidth * 2;
// The heights the pictures are kept with; the title screen makes the first
// one whole before it is shown.
constexpr int kStoredHeightLeft = 31;
constexpr int kStoredHeightDownLeft = 51;
constexpr int kStoredHeightUpLeft = 51;

// The array has room for 51 rows whatever stored_height says, so the height can be raised later
// without new memory. The first skipped words stay 0, and copying stops at the array's end.
template <std::size_t N>
image_array build_picture(int stored_height, int skipped, const int16_t (&words)[N]) {
  image_array picture(static_cast<std::size_t>(image_words(kHostWidth, kHostWidth)), 0);
  picture[0] = kHostWidthWord;
  picture[kImageHeightWord] = static_cast<int16_t>(stored_height);
  std::size_t place = 2 + static_cast<std::size_t>(skipped);
  for (std::size_t i = 0; i < N && place < picture.size(); ++i) picture[place++] = words[i];
  return picture;
}

constexpr int kHeadRows = kHostHead.y2 - kHostHead.y1 + 1;  // the head and the raised stick

constexpr int kScoreRow = 19;
constexpr int kScoreColumn = 36;

// "mb" lets play_tune return while the notes still sound; it and L30 stay in force for later
// strings. At tempo 120 a note lasts 4 / 30 * 60000 / 120, about 67 ms.
constexpr char kJingle[] = "mb L30 n35n40n45";

int cell_x(int column) { return 8 * column - 8; }
int cell_y(int row) { return 8 * row - 8; }

}  // namespace

// With column 10 and length 20 the text covers x 72 to 231, x0 is 64 and the right side 236,
// before k widens both.
void frame_title(int column, int length) {
  const int x0 = 8 * column - 16;
  const int width = 8 * length + 12;
  // Colour 1 comes out tallest and narrowest, colour 3 widest and flattest.
  for (int k = 1; k <= 3; ++k) {
    draw_line(x0 - k, 14 + k, x0 + width + k, 39 - k, k, line_kind::box);
  }
}

// The ellipse comes first because both fills stop at its colour.
void draw_balloon() {
  draw_ellipse(kBalloonCentreX, kBalloonCentreY, kBalloonRadius, kBalloonColour, kBalloonAspect);
  flood_fill(kBalloonCentreX, kBalloonCentreY, 2, kBalloonColour);
  flood_fill(kBalloonCentreX, kBalloonCentreY, kBalloonColour, kBalloonColour);
}

void clear_balloon() {
  draw_line(152, 167, 251, 185, kBalloonColour, line_kind::filled_box);
  draw_line(175, 156, 230, 167, kBalloonColour, line_kind::filled_box);
  draw_line(170, 184, 238, 192, kBalloonColour, line_kind::filled_box);
  move_cursor(1, 1);
  // The head's 25 rows end at y 199; all 51 would run to 225, off the screen. The cut height stays
  // in the shared picture afterwards.
  host_point_up_left[kImageHeightWord] = kHeadRows;
  put_image(kHostHead.x1, kHostHead.y1, host_point_up_left, put_action::copy);
}

// Row 22, column 23, length 5 takes x 176 to 215 and y 168 to 175.
void invert_text(int row, int column, int length) {
  if (length <= 0) return;
  const int x = cell_x(column);
  const int y = cell_y(row);
  image_array work;
  get_image(x, y, x + 8 * length - 1, y + 7, work);
  put_image(x, y, work, put_action::inverted);
}

// The frame and the word must stand before the fills, which they bound. The lower part is then
// blacked out for the number.
void draw_score_box(int score) {
  draw_line(kScoreBox.x1, kScoreBox.y1, kScoreBox.x2, kScoreBox.y2, 3, line_kind::box);
  move_cursor(17, 35);
  print_text("SCORE", true);
  // Three seeds reach around the letters and into their insides.
  flood_fill(284, 130, 1, 3);
  flood_fill(300, 130, 1, 3);
  flood_fill(290, 131, 1, 3);
  draw_line(272, 139, 311, 151, 0, line_kind::filled_box);
  show_score(score);
}

// Padding to four cells wipes the old score: 7 prints as three blanks and a 7. Above 9999 the
// number outgrows its field.
void show_score(int score) {
  move_cursor(kScoreRow, kScoreColumn);
  print_formatted("####", score);
}

// If on_escape returns, the wait goes on; only the space bar leads to the clearing below.
void wait_space_or_esc(escape_handler on_escape) {
  for (const char* path : kKeyPicture) draw_path(path);
  play_tune(kJingle);
  const pc::ExpectingKeys expecting(pc::WaitKind::choice, "", on_escape ? "space esc" : "space");
  for (;;) {
    const std::string key = wait_key();
    if (key == " ") break;
    if (key == "\x1b" && on_escape) on_escape();
  }
  draw_line(kKeyPictureArea.x1, kKeyPictureArea.y1, kKeyPictureArea.x2, kKeyPictureArea.y2, 0,
            line_kind::filled_box);
}

// Calling it again also gives host_point_up_left its 51 rows back.
void load_host_pictures() {
  host_point_left = build_picture(kStoredHeightLeft, kHostPointLeftSkipped, kHostPointLeftWords);
  host_point_down_left =
      build_picture(kStoredHeightDownLeft, kHostPointDownLeftSkipped, kHostPointDownLeftWords);
  host_point_up_left =
      build_picture(kStoredHeightUpLeft, kHostPointUpLeftSkipped, kHostPointUpLeftWords);
}

// Only a blank starts a new word, so NEW YORK gives New York but O'BRIEN gives O'brien.
std::string title_case(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool starts_word = i == 0 || shown[i - 1] == ' ';
    if (starts_word && shown[i] >= 'a' && shown[i] <= 'z')
      shown[i] = static_cast<char>(shown[i] - 32);
  }
  return shown;
}

void say(int row, int column, const std::string& text, bool line_end) {
  move_cursor(row, column);
  print_text(text, line_end);
  invert_text(row, column, static_cast<int>(text.size()));
}

// Blanks are dropped too, and the limit counts kept characters: "Jo Ann" gives "JoAnn".
std::string shown_name(const std::string& name) {
  std::string shown;
  for (char c : name) {
    if (c > ' ' && c < 127 && static_cast<int>(shown.size()) < kNameLimit) shown += c;
  }
  return shown;
}

// A fraction of 0.5 gives index 3, "Nice work!". The remainder keeps the index in range even for a
// fraction of 1.
std::string praise_word() {
  static constexpr const char* kPraise[] = {"Great!",     "Fantastic!", "Super!",
                                            "Nice work!", "Yes! Yes!",  "Good job!"};
  constexpr std::size_t kWords = sizeof kPraise / sizeof kPraise[0];
  return kPraise[static_cast<std::size_t>(random_fraction() * kWords) % kWords];
}

// The second set_screen clears away what reading the names left on the screen.
void start_activity(std::string& first_name, std::string& last_name) {
  set_screen();
  read_player_names(first_name, last_name);
  first_name = shown_name(first_name);
  last_name = shown_name(last_name);
  set_screen();
  randomize_from_clock();
}

// Six letters start at column 26 - 3 = 23, five at 24.
void say_centred(int row, const std::string& text) {
  say(row, kBalloonMiddleColumn - static_cast<int>(text.size()) / 2, text);
}

// Both keys end the wait alike, so the caller cannot tell which was pressed.
void press_enter_in_balloon(bool escape_too) {
  clear_balloon();
  say(22, 23, "Press");
  say(23, 22, "<ENTER>.");
  const pc::ExpectingKeys expecting(pc::WaitKind::choice, "", escape_too ? "enter esc" : "enter");
  for (;;) {
    const std::string key = wait_key();
    if (key == "\r" || (escape_too && key == "\x1b")) return;
  }
}

}  // namespace quizkit
