// Reading the artwork sources and drawing the picture scripts.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "assets/assets.h"

namespace assets {

namespace fs = std::filesystem;

namespace {

// Trailing blanks and carriage returns are stripped here, so a line of spaces counts as empty for
// the parsers and "end" can be compared exactly. Leading blanks stay.
std::vector<std::string> read_lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail({file, 0}, "cannot be read");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

// Sorted, so that every build visits the sources in the same order.
std::vector<std::string> files_ending(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> files;
  std::error_code error;
  // A missing folder gives an empty list instead of an error, so an assets folder without sprites
  // or pictures still loads.
  if (!fs::is_directory(dir, error)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The strict size test skips a file whose whole name is the suffix, such as ".txt".
    if (entry.is_regular_file() && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool is_name(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    // isalnum is undefined for negative values, and char may be signed, hence the cast.
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Sprites

int sprite_colour(char c) {
  // Results 0 to 3 are colours, -1 is a transparent pixel and -2 marks a character that is not a
  // pixel at all; read_sprites turns -2 into an error, so it never reaches the pixel data.
  switch (c) {
    case '.':
      return -1;
    case 'k':
      return 0;
    case 'g':
      return 1;
    case 'r':
      return 2;
    case 'y':
      return 3;
    default:
      return -2;
  }
}

// Works in two states: with open null it looks for a "sprite NAME" header, otherwise each line is
// a pixel row, a comment or "end". Repeated names are accepted here, as load_sources compares the
// names of all files together.
void read_sprites(const std::string& file, std::vector<Sprite>& sprites) {
  const std::vector<std::string> lines = read_lines(file);
  // Points into the caller's vector. It stays valid because push_back runs only while no sprite is
  // open; growing the vector with a sprite open would leave it dangling.
  Sprite* open = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const Origin here{file, static_cast<int>(i + 1)};
    if (open == nullptr) {
      if (line.empty() || line[0] == ';') continue;
      std::istringstream words(line);
      std::string keyword, name, extra;
      words >> keyword >> name >> extra;
      if (keyword != "sprite") fail(here, "expected \"sprite NAME\", found \"" + line + "\"");
      if (!is_name(name) || !extra.empty()) fail(here, "a sprite needs one name: sprite NAME");
      sprites.push_back(Sprite{name, here, 0, 0, {}});
      open = &sprites.back();
      continue;
    }
    if (line == "end") {
      if (open->height == 0) fail(here, "sprite " + open->name + " has no rows");
      open = nullptr;
      continue;
    }
    if (!line.empty() && line[0] == ';') continue;
    // A blank line inside a sprite is an error, which catches a forgotten "end" close to where it
    // happened. Comment lines between rows are fine.
    if (line.empty()) fail(here, "empty row in sprite " + open->name + " (missing \"end\"?)");
    // The first row sets the width, while height is still 0; later rows must match it, because
    // pixels is one flat array indexed by row * width + column.
    if (open->height > 0 && static_cast<int>(line.size()) != open->width) {
      fail(here, "row of " + std::to_string(line.size()) + " pixels in sprite " + open->name +
                     ", whose rows have " + std::to_string(open->width));
    }
    open->width = static_cast<int>(line.size());
    for (char c : line) {
      const int colour = sprite_colour(c);
      if (colour == -2) {
        fail(here,
             std::string("unknown pixel '") + c + "' in sprite " + open->name + " (use . k g r y)");
      }
      open->pixels.push_back(static_cast<int8_t>(colour));
    }
    ++open->height;
  }
  // Reported at the sprite's header, since the end of the file says little about which "end" is
  // missing.
  if (open != nullptr) fail(open->origin, "sprite " + open->name + " has no \"end\"");
}

// ---------------------------------------------------------------------------
// Font

void read_font(const std::string& file, Font& font) {
  // Set before anything is parsed; an empty font.file later tells draw_text and load_sources that
  // no font source was read.
  font.file = file;
  const std::vector<std::string> lines = read_lines(file);
  size_t i = 0;
  while (i < lines.size()) {
    const Origin here{file, static_cast<int>(i + 1)};
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') {
      ++i;
      continue;
    }
    int code = -1;
    char tail = 0;
    // Exactly one conversion is wanted. "= 65" gives 1 and passes; "= 65x" also fills tail, gives
    // 2 and is refused.
    if (std::sscanf(line.c_str(), "= %d%c", &code, &tail) != 1) {
      fail(here, "expected a glyph header \"= CODE\", found \"" + line + "\"");
    }
    if (code < 32 || code > 126)
      fail(here, "character code " + std::to_string(code) + " is outside 32 to 126");
    Glyph& glyph = font.glyphs[code];
    if (glyph.present) fail(here, "a second glyph for code " + std::to_string(code));
    glyph.present = true;
    for (int r = 0; r < 8; ++r) {
      // The header is at index i, so row r is at i + 1 + r; the Origin adds one more because lines
      // are reported from 1.
      const size_t at = i + 1 + r;
      const Origin row_origin{file, static_cast<int>(at + 1)};
      // An empty picture row must be written as eight dots, as a blank line here means the glyph
      // is too short.
      if (at >= lines.size() || lines[at].empty()) {
        fail(row_origin, "glyph " + std::to_string(code) + " needs 8 rows");
      }
      const std::string& row = lines[at];
      if (row.size() != 8) fail(row_origin, "glyph rows have 8 characters");
      for (char c : row) {
        if (c != '#' && c != '+' && c != '.') {
          fail(row_origin, std::string("unknown glyph character '") + c + "' (use # + .)");
        }
      }
      glyph.rows[r] = row;
    }
    // Step over the header and its 8 rows. What follows must be blank or the end of the file, so a
    // ninth row is reported as such and not as a bad header.
    i += 9;
    if (i < lines.size() && !lines[i].empty()) {
      fail({file, static_cast<int>(i + 1)}, "a blank line must end glyph " + std::to_string(code));
    }
  }
}

// Three bands of the same glyphs; ink and shade colours by band.
void draw_font_picture(const Font& font, Canvas& canvas) {
  // Indexed by band: '#' takes the ink and '+' the shade. In the second and third bands both are
  // equal, so those glyphs come out in one colour.
  static const int kInk[3] = {3, 1, 3};
  static const int kShade[3] = {2, 1, 3};
  canvas.fill(0);
  for (int band = 0; band < 3; ++band) {
    for (int code = 0; code < 128; ++code) {
      const Glyph& glyph = font.glyphs[code];
      if (!glyph.present) continue;
      // Forty glyphs of 8 pixels fill 320 pixels, and 128 codes take four rows, hence 32 lines a
      // band. Code 65 in band 2 lands at column 25, row 1: left 200, top 8 + 64 = 72.
      const int left = (code % 40) * 8;
      const int top = (code / 40) * 8 + band * 32;
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const char p = glyph.rows[r][c];
          if (p == '.') continue;
          // Writes without plot's clipping, as the largest position is fixed: column 319 and row
          // 95, for code 127 in band 2.
          canvas[(top + r) * kWidth + left + c] = p == '#' ? kInk[band] : kShade[band];
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Picture scripts

struct Line {
  std::vector<std::string> words;
  // Contents of the quoted text, kept apart from words because it may hold blanks and semicolons.
  std::string text;
  // Needed beside text, since a quoted text may be empty.
  bool has_text = false;
};

// Quoted text leaves a lone quote mark in words to hold its place among the arguments. So text 8
// 16 3 "HI" gives the words text, 8, 16, 3 and the mark, with HI in text. No ordinary word can
// contain a quote, so the mark cannot be mistaken for one.
Line split_line(const std::string& raw, const Origin& here) {
  Line line;
  std::string word;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        // Everything up to the next quote is taken as it stands. There are no escapes, so a text
        // cannot contain a quote itself.
        line.text += c;
      }
      continue;
    }
    // A semicolon starts a comment anywhere outside quotes, not only at the start of the line.
    if (c == ';') break;
    if (c == '"') {
      if (line.has_text) fail(here, "only one quoted text a line");
      if (!word.empty()) fail(here, "a quote must stand apart from other words");
      quoted = true;
      line.has_text = true;
      line.words.push_back("\"");
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (!word.empty()) line.words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (quoted) fail(here, "text without its closing quote");
  if (!word.empty()) line.words.push_back(word);
  return line;
}

// strtol clamps a huge value to the limits of long, which the range test then refuses. The 10000
// limit also keeps the sums of the drawing code within int and the products in its 64-bit steps
// within range.
int parse_number(const std::string& word, const Origin& here) {
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || value < -10000 || value > 10000) {
    fail(here, "\"" + word + "\" is not a number");
  }
  return static_cast<int>(value);
}

// Argument shapes: N a number, C a colour, S a sprite name, P a piece name,
// B a backdrop name, T the quoted text, M an optional drawing mode.
const std::map<std::string, std::string>& command_forms() {
  // Each letter is matched to one argument by parse_command. "C*" is never walked letter by
  // letter, because poly has its own branch there. A new command needs an entry both here and in
  // usage.
  static const std::map<std::string, std::string> forms = {
      {"clear", "C"},    {"fill", "NNNNC"},  {"rect", "NNNNC"}, {"line", "NNNNC"},
      {"disc", "NNNNC"}, {"ring", "NNNNC"},  {"poly", "C*"},    {"dither", "NNNNCC"},
      {"sprite", "SNN"}, {"mirror", "SNN"},  {"mask", "SNN"},   {"mirror_mask", "SNN"},
      {"text", "NNCT"},  {"piece", "PNNNN"}, {"pair", "PPBNN"}, {"backdrop", "PBNN"},
      {"show", "PBNNM"}, {"stage", "PB"},
  };
  return forms;
}

std::string usage(const std::string& op) {
  static const std::map<std::string, std::string> usages = {
      {"clear", "clear C"},
      {"fill", "fill X Y W H C"},
      {"rect", "rect X Y W H C"},
      {"line", "line X1 Y1 X2 Y2 C"},
      {"disc", "disc CX CY RX RY C"},
      {"ring", "ring CX CY RX RY C"},
      {"poly", "poly C X1 Y1 X2 Y2 X3 Y3 ..."},
      {"dither", "dither X Y W H C1 C2"},
      {"sprite", "sprite NAME X Y"},
      {"mirror", "mirror NAME X Y"},
      {"mask", "mask NAME X Y"},
      {"mirror_mask", "mirror_mask NAME X Y"},
      {"text", "text X Y C \"TEXT\""},
      {"piece", "piece NAME X Y W H"},
      {"pair", "pair IMAGE_PIECE MASK_PIECE BACKDROP X Y"},
      {"backdrop", "backdrop PIECE PICTURE X Y"},
      {"show", "show PIECE BACKDROP X Y [plain|xor|double]"},
      {"stage", "stage NAME BACKDROP"},
  };
  // Throws for an unlisted command, and parse_command calls this even for correct lines, so a
  // missing entry shows up at the first use of the command.
  return usages.at(op);
}

// Turns one script line into a piece, a stage, a placement or a drawing command of the picture;
// blank and comment lines add nothing. Whether other pictures, stages and sprites exist is not
// looked up here, as they may not have been read yet.
void parse_command(Picture& picture, const std::string& raw, const Origin& here) {
  const Line line = split_line(raw, here);
  if (line.words.empty()) return;
  const std::string& op = line.words[0];
  const auto form = command_forms().find(op);
  if (form == command_forms().end()) fail(here, "unknown command \"" + op + "\"");
  const std::string& shape = form->second;
  const std::vector<std::string> args(line.words.begin() + 1, line.words.end());
  const std::string bad = "expected: " + usage(op);

  Command command{here, op, "", "", {}};
  std::vector<std::string> names;
  if (op == "poly") {
    // One colour plus at least three points is 1 + 6 = 7 arguments, and whole pairs after the
    // colour always make the count odd.
    if (args.size() < 7 || args.size() % 2 == 0) fail(here, bad);
    for (const std::string& a : args) command.args.push_back(parse_number(a, here));
    if (command.args[0] < 0 || command.args[0] > 3) fail(here, "colours are 0 to 3");
  } else {
    size_t need = shape.size();
    // Leaves off the optional mode: show has five letters, so four arguments lower need to 4, and
    // any other count fails the next test.
    if (shape.back() == 'M' && args.size() == need - 1) --need;
    if (args.size() != need) fail(here, bad);
    for (size_t i = 0; i < need; ++i) {
      const char kind = shape[i];
      const std::string& a = args[i];
      if (kind == 'N' || kind == 'C') {
        const int value = parse_number(a, here);
        if (kind == 'C' && (value < 0 || value > 3)) fail(here, "colours are 0 to 3");
        command.args.push_back(value);
      } else if (kind == 'T') {
        if (a != "\"") fail(here, bad);
        command.text = line.text;
      } else {
        if (a == "\"" || !is_name(a)) fail(here, bad);
        // Names and numbers go to separate lists, each in argument order. For pair that is names
        // 0, 1, 2 for image, mask and backdrop, with X and Y as args 0 and 1. A drawing mode is
        // collected as a name too.
        names.push_back(a);
      }
    }
  }
  if (line.has_text && op != "text") fail(here, bad);

  if (op == "piece") {
    Piece piece{
        here,           picture.name, names[0], command.args[0], command.args[1], command.args[2],
        command.args[3]};
    if (piece.x < 0 || piece.y < 0 || piece.x >= kWidth || piece.y >= kHeight) {
      fail(here, "piece " + piece.name + " must start on the picture");
    }
    // Pieces are measured in byte columns of 4 pixels. At x = 300 the first column is 75, so 5
    // bytes fit and 6 do not.
    if (piece.width_bytes < 1 || piece.height < 1 || piece.x / 4 + piece.width_bytes > 80) {
      fail(here, "piece " + piece.name + " must be at least 1x1 and end by byte column 80");
    }
    // Names must differ only within one picture. Different pictures may share a name, and
    // find_piece sorts that out.
    for (const Piece& other : picture.pieces) {
      if (other.name == piece.name) fail(here, "a second piece named " + piece.name);
    }
    picture.pieces.push_back(piece);
    return;
  }
  if (op == "stage") {
    // The first name is the stage's own, the second its backdrop, which check_placements looks up
    // later.
    picture.stages.push_back(Stage{here, names[0], names[1]});
    return;
  }
  if (op == "pair" || op == "show" || op == "backdrop") {
    Placement placement;
    placement.origin = here;
    placement.kind = op;
    placement.piece = names[0];
    if (op == "pair") {
      placement.mask = names[1];
      placement.backdrop = names[2];
    } else {
      placement.backdrop = names[1];
    }
    placement.x = command.args[0];
    placement.y = command.args[1];
    if (op == "show") {
      // A third name exists only if the optional mode was given.
      placement.mode = names.size() > 2 ? names[2] : "plain";
      if (placement.mode != "plain" && placement.mode != "xor" && placement.mode != "double") {
        fail(here, "a show mode is plain, xor or double");
      }
    }
    picture.placements.push_back(placement);
    return;
  }
  // Among the commands that get this far only the sprite family has a name.
  if (!names.empty()) command.name = names[0];
  // Zero is allowed and draws nothing, as the loops in draw_picture are then empty.
  if ((op == "fill" || op == "rect" || op == "dither") &&
      (command.args[2] < 0 || command.args[3] < 0)) {
    fail(here, "width and height cannot be negative");
  }
  if ((op == "disc" || op == "ring") && (command.args[2] < 0 || command.args[3] < 0)) {
    fail(here, "radii cannot be negative");
  }
  // Kept in script order, which is the painting order.
  picture.commands.push_back(command);
}

void read_picture(const std::string& file, Picture& picture) {
  picture.file = file;
  // The file name is the picture's name, so pictures/title.draw becomes title. It must be set
  // before parsing, because each piece copies it.
  picture.name = fs::path(file).stem().string();
  if (!is_name(picture.name)) fail({file, 0}, "picture names are letters, digits and _");
  const std::vector<std::string> lines = read_lines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    parse_command(picture, lines[i], Origin{file, static_cast<int>(i + 1)});
  }
}

// ---------------------------------------------------------------------------
// Drawing

void plot(Canvas& canvas, int x, int y, int colour) {
  // Points off the canvas are dropped silently, which lets shapes, sprites and text run over the
  // edges.
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  canvas[y * kWidth + x] = static_cast<uint8_t>(colour);
}

// Integer Bresenham line with both ends drawn. From (0,0) to (3,1) it plots (0,0), (1,0), (2,1)
// and (3,1).
void draw_line(Canvas& canvas, int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    plot(canvas, x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Taken once, before either step changes error: both tests must see the same value for a
    // diagonal step to come out right.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Pixel centres inside the ellipse whose half axes are rx + 1/2 and
// ry + 1/2, so that radius 0 is a one-pixel line. Integer arithmetic keeps
// every build the same.
bool inside_ellipse(int dx, int dy, int rx, int ry) {
  // Everything is doubled to get rid of the halves. With rx = ry = 1, a and b are 3, and the
  // corner (1,1) gives 36 + 36 = 72 against 81, so it is inside and the disc is a full 3x3 block.
  // The fourth powers need 64 bits at large radii.
  const int64_t a = 2 * rx + 1, b = 2 * ry + 1;
  const int64_t u = 2 * static_cast<int64_t>(dx), v = 2 * static_cast<int64_t>(dy);
  return u * u * b * b + v * v * a * a <= a * a * b * b;
}

void draw_ellipse(Canvas& canvas, int cx, int cy, int rx, int ry, int colour, bool filled) {
  // The offsets are cut to the canvas before looping, so a large or distant ellipse costs no more
  // than the visible part.
  for (int dy = std::max(-ry, -cy); dy <= std::min(ry, kHeight - 1 - cy); ++dy) {
    for (int dx = std::max(-rx, -cx); dx <= std::min(rx, kWidth - 1 - cx); ++dx) {
      if (!inside_ellipse(dx, dy, rx, ry)) continue;
      // A pixel is on the edge if one of its four neighbours lies outside the ellipse. The
      // neighbours are tested against the shape, not the canvas, so a ring cut off by the screen
      // gets no false line along the border.
      const bool edge = !inside_ellipse(dx - 1, dy, rx, ry) ||
                        !inside_ellipse(dx + 1, dy, rx, ry) ||
                        !inside_ellipse(dx, dy - 1, rx, ry) || !inside_ellipse(dx, dy + 1, rx, ry);
      if (filled || edge) plot(canvas, cx + dx, cy + dy, colour);
    }
  }
}

// Even-odd fill of the pixel centres, then the edges, so that the corners
// and thin parts are always drawn.
void draw_polygon(Canvas& canvas, const std::vector<int>& args) {
  const int colour = args[0];
  const int n = static_cast<int>(args.size() - 1) / 2;
  // Points follow the colour in pairs. The index wraps, so point n is point 0 again and the last
  // edge closes the shape.
  auto px = [&](int i) { return args[1 + 2 * (i % n)]; };
  auto py = [&](int i) { return args[2 + 2 * (i % n)]; };
  int top = py(0), bottom = py(0);
  for (int i = 1; i < n; ++i) {
    top = std::min(top, py(i));
    bottom = std::max(bottom, py(i));
  }
  for (int y = std::max(top, 0); y <= std::min(bottom, kHeight - 1); ++y) {
    // Crossings at row centre y + 1/2, in units of 1/2 pixel times the edge
    // height, compared exactly by cross-multiplying.
    std::vector<std::pair<int64_t, int64_t>> crossings;  // x = num / den
    for (int i = 0; i < n; ++i) {
      const int x1 = px(i), y1 = py(i), x2 = px(i + 1), y2 = py(i + 1);
      // A horizontal edge never crosses a row centre, and skipping it avoids a zero divisor; the
      // outline pass draws it.
      if (y1 == y2) continue;
      const int lo = std::min(y1, y2), hi = std::max(y1, y2);
      // 2y + 1 is odd and the doubled ends are even, so a corner never lies on a row centre. Each
      // row therefore has an even number of crossings, which the pairing below depends on.
      if (2 * y + 1 <= 2 * lo || 2 * y + 1 >= 2 * hi) continue;
      const int64_t den = 2 * static_cast<int64_t>(y2 - y1);
      // num / den is the crossing's x in pixels. For the edge (0,0) to (4,8) at y = 3, den is 16
      // and num is 7 * 4 = 28, so x is 1.75.
      const int64_t num = 2 * static_cast<int64_t>(x1) * (y2 - y1) +
                          static_cast<int64_t>(2 * y + 1 - 2 * y1) * (x2 - x1);
      // Denominators must be positive, or cross-multiplying would turn the comparisons around.
      if (den < 0) {
        crossings.push_back({-num, -den});
      } else {
        crossings.push_back({num, den});
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& a, const auto& b) { return a.first * b.second < b.first * a.second; });
    // Sorted crossings are taken two by two: between the first and second is inside, between the
    // second and third outside.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      for (int x = 0; x < kWidth; ++x) {
        // Centre x + 1/2 between the two crossings.
        const int64_t c2 = 2 * x + 1;
        const auto& a = crossings[k];
        const auto& b = crossings[k + 1];
        // The left bound is inclusive and the right one exclusive, so a centre exactly on a
        // crossing shared by two spans belongs to one of them. After a crossing at 1.75, x = 1
        // fails with 48 against 56 and x = 2 passes with 80.
        if (c2 * a.second >= 2 * a.first && c2 * b.second < 2 * b.first) plot(canvas, x, y, colour);
      }
    }
  }
  for (int i = 0; i < n; ++i) draw_line(canvas, px(i), py(i), px(i + 1), py(i + 1), colour);
}

enum class SpriteMode { kImage, kMask };

void draw_sprite(Canvas& canvas, const Sprite& sprite, int x, int y, bool mirrored,
                 SpriteMode mode) {
  for (int r = 0; r < sprite.height; ++r) {
    for (int c = 0; c < sprite.width; ++c) {
      // Reads the row from its far end when mirrored: in a sprite 5 wide, column 0 shows source
      // column 4. The position stays the left edge.
      const int source = mirrored ? sprite.width - 1 - c : c;
      const int colour = sprite.pixels[r * sprite.width + source];
      if (mode == SpriteMode::kMask) {
        // A mask paints the sprite's whole rectangle, 3 where it is transparent and 0 where it is
        // solid, black pixels included. An image leaves what is under its transparent pixels
        // alone.
        plot(canvas, x + c, y + r, colour < 0 ? 3 : 0);
      } else if (colour >= 0) {
        plot(canvas, x + c, y + r, colour);
      }
    }
  }
}

void draw_text(Canvas& canvas, const Font& font, const Command& command) {
  int x = command.args[0];
  const int y = command.args[1];
  // Goes byte by byte, as unsigned so that bytes from 128 up reach the range test instead of
  // becoming negative indexes.
  for (unsigned char code : command.text) {
    // A space needs no glyph and only moves on by 8 pixels.
    if (code != ' ') {
      if (code >= 128 || !font.glyphs[code].present) {
        fail(command.origin, "no glyph for character code " + std::to_string(code) +
                                 " in the font" + (font.file.empty() ? " (no font source)" : ""));
      }
      const Glyph& glyph = font.glyphs[code];
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          // Ink and shade both take the command's colour here, unlike in the font picture.
          if (glyph.rows[r][c] != '.') plot(canvas, x + c, y + r, command.args[2]);
        }
      }
    }
    x += 8;
  }
}

// Starts from colour 0 and paints the commands in order, later ones over earlier ones. Sprites and
// font must be loaded by then.
void draw_picture(const Sources& sources, Picture& picture) {
  Canvas& canvas = picture.canvas;
  canvas.fill(0);
  for (const Command& command : picture.commands) {
    const std::vector<int>& a = command.args;
    const std::string& op = command.op;
    if (op == "clear") {
      canvas.fill(static_cast<uint8_t>(a[0]));
    } else if (op == "fill" || op == "rect" || op == "dither") {
      // The loop is cut to the canvas, but border uses the uncut corners, so a rect hanging over
      // the left side shows no false edge at x = 0.
      for (int y = std::max(a[1], 0); y < std::min(a[1] + a[3], kHeight); ++y) {
        for (int x = std::max(a[0], 0); x < std::min(a[0] + a[2], kWidth); ++x) {
          const bool border =
              x == a[0] || y == a[1] || x == a[0] + a[2] - 1 || y == a[1] + a[3] - 1;
          if (op == "fill") plot(canvas, x, y, a[4]);
          if (op == "rect" && border) plot(canvas, x, y, a[4]);
          // The pattern follows canvas coordinates, not the rectangle's corner, so neighbouring
          // dithered areas join without a seam. Even sums take the first colour.
          if (op == "dither") plot(canvas, x, y, (x + y) % 2 == 0 ? a[4] : a[5]);
        }
      }
    } else if (op == "line") {
      draw_line(canvas, a[0], a[1], a[2], a[3], a[4]);
    } else if (op == "disc" || op == "ring") {
      draw_ellipse(canvas, a[0], a[1], a[2], a[3], a[4], op == "disc");
    } else if (op == "poly") {
      draw_polygon(canvas, a);
    } else if (op == "text") {
      draw_text(canvas, sources.font, command);
    } else {
      // The four sprite commands are what remains. A new drawing command needs its own branch
      // above, or it would be looked up as a sprite.
      const Sprite* sprite = find_sprite(sources, command.name);
      if (sprite == nullptr) fail(command.origin, "no sprite named " + command.name);
      const bool mirrored = op == "mirror" || op == "mirror_mask";
      const bool mask = op == "mask" || op == "mirror_mask";
      draw_sprite(canvas, *sprite, a[0], a[1], mirrored,
                  mask ? SpriteMode::kMask : SpriteMode::kImage);
    }
  }
}

// "black" is always accepted as a backdrop, without a picture of that name.
bool is_backdrop_picture(const Sources& sources, const std::string& name) {
  return name == "black" || find_picture(sources, name) != nullptr;
}

// Looks up the names that parse_command could only store, so it must run once all pictures are in
// sources.
void check_placements(const Sources& sources, const Picture& picture) {
  for (const Stage& stage : picture.stages) {
    if (!is_backdrop_picture(sources, stage.backdrop)) {
      fail(stage.origin, "no picture named " + stage.backdrop);
    }
  }
  for (const Placement& p : picture.placements) {
    std::string why;
    const Piece* piece = find_piece(sources, picture.name, p.piece, &why);
    if (piece == nullptr) fail(p.origin, why);
    if (p.kind == "pair") {
      const Piece* mask = find_piece(sources, picture.name, p.mask, &why);
      if (mask == nullptr) fail(p.origin, why);
      // A mask may be larger than its image, but must cover it in both directions.
      if (mask->width_bytes < piece->width_bytes || mask->height < piece->height) {
        fail(p.origin, "mask " + p.mask + " is smaller than its image " + p.piece);
      }
    }
    bool known = is_backdrop_picture(sources, p.backdrop);
    // Stages count only within their own picture.
    for (const Stage& stage : picture.stages) known = known || stage.name == p.backdrop;
    if (!known) fail(p.origin, "no picture or stage named " + p.backdrop);
    // This kind is stricter than the others: it needs a real picture, so neither "black" nor a
    // stage will do.
    if (p.kind == "backdrop") {
      if (p.backdrop == "black" || find_picture(sources, p.backdrop) == nullptr) {
        fail(p.origin, "a backdrop names a picture");
      }
      // Rows below the screen are never drawn, so they need not fit.
      if (p.x < 0 || p.y < 0 || p.x / 4 + piece->width_bytes > 80 || p.y >= kHeight) {
        fail(p.origin, "piece " + p.piece + " does not fit on " + p.backdrop + " there");
      }
    }
  }
}

}  // namespace

// The result points into sources.sprites and holds only as long as that vector does not grow. Null
// means no such sprite.
const Sprite* find_sprite(const Sources& sources, const std::string& name) {
  for (const Sprite& sprite : sources.sprites) {
    if (sprite.name == name) return &sprite;
  }
  return nullptr;
}

const Picture* find_picture(const Sources& sources, const std::string& name) {
  for (const Picture& picture : sources.pictures) {
    if (picture.name == name) return &picture;
  }
  return nullptr;
}

// The named picture's own pieces win. Otherwise the name must be unique over all pictures: one
// match is returned, while none or several give null and a reason in why, which may itself be
// null.
const Piece* find_piece(const Sources& sources, const std::string& picture, const std::string& name,
                        std::string* why) {
  if (const Picture* own = find_picture(sources, picture)) {
    for (const Piece& piece : own->pieces) {
      if (piece.name == name) return &piece;
    }
  }
  const Piece* found = nullptr;
  int count = 0;
  for (const Picture& other : sources.pictures) {
    for (const Piece& piece : other.pieces) {
      if (piece.name == name) {
        found = &piece;
        ++count;
      }
    }
  }
  if (count == 1) return found;
  if (why != nullptr) {
    *why = count == 0 ? "no piece named " + name
                      : "piece name " + name + " is used by several pictures";
  }
  return nullptr;
}

std::vector<std::string> read_data_file_list(const std::string& assets_dir) {
  const std::string file = assets_dir + "/" + kDataFileList;
  const std::vector<std::string> lines = read_lines(file);
  std::vector<std::string> names;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    const Origin here{file, static_cast<int>(i + 1)};
    // Comments start with '#' in this list, not with ';' as in the artwork sources.
    if (name.empty() || name[0] == '#') continue;
    // Entries are bare file names: a path separator or a blank inside or before the name is
    // refused.
    if (name.find_first_of("/\\ \t") != std::string::npos) {
      fail(here, "\"" + name + "\" is not a file name of the game folder");
    }
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      fail(here, name + " is listed twice");
    }
    names.push_back(name);
  }
  return names;
}

