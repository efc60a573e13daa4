// Contact sheets of the built pictures: each decoded from its game file,
// scaled up, its pieces outlined and named, and its scenes composed.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "assets/assets.h"
#include "landmarks/landmarks.h"
#include "picture/picture.h"
#include "platform/pc.h"
#include "statequiz/statequiz.h"

namespace assets {

namespace {

// The four colours of palette 0 on a black background.
constexpr uint32_t kPalette[4] = {0x000000, 0x00AA00, 0xAA0000, 0xAA5500};
// Chosen by piece index modulo 4, both for the outline and for the legend line, so a piece has the
// same colour in both places.
constexpr uint32_t kOutlines[4] = {0xFFFFFF, 0x55FFFF, 0xFF55FF, 0xFFFF55};
constexpr uint32_t kLabelInk = 0xFFFFFF;
constexpr uint32_t kSheetPaper = 0x202020;

// Pixels lie row by row as 0xRRGGBB. There must be width times height of them, since set checks
// only the coordinates before it indexes.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Image make_image(int width, int height, uint32_t colour) {
  return Image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour)};
}

// Points outside the image are dropped, so callers may draw over the edge, as draw_label's box
// does when a label starts at 0.
void set(Image& image, int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
}

void write_png(const std::string& path, const Image& image) {
  if (!write_png_file(path, image.width, image.height, image.pixels))
    fail({path, 0}, "cannot be written as PNG");
}

// A small label alphabet of 3x5 cells, rows top to bottom, bit 2 leftmost.
const std::map<char, std::array<uint8_t, 5>>& label_glyphs() {
  static const std::map<char, std::array<uint8_t, 5>> glyphs = {
      {'a', {2, 5, 7, 5, 5}}, {'b', {6, 5, 6, 5, 6}}, {'c', {3, 4, 4, 4, 3}},
      {'d', {6, 5, 5, 5, 6}}, {'e', {7, 4, 6, 4, 7}}, {'f', {7, 4, 6, 4, 4}},
      {'g', {3, 4, 5, 5, 3}}, {'h', {5, 5, 7, 5, 5}}, {'i', {7, 2, 2, 2, 7}},
      {'j', {1, 1, 1, 5, 2}}, {'k', {5, 5, 6, 5, 5}}, {'l', {4, 4, 4, 4, 7}},
      {'m', {5, 7, 7, 5, 5}}, {'n', {6, 5, 5, 5, 5}}, {'o', {2, 5, 5, 5, 2}},
      {'p', {6, 5, 6, 4, 4}}, {'q', {2, 5, 5, 6, 3}}, {'r', {6, 5, 6, 5, 5}},
      {'s', {3, 4, 2, 1, 6}}, {'t', {7, 2, 2, 2, 2}}, {'u', {5, 5, 5, 5, 7}},
      {'v', {5, 5, 5, 5, 2}}, {'w', {5, 5, 7, 7, 5}}, {'x', {5, 5, 2, 5, 5}},
      {'y', {5, 5, 2, 2, 2}}, {'z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}},
      {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}},
      {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}},
      {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
      {'_', {0, 0, 0, 0, 7}}, {'-', {0, 0, 7, 0, 0}}, {',', {0, 0, 0, 2, 4}},
      {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'(', {1, 2, 2, 2, 1}},
      {')', {4, 2, 2, 2, 4}}, {'/', {1, 1, 2, 4, 4}}, {'@', {2, 5, 7, 4, 3}},
  };
  return glyphs;
}

int label_width(const std::string& text, int size) {
  // Each character takes three glyph columns and one blank one, all times size.
  return static_cast<int>(text.size()) * 4 * size;
}

// Text on a black box, size 1 or 2 (label pixels per glyph pixel).
void draw_label(Image& image, const std::string& text, int x, int y, int size, uint32_t ink) {
  // The box begins one pixel above and left of the text and ends below it: at size 2 it covers
  // rows y - 1 to y + 11, while the glyphs fill y to y + 9.
  for (int yy = y - 1; yy < y + 6 * size; ++yy) {
    for (int xx = x - 1; xx < x + label_width(text, size); ++xx) set(image, xx, yy, 0);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    const auto glyph = label_glyphs().find(c);
    // A character without a glyph, such as a space, still takes up its cell, because the position
    // comes from i.
    if (glyph == label_glyphs().end()) continue;
    for (int r = 0; r < 5; ++r) {
      for (int b = 0; b < 3; ++b) {
        if (((glyph->second[r] >> (2 - b)) & 1) == 0) continue;
        for (int dy = 0; dy < size; ++dy) {
          for (int dx = 0; dx < size; ++dx) {
            set(image, x + static_cast<int>(i) * 4 * size + b * size + dx, y + r * size + dy, ink);
          }
        }
      }
    }
  }
}

