// The artwork sources and what the asset compiler makes of them: sprites,
// the game font, picture scripts and their piece declarations, drawn into
// 320x200 canvases of colour values and written as code streams.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct picture_slot;

namespace assets {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFontRows = 96;
constexpr int kLongestPattern = 15;

// One colour value (0 to 3) per pixel, row by row.
using Canvas = std::array<uint8_t, kWidth * kHeight>;

// Where a source line came from, for messages.
struct Origin {
  std::string file;
  int line = 0;
};

struct Sprite {
  std::string name;
  Origin origin;
  int width = 0;
  int height = 0;
  std::vector<int8_t> pixels;  // colour 0 to 3, or -1 where transparent
};

struct Glyph {
  bool present = false;
  std::array<std::string, 8> rows;  // '#' ink, '+' shade, '.' paper
};

struct Font {
  std::string file;  // empty when there is no font source
  std::array<Glyph, 128> glyphs;
};

// One drawing command of a picture script, as written.
struct Command {
  Origin origin;
  std::string op;
  std::string name;  // sprite name
  std::string text;  // text of a text command
  std::vector<int> args;
};

struct Piece {
  Origin origin;
  std::string picture;
  std::string name;
  int x = 0, y = 0, width_bytes = 0, height = 0;
};

// pair, show and backdrop declarations: how a scene puts a piece on a
// backdrop, for the contact sheet and the tests.
struct Placement {
  Origin origin;
  std::string kind;  // "pair", "show" or "backdrop"
  std::string piece;
  std::string mask;      // pair only
  std::string backdrop;  // a picture name, a stage name or "black"
  std::string mode;      // show only: plain, xor or double
  int x = 0, y = 0;
};

struct Stage {
  Origin origin;
  std::string name;
  std::string backdrop;  // a picture name or "black"
};

struct Picture {
  std::string name;  // file name without .draw; the game file is name.cpr
  std::string file;
  std::vector<Command> commands;
  std::vector<Piece> pieces;
  std::vector<Placement> placements;
  std::vector<Stage> stages;
  Canvas canvas{};
};

struct Sources {
  std::string dir;  // the assets folder they were read from
  std::vector<Sprite> sprites;
  Font font;
  std::vector<Picture> pictures;  // sorted by name; the font picture last
};

// Prints "file:line: message" on standard error and ends with status 1; built
// with ZUN_ASSETS_FAIL_THROWS, it throws Failed instead.
struct Failed {};
[[noreturn]] void fail(const Origin& origin, const std::string& message);

// Reads assets_dir/sprites/*.txt, assets_dir/font/chrset.txt and
// assets_dir/pictures/*.draw, checks every reference, and draws each picture.
// The font becomes the picture "chrset" with the piece "font".
Sources load_sources(const std::string& assets_dir);

const Sprite* find_sprite(const Sources& sources, const std::string& name);
// A piece by name: first in the given picture, then anywhere if unique.
const Piece* find_piece(const Sources& sources, const std::string& picture, const std::string& name,
                        std::string* why = nullptr);
const Picture* find_picture(const Sources& sources, const std::string& name);

// Written beside and renamed, so that a failed build never leaves half a
// file; fails with a message when it cannot be written.
void write_file(const std::string& path, const uint8_t* bytes, size_t count);

// Packs a canvas into a 16392-byte picture buffer in the interlaced layout.
std::vector<uint8_t> pack_picture(const Canvas& canvas);
Canvas unpack_picture(const uint8_t* buffer);

// The states quiz's map, drawn from assets_dir/map/states.json and
// capitals.json: colours as the picture holds them, and the state (0 to 47,
// the state table's order) or -1 that each pixel was given, borders
// included.
struct MapPicture {
  Canvas canvas{};
  std::array<int8_t, kWidth * kHeight> region{};
};
MapPicture draw_map(const std::string& assets_dir);

// Which of the 48 states share a stretch of border (a positive length, not
// a meeting at one point) in assets_dir/map/states.json: for each row of the
// state table the rows of its neighbours, in the table's order.
// write_neighbours writes them as the C++ include file Your Life builds on.
std::vector<std::vector<int>> find_neighbours(const std::string& assets_dir);
void write_neighbours(const std::string& assets_dir, const std::string& path);

// The game folder's data files besides NAME.cpr for each picture script, as
// assets_dir/data_files.txt lists them one a line ('#' starts a comment
// line); the build reads the same list.
constexpr char kDataFileList[] = "data_files.txt";
std::vector<std::string> read_data_file_list(const std::string& assets_dir);

// Builds every data file of the game folder into out_dir and a list of the
// files, pieces and placements into manifest (when not empty); writes the
// map's region bytes (one a pixel, 0 or the state's number 1 to 48) to
// map_regions when not empty. Fails, before writing anything, unless the
// files it would write are exactly the listed ones and the scripts' own.
// Returns the number of files written.
int build_game_files(const Sources& sources, const std::string& out_dir,
                     const std::string& manifest, const std::string& map_regions = "");

// Writes the host pictures of sprites/quiz_host.txt as the C++ include file
// that the states quiz builds them from.
void write_host_pictures(const Sources& sources, const std::string& path);

// The landmarks quiz's pictures: sprite landmark_NAME (blanks of the quiz's
// picture name as _) for each picture of its table. landmark_numbers gives
// the numbers the file holds for one picture (its height, then its pixel
// words) and fails when the sprite has the wrong size or ink that those
// words cannot hold; write_landmark_pictures writes them all as
// ZUNDATA.DAT; read_landmark_pictures reads a built file back into the
// quiz's fourteen image arrays, failing with one line when it is damaged.
std::string landmark_sprite_name(const picture_slot& slot);
std::vector<int16_t> landmark_numbers(const Sources& sources, const picture_slot& slot);
void write_landmark_pictures(const Sources& sources, const std::string& path);
std::vector<std::vector<int16_t>> read_landmark_pictures(const std::string& path);

// Renders the built pictures of game_dir into out_dir: name.png with every
// piece outlined and named, name_scene.png with the pair and show
// declarations carried out on their backdrops.
int write_contact_sheets(const Sources& sources, const std::string& game_dir,
                         const std::string& out_dir, int scale);

// Writes the desktop icon, Zun's head, as out_dir/zungeo-SIZE.png for each size.
void write_icons(const Sources& sources, const std::string& out_dir, const std::vector<int>& sizes);

// Writes pixels (0xRRGGBB, or 0xAARRGGBB with alpha) as a PNG file; false
// when it cannot be written.
bool write_png_file(const std::string& path, int width, int height,
                    const std::vector<uint32_t>& pixels, bool with_alpha = false);

}  // namespace assets