// Reads everything first, then draws, then checks. Drawing needs all sprites and the font, and the
// checks need all pictures, so a picture may name a backdrop whose file is read after its own.
Sources load_sources(const std::string& assets_dir) {
  Sources sources;
  sources.dir = assets_dir;
  for (const std::string& file : files_ending(assets_dir + "/sprites", ".txt")) {
    read_sprites(file, sources.sprites);
  }
  // Holds pointers into sources.sprites, which works because no sprite is added after this point.
  std::map<std::string, const Sprite*> seen;
  for (const Sprite& sprite : sources.sprites) {
    auto [at, fresh] = seen.emplace(sprite.name, &sprite);
    if (!fresh) {
      fail(sprite.origin, "sprite " + sprite.name + " is already defined at " +
                              at->second->origin.file + ":" +
                              std::to_string(at->second->origin.line));
    }
  }
  const std::string font_file = assets_dir + "/font/chrset.txt";
  // The font is optional. Without it all glyphs are absent, the font picture stays blank, and only
  // a text with something other than spaces fails.
  if (fs::exists(font_file)) read_font(font_file, sources.font);

  for (const std::string& file : files_ending(assets_dir + "/pictures", ".draw")) {
    Picture picture;
    read_picture(file, picture);
    if (picture.name == "chrset") fail({file, 0}, "chrset is made from the font source");
    sources.pictures.push_back(std::move(picture));
  }
  // The font sheet joins the list as an ordinary picture with one piece covering its 80 byte
  // columns, so other scripts can find it by name. That is why a script called chrset was refused
  // above.
  Picture font;
  font.name = "chrset";
  font.file = sources.font.file.empty() ? font_file : sources.font.file;
  font.pieces.push_back(Piece{{font.file, 0}, "chrset", "font", 0, 0, 80, kFontRows});
  draw_font_picture(sources.font, font.canvas);
  sources.pictures.push_back(std::move(font));

  for (Picture& picture : sources.pictures) {
    // The font picture is already drawn and has no commands; draw_picture would clear it.
    if (picture.name != "chrset") draw_picture(sources, picture);
  }
  for (const Picture& picture : sources.pictures) check_placements(sources, picture);
  return sources;
}

}  // namespace assets