// Each canvas pixel becomes a square of scale by scale. The canvas values index the palette
// directly, so they must be 0 to 3.
void blit_canvas(Image& image, const Canvas& canvas, int left, int top, int scale) {
  for (int y = 0; y < kHeight * scale; ++y) {
    for (int x = 0; x < kWidth * scale; ++x) {
      set(image, left + x, top + y, kPalette[canvas[(y / scale) * kWidth + x / scale]]);
    }
  }
}

// Decodes the file from the game folder instead of using the canvas in the sources, so the sheet
// shows what was really built.
Canvas load_built(const std::string& game_dir, const std::string& name) {
  const std::string path = game_dir + "/" + name + ".cpr";
  std::ifstream in(path, std::ios::binary);
  if (!in) fail({path, 0}, "missing: build the game files first");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // The decoder takes the length as 16 bits; a greater one would be cut by the cast below.
  if (bytes.size() > 65535) fail({path, 0}, "longer than 65535 bytes");
  std::vector<uint8_t> buffer(picture::kPictureBufferBytes, 0);
  picture::UNCOMPRESS(bytes.data(), static_cast<uint16_t>(bytes.size()), buffer.data());
  return unpack_picture(buffer.data());
}

// Colour of a piece's pixel; rows below the picture read as colour 0.
int piece_pixel(const Canvas& canvas, const Piece& piece, int x, int y) {
  const int sy = piece.y + y;
  // Pieces start on a byte boundary, so x is rounded down to a multiple of 4: a piece at x = 10 is
  // read from column 8.
  return sy < kHeight ? canvas[sy * kWidth + (piece.x / 4) * 4 + x] : 0;
}

void outline_pieces(Image& image, const Picture& picture, int scale) {
  int index = 0;
  for (const Piece& p : picture.pieces) {
    const uint32_t colour = kOutlines[index++ % 4];
    const int left = (p.x / 4) * 4 * scale, top = p.y * scale;
    // Right and bottom are the last pixels inside the piece. With x = 8, two bytes of width and
    // scale 3, the outline runs from 24 to (8 + 8) * 3 - 1 = 47.
    const int right = ((p.x / 4) * 4 + 4 * p.width_bytes) * scale - 1;
    // A piece may reach below the picture; its outline then ends at the picture's last row, clear
    // of the caption.
    const int bottom = std::min(p.y + p.height, kHeight) * scale - 1;
    for (int x = left; x <= right; ++x) {
      set(image, x, top, colour);
      set(image, x, bottom, colour);
    }
    for (int y = top; y <= bottom; ++y) {
      set(image, left, y, colour);
      set(image, right, y, colour);
    }
  }
  // Labels last, so that no outline crosses a name; a piece too narrow for
  // its name shows its number in the legend.
  index = 0;
  for (const Piece& p : picture.pieces) {
    // The label starts 2 pixels in, so with 3 taken off the width its last pixel stays just inside
    // the right outline.
    const int room = 4 * p.width_bytes * scale - 3;
    std::string label = p.name;
    int size = label_width(label, 2) <= room ? 2 : 1;
    if (label_width(label, size) > room) {
      // Counted from 1, the same number that piece_sheet puts before the name in the legend.
      label = std::to_string(index + 1);
      size = label_width(label, 2) <= room ? 2 : 1;
    }
    draw_label(image, label, (p.x / 4) * 4 * scale + 2, p.y * scale + 2, size, kLabelInk);
    ++index;
  }
}

