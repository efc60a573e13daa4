// The screen as pixels: what the window shows and the screenshots save.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/machine/machine.h"

namespace pc {
namespace {

struct ColourSet {
  const char* name;
  // 0xRRGGBB of each adapter colour; set 0 takes the adapter's own.
  uint32_t colours[16];
};

// The contrast set keeps the four colours of either palette apart for
// players who confuse red and green: each differs from the others in
// lightness and in blue against yellow, which such eyes still tell apart,
// and each stands out from the black background at 3:1 or more to every eye
// (red, the capitals' marks, lighter than a dark red, which eyes without red
// cones see as nearly black).
const ColourSet kColourSets[] = {
    {"cga", {}},
    {"contrast",
     {0x000000, 0x0000AA, 0x80B0FF, 0x0058C8, 0xA06060, 0xFF9A30, 0xFFF8A0, 0xFFFFFF, 0x555555,
      0x5555FF, 0x8CC8FF, 0x4C8CFF, 0xFF7A40, 0xFFC080, 0xFFFFA0, 0xFFFFFF}},
};
constexpr int kColourSetCount = static_cast<int>(sizeof kColourSets / sizeof kColourSets[0]);

}  // namespace

std::vector<std::string> colour_set_names() {
  std::vector<std::string> names;
  for (const ColourSet& set : kColourSets) names.emplace_back(set.name);
  return names;
}

int find_colour_set(const std::string& name) {
  std::string wanted;
  for (char c : name) wanted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < kColourSetCount; ++i) {
    if (wanted == kColourSets[i].name) return i;
  }
  return -1;
}

uint32_t colour_in_set(int set, int index) {
  if (set <= 0 || set >= kColourSetCount) return cga_colour(index);
  return kColourSets[set].colours[index & 15];
}

namespace {

// Colours 1 to 3 of the two palettes, as adapter colour numbers.
int palette_colour_index(const Adapter& adapter, int pixel_value) {
  static const int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
  const int value = pixel_value & 3;
  if (value == 0) return adapter.background & 15;
  return kPalettes[adapter.palette & 1][value - 1];
}

void render_graphics(const Adapter& adapter, int set, Frame& frame) {
  uint32_t colours[4];
  for (int v = 0; v < 4; ++v) colours[v] = colour_in_set(set, palette_colour_index(adapter, v));
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t* out = &frame.pixels[y * kScreenWidth];
    for (int x = 0; x < kScreenWidth; ++x) out[x] = colours[image_pixel(adapter.graphics, x, y)];
  }
}

void render_text(const Adapter& adapter, int set, Frame& frame) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const uint16_t cell = adapter.text[row][column];
      const uint8_t* glyph = character_glyph(static_cast<uint8_t>(cell & 0xFF));
      const uint32_t foreground = colour_in_set(set, (cell >> 8) & 15);
      const uint32_t background = colour_in_set(set, (cell >> 12) & 7);  // bit 7 blinks
      for (int y = 0; y < 8; ++y) {
        uint32_t* out = &frame.pixels[(row * 8 + y) * 640 + column * 8];
        for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace

uint32_t adapter_pixel_colour(const Adapter& adapter, int pixel_value) {
  return cga_colour(palette_colour_index(adapter, pixel_value));
}

Frame render_frame(const Adapter& adapter, int colour_set) {
  Frame frame;
  frame.width = adapter.mode == 4 ? 320 : 640;
  frame.height = 200;
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
  if (adapter.mode == 4) {
    render_graphics(adapter, colour_set, frame);
  } else {
    render_text(adapter, colour_set, frame);
  }
  return frame;
}

Place picture_place(int width, int height, bool fill) {
  Place place;
  if (width <= 0 || height <= 0) return place;
  const int units = std::min(width / kWindowUnitWidth, height / kWindowUnitHeight);
  if (!fill && units >= 1) {
    place.width = units * kWindowUnitWidth;
    place.height = units * kWindowUnitHeight;
  } else if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
    place.height = height;
    place.width = std::max(1, height * 4 / 3);
  } else {
    place.width = width;
    place.height = std::max(1, width * 3 / 4);
  }
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

namespace {

// A notice's lines fit the narrower screen's 40 cells with a cell to spare
// each side; more lines than these are cut.
constexpr std::size_t kNoticeColumns = 38;
constexpr std::size_t kNoticeLines = 6;
constexpr int kNoticeCell = 8;
constexpr int kNoticeLineHeight = kNoticeCell + 2;
constexpr int kNoticePadding = 4;
constexpr int kNoticeMargin = 6;  // from the screen's bottom edge
constexpr uint32_t kNoticeInk = 0xFFFFFF;
constexpr uint32_t kNoticePaper = 0x0000AA;

// ASCII as the PC's character set shows it; each other UTF-8 character one "?".
std::string notice_characters(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xC0) continue;  // inside a UTF-8 character
    shown += byte >= 0x20 && byte < 0x7F ? c : '?';
  }
  return shown;
}