Image piece_sheet(const Picture& picture, const Canvas& canvas, int scale) {
  const int columns = 3;
  const int column_width = kWidth * scale / columns;
  // Rounds up, so 7 pieces in 3 columns take 3 lines.
  const int lines = (static_cast<int>(picture.pieces.size()) + columns - 1) / columns;
  const int legend_top = kHeight * scale + 16;
  // Legend entries start one 14-pixel line below legend_top, hence the extra line in the height.
  Image image = make_image(kWidth * scale, legend_top + 14 * (lines + 1), kSheetPaper);
  blit_canvas(image, canvas, 0, 0, scale);
  outline_pieces(image, picture, scale);
  draw_label(image, picture.name + ".cpr", 4, kHeight * scale + 4, 2, kLabelInk);
  int i = 0;
  for (const Piece& p : picture.pieces) {
    const std::string line = std::to_string(i + 1) + " " + p.name + " " + std::to_string(p.x) +
                             "," + std::to_string(p.y) + " " + std::to_string(p.width_bytes) + "x" +
                             std::to_string(p.height);
    draw_label(image, line, 4 + (i % columns) * column_width, legend_top + 14 * (i / columns + 1),
               2, kOutlines[i % 4]);
    ++i;
  }
  return image;
}

// Draws a piece onto a scene the way the scene's library call would.
void place(Canvas& scene, const Canvas& source, const Piece& piece, const Canvas* mask_source,
           const Piece* mask, const std::string& mode, int x, int y) {
  // Scene positions are also rounded down to a byte boundary: x = 13 draws from column 12. The row
  // is used as given.
  const int left = (x / 4) * 4;
  for (int r = 0; r < piece.height; ++r) {
    for (int c = 0; c < 4 * piece.width_bytes; ++c) {
      const int p = piece_pixel(source, piece, c, r);
      if (mode == "double") {
        // Each source pixel becomes a 2 by 2 block, with d % 2 as the column in it and d / 2 as
        // the row. This mode replaces what is there and goes on before the mask is looked at.
        for (int d = 0; d < 4; ++d) {
          const int tx = left + 2 * c + d % 2, ty = y + 2 * r + d / 2;
          if (tx < kWidth && ty >= 0 && ty < kHeight) scene[ty * kWidth + tx] = p;
        }
        continue;
      }
      const int tx = left + c, ty = y + r;
      if (tx >= kWidth || ty < 0 || ty >= kHeight) continue;
      uint8_t& t = scene[ty * kWidth + tx];
      if (mask != nullptr) {
        // Where the mask is 3 the scene is kept and the piece is XORed in; where it is 0 the piece
        // stands alone. Over scene colour 2, mask 3 with piece 0 leaves 2, and mask 0 with piece 1
        // gives 1.
        t = static_cast<uint8_t>((t & piece_pixel(*mask_source, *mask, c, r)) ^ p);
      } else if (mode == "xor") {
        t = static_cast<uint8_t>(t ^ p);
      } else {
        t = static_cast<uint8_t>(p);
      }
    }
  }
}

// The fill the states quiz paints its map with: every pixel 4-connected to
// the seed that is not of the border colour.
void fill(Canvas& canvas, int x, int y, int colour, int border) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || canvas[y * kWidth + x] == border) return;
  std::vector<int> stack = {y * kWidth + x};
  // Visited pixels need a mark of their own, because the area may already hold pixels of the fill
  // colour. Marking them when they are pushed puts each pixel on the stack at most once.
  std::vector<uint8_t> seen(canvas.size(), 0);
  seen[stack.back()] = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    canvas[i] = static_cast<uint8_t>(colour);
    const int px = i % kWidth, py = i / kWidth;
    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWidth || n[1] >= kHeight) continue;
      const int j = n[1] * kWidth + n[0];
      if (seen[j] || canvas[j] == border) continue;
      seen[j] = 1;
      stack.push_back(j);
    }
  }
}

Canvas load_map(const std::string& game_dir) {
  const std::string path = game_dir + "/" + kMapFile;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // A file that cannot be opened yields no bytes, so this one test covers both a missing file and
  // one of the wrong length.
  if (bytes.size() !=
      pc::kScreenImageHeaderBytes + static_cast<size_t>(picture::kScreenImageBytes)) {
    fail({path, 0}, "missing or not a screen-image file: build the game files first");
  }
  return unpack_picture(bytes.data() + pc::kScreenImageHeaderBytes);
}