// Lines of at most kNoticeColumns, broken after blanks and slashes where
// they can be, else where they must.
std::vector<std::string> notice_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  auto end_line = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(" /", at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string piece = text.substr(at, end - at);
    at = end;
    const std::size_t visible = piece.back() == ' ' ? piece.size() - 1 : piece.size();
    if (line.size() + visible > kNoticeColumns) end_line();
    while (piece.size() > kNoticeColumns) {
      lines.push_back(piece.substr(0, kNoticeColumns));
      piece.erase(0, kNoticeColumns);
    }
    if (!line.empty() || piece != " ") line += piece;
  }
  end_line();
  if (lines.size() > kNoticeLines) lines.resize(kNoticeLines);
  return lines;
}

}  // namespace

void draw_notice(Frame& frame, const std::string& text) {
  const std::vector<std::string> lines = notice_lines(notice_characters(text));
  if (lines.empty() || frame.width < kScreenWidth || frame.height < kScreenHeight) return;
  // Text mode's frame has half-width pixels: a notice looks the same in both modes.
  const int wide = frame.width / kScreenWidth;
  std::size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  const int width = static_cast<int>(columns) * kNoticeCell + 2 * kNoticePadding;
  const int height = static_cast<int>(lines.size()) * kNoticeLineHeight + 2 * kNoticePadding - 2;
  const int left = (kScreenWidth - width) / 2;
  const int top = kScreenHeight - kNoticeMargin - height;
  auto put = [&](int x, int y, uint32_t colour) {
    for (int i = 0; i < wide; ++i)
      frame.pixels[static_cast<std::size_t>(y) * frame.width + x * wide + i] = colour;
  };
  for (int y = top - 1; y <= top + height; ++y) {
    for (int x = left - 1; x <= left + width; ++x) {
      const bool edge = y == top - 1 || y == top + height || x == left - 1 || x == left + width;
      put(x, y, edge ? kNoticeInk : kNoticePaper);
    }
  }
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const int y0 = top + kNoticePadding + static_cast<int>(row) * kNoticeLineHeight;
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      const uint8_t* glyph = character_glyph(static_cast<uint8_t>(lines[row][column]));
      const int x0 = left + kNoticePadding + static_cast<int>(column) * kNoticeCell;
      for (int y = 0; y < kNoticeCell; ++y)
        for (int x = 0; x < kNoticeCell; ++x)
          if (glyph[y] & (0x80 >> x)) put(x0 + x, y0 + y, kNoticeInk);
    }
  }
}

bool same_screen(const Adapter& a, const Adapter& b) {
  return a.mode == b.mode && a.palette == b.palette && a.background == b.background &&
         a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column &&
         std::memcmp(a.graphics, b.graphics, sizeof a.graphics) == 0 &&
         std::memcmp(a.text, b.text, sizeof a.text) == 0;
}

}  // namespace pc