// The map as the quiz shows it: the black corner, then the red sea.
Canvas map_on_screen(const Canvas& map) {
  // Clearing the 5 by 5 corner makes sure that the seed at (0, 0) is not of border colour 3, at
  // which fill would return at once. The fill then spreads red up to the borders.
  Canvas screen = map;
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x <= 4; ++x) screen[y * kWidth + x] = 0;
  }
  fill(screen, 0, 0, 2, 3);
  return screen;
}

void blit_rgb(Image& image, const std::vector<uint32_t>& rgb, int left, int top, int scale) {
  for (int y = 0; y < kHeight * scale; ++y) {
    for (int x = 0; x < kWidth * scale; ++x) {
      set(image, left + x, top + y, rgb[(y / scale) * kWidth + x / scale]);
    }
  }
}

// outline.png: the built map; outline_states.png: each state filled from its
// point in a colour of its own (a fill that leaks shows as one colour over
// two states); outline_quiz.png: a panel for each question, its state green
// and its capital's red plus on the red sea.
int write_map_sheets(const std::string& game_dir, const std::string& out_dir, int scale) {
  const Canvas map = load_map(game_dir);
  Image plain = make_image(kWidth * scale, kHeight * scale, 0);
  blit_canvas(plain, map, 0, 0, scale);
  write_png(out_dir + "/outline.png", plain);

  // The common base of both sheets below: it stays unchanged, and every state is filled in a copy
  // of it.
  Canvas filled = map_on_screen(map);
  std::vector<int> owner(filled.size(), -1);
  for (int s = 0; s < kStateCount; ++s) {
    Canvas one = filled;
    fill(one, kStateRows[s].x, kStateRows[s].y, 1, 3);
    for (size_t i = 0; i < one.size(); ++i) {
      // Counts only pixels that the fill turned to colour 1. The first state to reach a pixel owns
      // it; a second claim sets -2, which no later one changes, and such pixels come out white.
      if (one[i] == 1 && filled[i] != 1) owner[i] = owner[i] == -1 ? s : -2;
    }
  }
  std::vector<uint32_t> rgb(filled.size());
  for (size_t i = 0; i < rgb.size(); ++i) {
    const int s = owner[i];
    // The unsigned product wraps round, which spreads neighbouring state numbers over very
    // different colours. For a negative s the value is worked out but not used.
    const uint32_t hue = static_cast<uint32_t>(s * 2654435761u);
    // Setting 0x40 in every channel keeps a state's colour off black: state 0 has hue 0 and gets
    // 0x404040. Pixels with no owner keep their palette colour.
    rgb[i] = s == -2 ? 0xFFFFFF : s >= 0 ? (0x404040 | (hue & 0xBFBFBF)) : kPalette[filled[i]];
  }
  Image states = make_image(kWidth * scale, kHeight * scale, 0);
  blit_rgb(states, rgb, 0, 0, scale);
  for (int s = 0; s < kStateCount; ++s) {
    const std::string label = kStateRows[s].abbreviation;
    draw_label(states, label, kStateRows[s].x * scale - 3, kStateRows[s].y * scale - 2, 1,
               kLabelInk);
  }
  write_png(out_dir + "/outline_states.png", states);

  const int across = 6, caption = 12, gap = 6;
  // Rounds up to whole rows: 48 states at 6 across take 8.
  const int down = (kStateCount + across - 1) / across;
  Image quiz =
      make_image(across * (kWidth + gap) - gap, down * (kHeight + caption + gap), kSheetPaper);
  for (int s = 0; s < kStateCount; ++s) {
    Canvas panel = filled;
    fill(panel, kStateRows[s].x, kStateRows[s].y, 1, 3);
    const int x = kStateRows[s].x, y = kStateRows[s].y;
    const int plus[5][2] = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    // Written after the fill, so that the plus lies on the green. There is no bounds test here, so
    // a state's point must be at least one pixel inside the canvas.
    for (const auto& p : plus) panel[p[1] * kWidth + p[0]] = 2;
    const int left = (s % across) * (kWidth + gap), top = (s / across) * (kHeight + caption + gap);
    draw_label(quiz, std::to_string(s + 1) + " " + kStateRows[s].name, left + 2, top + 3, 1,
               kLabelInk);
    blit_canvas(quiz, panel, left, top + caption, 1);
  }
  write_png(out_dir + "/outline_quiz.png", quiz);
  return 3;
}

// The states quiz's host pictures at the place of their sprites, on black.
int write_host_sheet(const Sources& sources, const std::string& out_dir, int scale) {
  const char* names[] = {"host_point_left", "host_point_down_left", "host_point_up_left"};
  // Room for 51 sprite pixels at the given scale, with a margin of 8 on either side.
  const int cell = 51 * scale + 16;
  Image image = make_image(3 * cell, cell + 16, kSheetPaper);
  int found = 0;
  for (int k = 0; k < 3; ++k) {
    const Sprite* sprite = find_sprite(sources, names[k]);
    // A missing sprite leaves its cell empty. If all three are missing, no file is written and the
    // count returned is 0.
    if (sprite == nullptr) continue;
    ++found;
    const int left = k * cell + 8, top = 24;
    draw_label(image, names[k], left, 6, 1, kLabelInk);
    for (int y = 0; y < sprite->height * scale; ++y) {
      for (int x = 0; x < sprite->width * scale; ++x) {
        // Transparent pixels are -1, which would index before the palette; max turns them into
        // colour 0, black.
        const int c = sprite->pixels[(y / scale) * sprite->width + x / scale];
        set(image, left + x, top + y, kPalette[std::max(c, 0)]);
      }
    }
  }
  if (found == 0) return 0;
  write_png(out_dir + "/quiz_host.png", image);
  return 1;
}

// ---------------------------------------------------------------------------
// The landmarks quiz's pictures, read back from the built ZUNDATA.DAT and put
// the way the quiz puts them: exclusive or, as many rows as the height word
// says and the numbers held.

enum LandmarkPicture {
  // The values index the arrays from read_landmark_pictures. Indexes 1 to 6 have no name here and
  // are reached through the frame numbers of the carry walk; the last, kBase, is 13.
  kFrame1,
  kHeldItem = 7,
  kTopBar,
  kSideBar,
  kBottomBar,
  kLauncher,
  kPost,
  kBase
};

void put_xor(Canvas& screen, const std::vector<int16_t>& array, int x, int y) {
  // The first number is the width in bits, two a pixel, so {34, 17} is a picture 17 pixels wide
  // and 17 high, with 5 bytes a row.
  const int width = array[0] / 2, height = array[1];
  const int row_bytes = (width + 3) / 4;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // Bytes run on from row to row without padding to a word, and an even byte is the low half
      // of its word. With 5 bytes a row, row 1 begins at byte 5, the high half of array[4].
      const size_t k = static_cast<size_t>(r) * row_bytes + c / 4;
      // Byte numbers never fall as the loops go on, so the first one past the end finishes the
      // whole picture.
      if (2 + k / 2 >= array.size()) return;
      const uint16_t word = static_cast<uint16_t>(array[2 + k / 2]);
      const int byte = k % 2 == 0 ? word & 0xFF : word >> 8;
      const int colour = (byte >> (6 - 2 * (c % 4))) & 3;
      const int tx = x + c, ty = y + r;
      if (tx < 0 || ty < 0 || tx >= kWidth || ty >= kHeight) continue;
      // Exclusive or on black gives the picture itself; over other colours the two mix, and where
      // they are equal they cancel to black.
      screen[ty * kWidth + tx] ^= static_cast<uint8_t>(colour);
    }
  }
}

// The quiz's line: along the major axis, the minor coordinate rounded.
void plot_line(Canvas& screen, int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int major = std::max(dx, dy), minor = std::min(dx, dy);
  for (int i = 0; i <= major; ++i) {
    // Adding major before dividing by 2 * major rounds to the nearest. With 14 across and 10 down,
    // step 7 gives (140 + 14) / 28 = 5. If both ends are the same point, major is 0 and the
    // division must be skipped.
    const int along = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const int x = x1 + (x2 >= x1 ? 1 : -1) * (dx >= dy ? i : along);
    const int y = y1 + (y2 >= y1 ? 1 : -1) * (dx >= dy ? along : i);
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) screen[y * kWidth + x] = colour;
  }
}

// Text in the PC's own characters, colour 3 on black cells; (row, column) from 1.
void print_at(Canvas& screen, int row, int column, const std::string& text, bool inverted = false) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = pc::character_glyph(static_cast<uint8_t>(text[i]));
    // Turns character cells counted from 1 into pixels: row 4, column 19 starts at x = 144, y =
    // 24.
    const int left = 8 * (column - 1 + static_cast<int>(i)), top = 8 * (row - 1);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const bool ink = (glyph[r] >> (7 - c)) & 1;
        // Every pixel of the cell is set, paper as well as ink, so text wipes out what lay under
        // it.
        const int colour = inverted ? (ink ? 0 : 3) : (ink ? 3 : 0);
        if (left + c < kWidth && top + r < kHeight) screen[(top + r) * kWidth + left + c] = colour;
      }
    }
  }
}

// An answer disc as the quiz makes one: a red ring, a brown fill and its
// letter in black, centre (x, y), 8 across and 5/6 of that down.
void draw_disc(Canvas& screen, int x, int y, char letter) {
  const int rx = 8, ry = 7;
  for (int dy = -ry; dy <= ry; ++dy) {
    // Half the width of the ellipse at this row: 8 pixels at dy = 0, 4 at dy = 6 and 0 at dy = 7,
    // so the top and bottom rows are a single pixel.
    const int half =
        static_cast<int>(std::lround(rx * std::sqrt(1.0 - double(dy * dy) / (ry * ry))));
    for (int dx = -half; dx <= half; ++dx) {
      const bool edge = std::abs(dx) == half || std::abs(dy) == ry;
      // There is no clipping, so the centre must lie at least 8 columns and 7 rows from the canvas
      // edges.
      screen[(y + dy) * kWidth + x + dx] = edge ? 2 : 3;
    }
  }
  const uint8_t* glyph = pc::character_glyph(static_cast<uint8_t>(letter));
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // The letter's 8 by 8 cell starts 3 pixels left of the centre and 3 above it. Only its ink
      // is drawn, so the brown fill shows around it.
      if ((glyph[r] >> (7 - c)) & 1) screen[(y - 3 + r) * kWidth + 152 + (x - 155) + c] = 0;
    }
  }
}

// Builds the part that all four panels share, starting from black. As everything is put by
// exclusive or, the order of these calls makes no difference.
Canvas landmark_scene(const std::vector<std::vector<int16_t>>& arrays) {
  Canvas screen{};
  put_xor(screen, arrays[kLauncher], 60, 166);
  put_xor(screen, arrays[kBase], 197, 182);
  put_xor(screen, arrays[kPost], 197, 168);
  put_xor(screen, arrays[kPost], 240, 168);
  put_xor(screen, arrays[kTopBar], 128, 4);
  put_xor(screen, arrays[kSideBar], 128, 11);
  put_xor(screen, arrays[kSideBar], 294, 11);
  put_xor(screen, arrays[kBottomBar], 128, 76);
  return screen;
}

int write_landmark_sheets(const std::string& game_dir, const std::string& out_dir, int scale) {
  const auto arrays = read_landmark_pictures(game_dir + "/" + kPictureFile);
  // The title, a question waiting, the throw pose and a disc in the goal.
  Canvas title = landmark_scene(arrays);
  put_xor(title, arrays[kFrame1], 20, 20);
  print_at(title, 4, 19, "Landmarks & Cities");
  print_at(title, 6, 23, "QUIZ  'EMS");
  print_at(title, 8, 24, "WITH ZUN");
  print_at(title, 17, 7, "How many questions? (3-20) ");

  Canvas question = landmark_scene(arrays);
  const char* choices[] = {"Ohio", "Vermont", "Texas"};
  for (int i = 0; i < 3; ++i) {
    // The discs are 24 pixels apart, which is three text rows of 8, so each stays level with its
    // choice at rows 3, 6 and 9.
    draw_disc(question, 155, 19 + 24 * i, static_cast<char>('a' + i));
    print_at(question, 3 + 3 * i, 23, choices[i]);
  }
  put_xor(question, arrays[kFrame1], 1, 90);
  print_at(question, 13, 10, "Dayton and Lake Erie are in");
  print_at(question, 15, 10, "_______.");

  Canvas throw_pose = landmark_scene(arrays);
  // Only a and b get their discs here; the third is the one thrown, and it is put separately from
  // picked.
  for (int i = 0; i < 2; ++i) {
    draw_disc(throw_pose, 155, 19 + 24 * i, static_cast<char>('a' + i));
    print_at(throw_pose, 3 + 3 * i, 23, choices[i]);
  }
  print_at(throw_pose, 9, 23, choices[2]);
  Canvas disc{};
  // Drawn alone on a blank canvas, so that the copy taken of it holds the disc and black, with
  // nothing of the scene.
  draw_disc(disc, 155, 67, 'c');
  std::vector<int16_t> picked = {34, 17};
  {
    // 17 rows of 5 bytes make 85; the one extra byte makes the number even, so that the last byte
    // also finds a partner when words are formed.
    std::vector<uint8_t> bytes(17 * 5 + 1, 0);
    for (int r = 0; r < 17; ++r) {
      for (int c = 0; c < 17; ++c) {
        // The block copied starts at (147, 59), which is 8 pixels left of and above the disc's
        // centre at (155, 67).
        bytes[r * 5 + c / 4] |=
            static_cast<uint8_t>(disc[(59 + r) * kWidth + 147 + c] << (6 - 2 * (c % 4)));
      }
    }
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
      picked.push_back(static_cast<int16_t>(bytes[k] | bytes[k + 1] << 8));
  }
  put_xor(throw_pose, arrays[kFrame1], 15, 139);
  // Two lines one pixel apart make the stick two pixels thick. plot_line sets its colour outright,
  // so the figure beneath does not change it.
  plot_line(throw_pose, 45, 166, 65, 146, 3);
  plot_line(throw_pose, 45, 167, 65, 147, 3);
  put_xor(throw_pose, arrays[kHeldItem], 62, 135);
  put_xor(throw_pose, picked, 209, 165);
  print_at(throw_pose, 18, 12, "Texas is right!");

  // The carry walk: frame 1 with the stick down and the disc beside the
  // launcher, then the walk's poses one by one with the disc they carry.
  Canvas lowered = landmark_scene(arrays);
  put_xor(lowered, picked, 90, 154);
  put_xor(lowered, arrays[kFrame1], 15, 139);
  put_xor(lowered, arrays[kHeldItem], 57, 168);
  plot_line(lowered, 45, 169, 59, 179, 3);
  plot_line(lowered, 45, 170, 59, 180, 3);
  const int order[] = {2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};
  for (int i = 0; i < 6; ++i) {
    // The order holds frame numbers from 1, the arrays count from 0. The six steps take frames 2
    // to 7, 48 pixels apart.
    put_xor(lowered, arrays[order[i] - 1], 2 + 48 * i, 88);
    put_xor(lowered, picked, 30 + 48 * i, 101);
  }

  const std::pair<const char*, const Canvas*> panels[] = {{"title", &title},
                                                          {"question", &question},
                                                          {"throw, right", &throw_pose},
                                                          {"carry and stick down", &lowered}};
  const int gap = 8, caption = 16;
  Image scenes = make_image(2 * (kWidth * scale + gap) - gap, 2 * (kHeight * scale + caption + gap),
                            kSheetPaper);
  for (int i = 0; i < 4; ++i) {
    const int left = (i % 2) * (kWidth * scale + gap),
              top = (i / 2) * (kHeight * scale + caption + gap);
    draw_label(scenes, std::string("landmark: ") + panels[i].first, left + 2, top + 3, 2,
               kLabelInk);
    blit_canvas(scenes, *panels[i].second, left, top + caption, scale);
  }
  write_png(out_dir + "/landmark_scene.png", scenes);

  // Each picture alone at scale, its rows past the numbers shaded.
  const int cell_w = 180 * scale / 2 + 16, cell_h = 70 * scale + 24;
  Image sheet = make_image(4 * cell_w, 4 * cell_h, kSheetPaper);
  for (int i = 0; i < kPictureCount; ++i) {
    const picture_slot& slot = kPictureSlots[i];
    // The slot's corners are both part of the picture, hence the 1 added to each difference.
    const int width = slot.x2 - slot.x1 + 1, height = slot.y2 - slot.y1 + 1;
    // Pictures wider than 60 pixels are drawn at half the scale, but never below 1, which is why
    // the cell width above reckons with 180 pixels at half scale.
    const int s = width > 60 ? std::max(1, scale / 2) : scale;
    const int left = (i % 4) * cell_w + 8, top = (i / 4) * cell_h + 4;
    draw_label(sheet,
               std::to_string(i + 1) + " " + slot.name + " " + std::to_string(width) + "x" +
                   std::to_string(height),
               left, top, 1, kLabelInk);
    Canvas one{};
    put_xor(one, arrays[i], 0, 0);
    // One of the slot's numbers is the height, and each of the others holds two bytes of pixels. A
    // pixel whose byte lies beyond that is shaded when its colour is 0.
    const int held = 2 * (slot.numbers - 1), row_bytes = (width + 3) / 4;
    for (int y = 0; y < height * s; ++y) {
      for (int x = 0; x < width * s; ++x) {
        const int px = x / s, py = y / s;
        const bool kept = py * row_bytes + px / 4 < held;
        const int c = one[py * kWidth + px];
        set(sheet, left + x, top + 10 + y, c != 0 ? kPalette[c] : kept ? 0x000000 : 0x402020);
      }
    }
  }
  write_png(out_dir + "/landmark_pictures.png", sheet);
  return 2;
}

}  // namespace

int write_contact_sheets(const Sources& sources, const std::string& game_dir,
                         const std::string& out_dir, int scale) {
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) fail({out_dir, 0}, "cannot be made: " + error.message());
  std::map<std::string, Canvas> built;
  for (const Picture& picture : sources.pictures) {
    // All pictures are decoded before any sheet is drawn, because a placement may take its piece,
    // mask or backdrop from another picture.
    built[picture.name] = load_built(game_dir, picture.name);
  }
  int written = 0;
  for (const Picture& picture : sources.pictures) {
    write_png(out_dir + "/" + picture.name + ".png",
              piece_sheet(picture, built[picture.name], scale));
    ++written;
    if (picture.placements.empty()) continue;

    // One scene per backdrop word, in the order of first use.
    std::vector<std::string> order;
    std::map<std::string, Canvas> scenes;
    for (const Placement& p : picture.placements) {
      // Pairs and shows on the same backdrop share one scene and are put on it in the order
      // declared, later ones over earlier. Each backdrop declaration gets a scene named after its
      // piece as well.
      const std::string& name = p.kind == "backdrop" ? p.piece + "@" + p.backdrop : p.backdrop;
      if (scenes.count(name) == 0) {
        std::string base = p.backdrop;
        for (const Stage& stage : picture.stages) {
          if (stage.name == p.backdrop) base = stage.backdrop;
        }
        // The canvas starts as all zeros, so "black" needs no picture.
        Canvas canvas{};
        if (base != "black") canvas = built[base];
        scenes[name] = canvas;
        order.push_back(name);
      }
      const Piece* piece = find_piece(sources, picture.name, p.piece);
      // Left null for the other kinds, which makes place go by the mode instead of masking.
      const Piece* mask = p.kind == "pair" ? find_piece(sources, picture.name, p.mask) : nullptr;
      place(scenes[name], built[piece->picture], *piece, mask ? &built[mask->picture] : nullptr,
            mask, p.mode, p.x, p.y);
    }
    const int gap = 8, caption = 16;
    const int count = static_cast<int>(order.size());
    // There is at least one scene here, since pictures without placements were passed over, so the
    // division below never has 0 under it.
    const int across = std::min(count, 3);
    const int down = (count + across - 1) / across;
    Image image = make_image(across * (kWidth * scale + gap) - gap,
                             down * (kHeight * scale + caption + gap), kSheetPaper);
    for (int i = 0; i < count; ++i) {
      const int left = (i % across) * (kWidth * scale + gap);
      const int top = (i / across) * (kHeight * scale + caption + gap);
      draw_label(image, picture.name + ": " + order[i], left + 2, top + 3, 2, kLabelInk);
      blit_canvas(image, scenes[order[i]], left, top + caption, scale);
    }
    write_png(out_dir + "/" + picture.name + "_scene.png", image);
    ++written;
  }
  written += write_map_sheets(game_dir, out_dir, scale);
  written += write_host_sheet(sources, out_dir, scale);
  written += write_landmark_sheets(game_dir, out_dir, scale);
  return written;
}

}  // namespace assets
