// The built picture files of the game folder: well-formed code streams,
// pieces where the scenes cut them, masks that fit their images, and a
// build that gives the same bytes every time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "landmarks/landmarks.h"
#include "picture/picture.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameDir = ZUN_GAME_DIR;
const std::string kManifest = kGameDir + "/../assets/manifest.txt";
const std::string kCompiler = kGameDir + "/../zun_assetc";

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// A decoded picture as colour values, 320 x 200.
struct Pixels {
  std::vector<uint8_t> colour = std::vector<uint8_t>(320 * 200, 0);
  int at(int x, int y) const { return colour[y * 320 + x]; }
};

Pixels decode(const std::string& name) {
  const std::vector<uint8_t> stream = read_bytes(kGameDir + "/" + name + ".cpr");
  std::vector<uint8_t> buffer(picture::kPictureBufferBytes, 0);
  if (picture::picture_row_table[1] == 0) picture::init_screen_tables();
  picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(stream.size()), buffer.data());
  Pixels pixels;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t byte = buffer[picture::picture_row_table[y] + x / 4];
      pixels.colour[y * 320 + x] = (byte >> (6 - 2 * (x % 4))) & 3;
    }
  }
  return pixels;
}

struct Piece {
  std::string picture;
  int x = 0, y = 0, width = 0, height = 0;  // x in pixels, width in bytes
  int left() const { return (x / 4) * 4; }
  int rows_on_screen() const { return std::min(height, 200 - y); }
};

struct Placement {
  std::string kind, piece, mask, backdrop;
  int x = 0, y = 0;
};

struct Manifest {
  std::vector<std::string> files;  // every data file of the game folder
  std::vector<std::string> pictures;
  std::map<std::string, Piece> pieces;  // by "picture/name"
  std::vector<Placement> placements;
};

const Manifest& manifest() {
  static const Manifest loaded = [] {
    Manifest m;
    std::ifstream in(kManifest);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "file") {
        std::string name;
        words >> name;
        m.files.push_back(name);
      } else if (kind == "picture") {
        std::string name;
        words >> name;
        m.pictures.push_back(name);
      } else if (kind == "piece") {
        std::string name;
        Piece p;
        words >> p.picture >> name >> p.x >> p.y >> p.width >> p.height;
        m.pieces[p.picture + "/" + name] = p;
      } else {
        Placement p;
        p.kind = kind;
        std::string picture, name;
        words >> picture >> name;
        p.piece = picture + "/" + name;
        if (kind == "pair") {
          words >> picture >> name;
          p.mask = picture + "/" + name;
        }
        words >> p.backdrop >> p.x >> p.y;
        m.placements.push_back(p);
      }
    }
    return m;
  }();
  return loaded;
}

const Pixels& picture(const std::string& name) {
  static std::map<std::string, Pixels> cache;
  auto found = cache.find(name);
  if (found == cache.end()) found = cache.emplace(name, decode(name)).first;
  return found->second;
}

int piece_pixel(const Piece& p, int x, int y) {
  return picture(p.picture).at(p.left() + x, p.y + y);
}

// Walks a code stream the way the writer makes them. Returns "" when every
// code is one of the writer's forms and the picture is exactly covered: a
// literal is followed by a repeat, except the final one, which is never
// short; repeats cover at least 5 bytes.
std::string check_writer_forms(const std::vector<uint8_t>& s) {
  size_t at = 0;
  long produced = 0;
  long literal = 0;  // length of the literal just read, 0 after a repeat
  bool short_literal = false;
  while (true) {
    const std::string where = " at byte " + std::to_string(at);
    if (at >= s.size()) return "runs out without an end code";
    const uint8_t first = s[at];
    const long k = first & 0x0F;
    long header = 0, count = 0;
    if (first == 0x00) {
      if (produced != 16000) return "ends after " + std::to_string(produced) + " bytes";
      if (at + 1 != s.size()) return "bytes after the end code";
      if (short_literal) return "a short final literal";
      return "";
    } else if (first >= 0xC1 && first <= 0xDF) {
      header = 1, count = first & 0x1F;
    } else if (first == 0x40 && at + 1 < s.size()) {
      header = 2, count = s[at + 1];
    } else if (first == 0x60 && at + 2 < s.size()) {
      header = 3, count = s[at + 1] | (s[at + 2] << 8);
      if (count < 256) return "word literal of " + std::to_string(count) + where;
    } else if ((first & 0xF0) == 0x80 && k != 0 && at + 1 < s.size()) {
      const long r = s[at + 1];
      if (r < 2 || r * k < 5) return "byte repeat too short" + where;
      at += 2 + k, produced += r * k;
    } else if ((first & 0xF0) == 0xA0 && k != 0 && at + 2 < s.size()) {
      const long r = s[at + 1] | (s[at + 2] << 8);
      if (r < 256) return "word repeat of " + std::to_string(r) + where;
      at += 3 + k, produced += r * k;
    } else {
      return "code " + std::to_string(first) + " is not one the writer makes" + where;
    }
    if (header == 0) {
      literal = 0, short_literal = false;
    } else {
      if (literal > 0) return "two literals in a row" + where;
      if (count == 0) return "empty literal" + where;
      at += header + count, produced += count;
      literal = count, short_literal = header == 1;
      // A byte literal under 32 bytes is only ever the final one.
      if (header == 2 && count < 32 && !(at < s.size() && s[at] == 0x00)) {
        return "byte literal of " + std::to_string(count) + where;
      }
    }
    if (produced > 16000) return "runs past the picture" + where;
  }
}

// ---------------------------------------------------------------------------

TEST(GamePictures, FormCheckRejectsWhatTheWriterNeverWrites) {
  const std::vector<uint8_t> zeros = {0xA1, 0x80, 0x3E, 0x00, 0x00};
  struct Case {
    std::vector<uint8_t> stream;
    bool writer_form;
  };
  const Case cases[] = {
      {zeros, true},
      {{0xA1, 0x7F, 0x3E, 0x00, 0x40, 0x01, 0x05, 0x00}, true},   // final literal, byte form
      {{0xA1, 0x7E, 0x3E, 0x00, 0xC2, 0x05, 0x05, 0x00}, false},  // short final literal
      {{0xC1, 0x05, 0xA1, 0x7F, 0x3E, 0x00, 0x00}, true},
      {{0xA1, 0x7E, 0x3E, 0x00, 0x40, 0x02, 0x05, 0x05, 0x01, 0x00}, false},  // trailing
      {{0xA1, 0x80, 0x3E, 0x00}, false},                                      // no end code
      {{0xA1, 0x7F, 0x3E, 0x00, 0xC1, 0x05, 0x00, 0x00}, false},              // two ends
      {{0xB1, 0x80, 0x3E, 0x00, 0x00}, false},                                // bit 4 set
      {{0x41, 0x00, 0xA1, 0x80, 0x3E, 0x00, 0x00}, false},                    // literal count 0
      {{0x82, 0x01, 0x00, 0x00, 0xA1, 0x7E, 0x3E, 0x00, 0x00}, false},        // repeat of 1
      {{0xA1, 0x81, 0x3E, 0x00, 0x00}, false},                                // past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_writer_forms(c.stream).empty(), c.writer_form) << check_writer_forms(c.stream);
  }
}

TEST(GamePictures, EveryPictureTheGameReadsIsBuilt) {
  for (const char* name : {"zun_shp1", "zun_shp2", "zun_shp3", "zun_shp4", "zun_hse", "zun_door",
                           "zun_dor2", "zun_ins", "zun_cert", "zun_cpt", "chrset"}) {
    EXPECT_TRUE(fs::exists(kGameDir + "/" + name + ".cpr")) << name;
  }
}

TEST(GamePictures, DecodeWholeInTheWritersCodeForms) {
  ASSERT_FALSE(manifest().pictures.empty()) << kManifest;
  for (const std::string& name : manifest().pictures) {
    const std::vector<uint8_t> stream = read_bytes(kGameDir + "/" + name + ".cpr");
    ASSERT_FALSE(stream.empty()) << name;
    EXPECT_EQ(check_writer_forms(stream), "") << name;
    std::vector<uint8_t> buffer(picture::kPictureBufferBytes, 0);
    picture::init_screen_tables();
    EXPECT_EQ(
        picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(stream.size()), buffer.data()),
        16000)
        << name;
  }
}

TEST(GamePictures, EveryPieceHoldsArtwork) {
  for (const auto& [name, p] : manifest().pieces) {
    std::set<int> colours;
    for (int y = 0; y < p.rows_on_screen(); ++y) {
      for (int x = 0; x < 4 * p.width; ++x) colours.insert(piece_pixel(p, x, y));
    }
    EXPECT_GE(colours.size(), 2u) << name << " is all one colour";
  }
}

TEST(GamePictures, ImagesDrawOnlyWhereTheirMasksOpen) {
  for (const Placement& pair : manifest().placements) {
    if (pair.kind != "pair") continue;
    const Piece& image = manifest().pieces.at(pair.piece);
    const Piece& mask = manifest().pieces.at(pair.mask);
    int open = 0, shut = 0, bad = 0;
    for (int y = 0; y < image.rows_on_screen(); ++y) {
      for (int x = 0; x < 4 * image.width; ++x) {
        const int m = piece_pixel(mask, x, y);
        if (m == 0) ++open;
        if (m == 3) ++shut;
        if ((m != 0 && m != 3) || (m == 3 && piece_pixel(image, x, y) != 0)) ++bad;
      }
    }
    EXPECT_EQ(bad, 0) << pair.piece << " through " << pair.mask;
    EXPECT_GT(open, 0) << pair.mask << " shows nothing";
    EXPECT_GT(shut, 0) << pair.mask << " hides nothing";
  }
}

TEST(GamePictures, BackgroundPiecesEqualTheirBackdrops) {
  for (const Placement& b : manifest().placements) {
    if (b.kind != "backdrop") continue;
    const Piece& p = manifest().pieces.at(b.piece);
    int differ = 0;
    for (int y = 0; y < p.rows_on_screen() && b.y + y < 200; ++y) {
      for (int x = 0; x < 4 * p.width; ++x) {
        differ += piece_pixel(p, x, y) != picture(b.backdrop).at((b.x / 4) * 4 + x, b.y + y);
      }
    }
    EXPECT_EQ(differ, 0) << b.piece << " on " << b.backdrop;
  }
}

TEST(GamePictures, FontHasEveryPrintableCharacterInEachBand) {
  // Band 0 ink 3 and shade 2, band 1 all 1, band 2 all 3: paper 0 in each.
  const std::array<std::set<int>, 3> allowed = {{{0, 2, 3}, {0, 1}, {0, 3}}};
  const Pixels& font = picture("chrset");
  for (int band = 0; band < 3; ++band) {
    for (int code = 33; code <= 126; ++code) {
      int ink = 0;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const int c = font.at((code % 40) * 8 + x, (code / 40) * 8 + band * 32 + y);
          ink += c != 0;
          EXPECT_EQ(allowed[band].count(c), 1u) << "band " << band << " code " << code;
        }
      }
      EXPECT_GT(ink, 0) << "no glyph for code " << code << " in band " << band;
    }
  }
}

TEST(GamePictures, SameSourcesGiveTheSameBytes) {
  const fs::path scratch = fs::temp_directory_path() / ("zun_assets_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  for (const char* run : {"a", "b"}) {
    const std::string command =
        "'" + kCompiler + "' --out '" + (scratch / run).string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(scratch / "a")) {
    const std::string name = entry.path().filename().string();
    const std::vector<uint8_t> first = read_bytes(entry.path().string());
    EXPECT_EQ(first, read_bytes((scratch / "b" / name).string())) << name;
    EXPECT_EQ(first, read_bytes(kGameDir + "/" + name)) << name << " in the game folder is stale";
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(manifest().files.size()));
  fs::remove_all(scratch);
}

// The title and the name entry erase pieces by drawing them again with
// exclusive or; whatever overlapped them must not leave a trace.
struct Draw {
  const char* piece;
  int x, y;
  char mode;  // 'p' plain, 'x' exclusive or, 'd' double size
};

void draw(Pixels& screen, const Draw& d) {
  const Piece& p = manifest().pieces.at(d.piece);
  const int left = (d.x / 4) * 4;
  for (int r = 0; r < p.rows_on_screen(); ++r) {
    for (int c = 0; c < 4 * p.width; ++c) {
      const int v = piece_pixel(p, c, r);
      if (d.mode == 'd') {
        for (int k = 0; k < 4; ++k) {
          const int x = left + 2 * c + k % 2, y = d.y + 2 * r + k / 2;
          if (x < 320 && y < 200) screen.colour[y * 320 + x] = v;
        }
      } else if (left + c < 320 && d.y + r < 200) {
        uint8_t& t = screen.colour[(d.y + r) * 320 + left + c];
        t = d.mode == 'x' ? t ^ v : v;
      }
    }
  }
}

TEST(GamePictures, TitleAndNameEntryEraseWithoutTraces) {
  const int slots[11] = {52, 68, 92, 108, 124, 140, 156, 172, 188, 204, 220};
  std::vector<Draw> title = {
      {"zun_shp1/title_figure", 0, 24, 'p'},    {"zun_shp1/title_panel_1", 108, 24, 'p'},
      {"zun_shp1/title_emblem", 132, 100, 'd'}, {"zun_shp1/title_panel_1", 108, 24, 'x'},
      {"zun_shp2/title_banner", 88, 20, 'p'},   {"zun_shp1/title_figure", 0, 24, 'x'},
      {"zun_shp1/title_figure_2", 0, 24, 'p'},  {"zun_shp1/title_marker", 52, 32, 'p'}};
  std::vector<Draw> title_end = {{"zun_shp1/title_emblem", 132, 100, 'd'},
                                 {"zun_shp1/title_figure_2", 0, 24, 'p'},
                                 {"zun_shp1/title_marker", 52, 32, 'p'}};
  static std::vector<std::string> letters;
  for (int k = 0; k < 11; ++k) letters.push_back("zun_shp1/title_letter_" + std::to_string(k));
  for (int k = 0; k < 11; ++k) {
    title.push_back({letters[k].c_str(), slots[k], 180, 'p'});
    title_end.push_back({letters[k].c_str(), slots[k], 180, 'p'});
  }
  title.push_back({"zun_shp2/title_banner", 88, 20, 'x'});
  title.push_back({"zun_shp1/title_panel_2", 108, 24, 'p'});
  title_end.push_back({"zun_shp1/title_panel_2", 108, 24, 'p'});

  const std::vector<Draw> names = {
      {"zun_shp1/title_figure_2", 12, 10, 'p'}, {"zun_shp2/name_piece", 24, 154, 'p'},
      {"zun_shp1/title_figure_2", 12, 10, 'x'}, {"zun_shp1/title_figure", 0, 0, 'p'},
      {"zun_shp2/name_panel_1", 104, 0, 'p'},   {"zun_shp2/name_panel_2", 104, 0, 'p'},
      {"zun_shp1/title_figure", 0, 0, 'x'},     {"zun_shp2/name_figure", 12, 10, 'p'},
      {"zun_shp2/name_panel_3", 104, 0, 'p'}};
  const std::vector<Draw> names_end = {{"zun_shp2/name_piece", 24, 154, 'p'},
                                       {"zun_shp2/name_figure", 12, 10, 'p'},
                                       {"zun_shp2/name_panel_3", 104, 0, 'p'}};
  struct Scene {
    const char* name;
    const std::vector<Draw>& steps;
    const std::vector<Draw>& end;
  };
  for (const Scene& scene : {Scene{"title", title, title_end}, Scene{"names", names, names_end}}) {
    Pixels played, expected;
    for (const Draw& d : scene.steps) draw(played, d);
    for (const Draw& d : scene.end) draw(expected, d);
    int differ = 0;
    for (int i = 0; i < 320 * 200; ++i) differ += played.colour[i] != expected.colour[i];
    EXPECT_EQ(differ, 0) << scene.name;
  }
  // The name prompts are printed on text rows 10 to 17 from column 17; the
  // longest, "Enter Your First Name:", reaches column 38.
  Pixels screen;
  for (const Draw& d : names_end) draw(screen, d);
  for (int y = 72; y < 136; ++y) {
    for (int x = 128; x < 304; ++x) ASSERT_EQ(screen.at(x, y), 0) << x << "," << y;
  }
}

// An image through its mask (AND, then XOR), as the door scenes put them.
void draw_masked(Pixels& screen, const char* image, const char* mask, int x, int y) {
  const Piece& i = manifest().pieces.at(image);
  const Piece& m = manifest().pieces.at(mask);
  const int left = (x / 4) * 4;
  for (int r = 0; r < i.rows_on_screen() && y + r < 200; ++r) {
    for (int c = 0; c < 4 * i.width && left + c < 320; ++c) {
      uint8_t& t = screen.colour[(y + r) * 320 + left + c];
      t = (t & piece_pixel(m, c, r)) ^ piece_pixel(i, c, r);
    }
  }
}

// The greeting's and the goodbye's lines stand in ten letter cells from x 16,
// from y 16 to the last line's bottom at y 65; the text is drawn with
// exclusive or, so every pixel there must be the balloon's black, whatever
// the house, the door or Zun hold behind it. Zun's antennae stay in view.
TEST(GamePictures, DoorBalloonKeepsItsTextCellsClearAndZunsAntennaeInView) {
  Pixels screen = picture("zun_hse");
  draw(screen, {"zun_dor2/door_frame_4", 144, 53, 'p'});
  draw_masked(screen, "zun_shp1/title_figure", "zun_dor2/figure_mask", 72, 34);
  const Pixels zun = screen;
  draw_masked(screen, "zun_door/balloon_image", "zun_door/balloon_mask", 0, 10);
  int inked = 0;
  for (int y = 16; y <= 65; ++y) {
    for (int x = 16; x < 16 + 8 * 10; ++x) inked += screen.at(x, y) != 0;
  }
  EXPECT_EQ(inked, 0) << "text cells with ink";
  const Piece& mask = manifest().pieces.at("zun_dor2/figure_mask");
  constexpr int kAntennaRows = 16;
  int hidden = 0, antenna = 0;
  for (int r = 0; r < kAntennaRows; ++r) {
    for (int c = 0; c < 4 * mask.width; ++c) {
      if (piece_pixel(mask, c, r) != 0) continue;
      ++antenna;
      hidden += screen.at(72 + c, 34 + r) != zun.at(72 + c, 34 + r);
    }
  }
  EXPECT_GT(antenna, 0);
  EXPECT_EQ(hidden, 0) << "antenna pixels under the balloon";
}

// In the garage Zun stands on the green wall: the edge of his antenna balls
// (the rows above his head) is brown all round, so they don't sink into it.
TEST(GamePictures, GarageAntennaBallsAreRimmedInBrown) {
  constexpr int kBallRows = 8;
  for (const char* pose : {"zun_shp3/host_pose1", "zun_shp4/host_pose2"}) {
    const Piece& image = manifest().pieces.at(pose);
    const Piece& mask = manifest().pieces.at(std::string(pose) + "_mask");
    const auto open = [&](int x, int y) {
      return x < 0 || y < 0 || x >= 4 * mask.width || piece_pixel(mask, x, y) != 0;
    };
    int edge = 0, not_brown = 0;
    for (int y = 0; y < kBallRows; ++y) {
      for (int x = 0; x < 4 * image.width; ++x) {
        if (open(x, y)) continue;
        if (!open(x - 1, y) && !open(x + 1, y) && !open(x, y - 1) && !open(x, y + 1)) continue;
        ++edge;
        not_brown += piece_pixel(image, x, y) != 3;
      }
    }
    EXPECT_GT(edge, 0) << pose;
    EXPECT_EQ(not_brown, 0) << pose;
  }
}

// On the name entry's black every green pixel of Zun and Pip touches another
// lit pixel; a lone one reads as a stray.
TEST(GamePictures, NameEntryFiguresHaveNoLoneGreenPixel) {
  Pixels screen;
  draw(screen, {"zun_shp2/name_figure", 12, 10, 'p'});
  draw(screen, {"zun_shp2/name_piece", 24, 154, 'p'});
  constexpr int kGreen = 1;
  for (int y = 1; y < 199; ++y) {
    for (int x = 1; x < 319; ++x) {
      if (screen.at(x, y) != kGreen) continue;
      int lit = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) lit += (dx != 0 || dy != 0) && screen.at(x + dx, y + dy);
      }
      EXPECT_GT(lit, 0) << "lone green pixel at " << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------
// The compiler's other outputs, and its word on damaged sources.

struct Compiled {
  int exit_code = -1;
  std::string err;
};

// Runs the compiler with the arguments (quoted as given) in a shell.
Compiled run_compiler(const std::string& arguments, const fs::path& scratch) {
  const fs::path err = scratch / "compiler.err";
  const std::string command =
      "'" + kCompiler + "' " + arguments + " > /dev/null 2> '" + err.string() + "'";
  const int status = std::system(command.c_str());
  Compiled result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  std::getline(in, result.err, '\0');
  return result;
}

// A copy of the artwork sources to damage.
struct SourceCopy {
  fs::path root = fs::temp_directory_path() / ("zun_sources_" + std::to_string(getpid()));
  fs::path assets = root / "assets";
  SourceCopy() {
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(ZUN_ASSETS_DIR, assets, fs::copy_options::recursive);
  }
  ~SourceCopy() { fs::remove_all(root); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(assets / name, std::ios::binary | std::ios::trunc) << text;
  }
};

TEST(GameData, EveryListedDataFileIsInTheGameFolder) {
  ASSERT_FALSE(manifest().files.empty()) << kManifest;
  bool map = false;
  for (const std::string& name : manifest().files) {
    EXPECT_TRUE(fs::exists(kGameDir + "/" + name)) << name;
    map = map || name == "outline.PIC";
  }
  EXPECT_TRUE(map) << "the states quiz's map is not among the data files";
}

// The build installs and packs the files that data_files.txt names, so the
// compiler writes exactly those and each script's picture, or nothing
// (choices: [data-file-list]).
TEST(GameData, TheDataFileListIsExactlyWhatTheCompilerWrites) {
  {
    const SourceCopy copy;
    const fs::path out = copy.root / "game";
    const Compiled run = run_compiler(
        "--assets '" + copy.assets.string() + "' --out '" + out.string() + "'", copy.root);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::set<std::string> expected;
    std::ifstream list(copy.assets / "data_files.txt");
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line[0] != '#') expected.insert(line);
    }
    for (const auto& entry : fs::directory_iterator(copy.assets / "pictures")) {
      if (entry.path().extension() == ".draw")
        expected.insert(entry.path().stem().string() + ".cpr");
    }
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out)) written.insert(entry.path().filename());
    EXPECT_EQ(written, expected);
  }
  struct Case {
    const char* what;
    std::string list, said;
  };
  const Case cases[] = {
      {"a file left out", "chrset.cpr\noutline.PIC\n", "does not list ZUNDATA.DAT"},
      {"a file no one writes", "chrset.cpr\noutline.PIC\nZUNDATA.DAT\nmore.DAT\n",
       "lists more.DAT, which the compiler does not write"},
      {"a script's picture", "chrset.cpr\noutline.PIC\nZUNDATA.DAT\nzun_hse.cpr\n",
       "lists zun_hse.cpr, which its picture script gives"},
      {"a name twice", "chrset.cpr\noutline.PIC\nZUNDATA.DAT\noutline.PIC\n", "listed twice"},
      {"a path", "chrset.cpr\n../outline.PIC\nZUNDATA.DAT\n", "is not a file name"},
  };
  for (const Case& c : cases) {
    const SourceCopy copy;
    copy.write("data_files.txt", c.list);
    const fs::path out = copy.root / "game";
    const Compiled run = run_compiler(
        "--assets '" + copy.assets.string() + "' --out '" + out.string() + "'", copy.root);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(out)) << c.what << ": written before the list was checked";
  }
}

TEST(GameData, DamagedMapSourcesFailWithOneLine) {
  const SourceCopy copy;
  const std::string states = "map/states.json", capitals = "map/capitals.json";
  std::ifstream in(copy.assets / states);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string no_ohio = whole;
  no_ohio.replace(no_ohio.find("\"OHIO\""), 6, "\"OHIOO\"");
  std::ifstream capitals_in(copy.assets / capitals);
  std::string far_north((std::istreambuf_iterator<char>(capitals_in)),
                        std::istreambuf_iterator<char>());
  far_north.replace(far_north.find("[-86.30, 32.38]"), 15, "[-86.30, 132.38]");
  struct Case {
    const char* what;
    std::string file, text, said;
  };
  const Case cases[] = {
      {"missing", states, "", "states.json: cannot be read"},
      {"cut short", states, whole.substr(0, whole.size() / 2), "is not valid JSON"},
      {"a state left out", states, no_ohio, "has no outline for OHIO"},
      {"no capitals", capitals, "{\"capitals\": 5}", "has no \"capitals\" object"},
      {"a capital off the globe", capitals, far_north, "ALABAMA holds a point off the globe"},
  };
  for (const Case& c : cases) {
    const SourceCopy fresh;
    if (c.text.empty()) {
      fs::remove(fresh.assets / c.file);
    } else {
      fresh.write(c.file, c.text);
    }
    const fs::path out = fresh.root / "game";
    const Compiled run = run_compiler(
        "--assets '" + fresh.assets.string() + "' --out '" + out.string() + "'", fresh.root);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(out / "outline.PIC")) << c.what;
  }
}

// The sprite's colours by its source text: '.' and 'k' black.
std::vector<int> sprite_colours(const std::string& file, const std::string& name, int& width) {
  std::ifstream in(file);
  std::vector<int> colours;
  bool open = false;
  width = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!open) {
      open = line == "sprite " + name;
      continue;
    }
    if (line == "end") break;
    if (line.empty() || line[0] == ';') continue;
    width = static_cast<int>(line.size());
    for (char c : line)
      colours.push_back(
          std::string(".kgry").find(c) > 0 ? static_cast<int>(std::string("kgry").find(c)) : 0);
  }
  return colours;
}

// "constexpr int NAME = 23;" and "constexpr int16_t NAME[] = {1, -2, ...};"
std::map<std::string, std::vector<long>> include_constants(const std::string& text) {
  std::map<std::string, std::vector<long>> constants;
  std::istringstream in(text);
  std::string word, name;
  while (in >> word) {
    if (word != "constexpr") continue;
    in >> word >> name;
    const bool array = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    if (array) name.resize(name.size() - 2);
    std::vector<long>& values = constants[name];
    std::string token;
    in >> token;  // =
    char c = 0;
    if (array) in >> c;  // {
    while (in >> std::ws && in.peek() != '}' && in.peek() != ';') {
      long value = 0;
      in >> value;
      values.push_back(value);
      in >> std::ws;
      if (in.peek() == ',') in.get();
    }
    in.ignore(2);
  }
  return constants;
}

TEST(GameData, HostPictureWordsDecodeToTheSprites) {
  const fs::path scratch = fs::temp_directory_path() / ("zun_host_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const fs::path include = scratch / "host_pictures.inc";
  const Compiled run = run_compiler("--host-pictures '" + include.string() + "'", scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream in(include);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(
      text.rfind("// Made by zun_assetc from assets/sprites/quiz_host.txt; do not edit.\n", 0), 0u);
  const auto constants = include_constants(text);
  struct Picture {
    const char* sprite;
    const char* name;
  };
  for (const Picture& p : {Picture{"host_point_left", "HostPointLeft"},
                           Picture{"host_point_down_left", "HostPointDownLeft"},
                           Picture{"host_point_up_left", "HostPointUpLeft"}}) {
    const std::string skipped_name = std::string("k") + p.name + "Skipped";
    const std::string words_name = std::string("k") + p.name + "Words";
    ASSERT_EQ(constants.count(skipped_name), 1u) << skipped_name;
    ASSERT_EQ(constants.count(words_name), 1u) << words_name;
    const long skipped = constants.at(skipped_name).at(0);
    const std::vector<long>& words = constants.at(words_name);
    ASSERT_EQ(skipped + static_cast<long>(words.size()), 332) << p.sprite;
    ASSERT_NE(words.front(), 0) << p.sprite << " keeps a zero word first";
    EXPECT_EQ(words.back() & 0xFF00, 0) << p.sprite << ": the last word has one byte";
    // Back to bytes, rows of 13, four pixels a byte from the high bits.
    std::vector<int> bytes(2 * 332, 0);
    for (size_t k = 0; k < words.size(); ++k) {
      ASSERT_TRUE(words[k] >= -32768 && words[k] <= 32767) << p.sprite;
      const unsigned word = static_cast<uint16_t>(words[k]);
      bytes[2 * (skipped + k)] = word & 0xFF;
      bytes[2 * (skipped + k) + 1] = word >> 8;
    }
    int width = 0;
    const std::vector<int> colours =
        sprite_colours(std::string(ZUN_ASSETS_DIR) + "/sprites/quiz_host.txt", p.sprite, width);
    ASSERT_EQ(width, 51) << p.sprite;
    ASSERT_EQ(colours.size(), 51u * 51u) << p.sprite;
    int differ = 0, padding = 0;
    for (int y = 0; y < 51; ++y) {
      for (int x = 0; x < 52; ++x) {
        const int pixel = (bytes[y * 13 + x / 4] >> (6 - 2 * (x % 4))) & 3;
        if (x == 51) {
          padding += pixel != 0;
        } else {
          differ += pixel != colours[y * 51 + x];
        }
      }
    }
    EXPECT_EQ(differ, 0) << p.sprite;
    EXPECT_EQ(padding, 0) << p.sprite;
  }
  fs::remove_all(scratch);
}

TEST(GameData, HostPicturesNeedTheirSprites) {
  const SourceCopy copy;
  fs::remove(copy.assets / "sprites/quiz_host.txt");
  const fs::path include = copy.root / "host_pictures.inc";
  const Compiled run = run_compiler(
      "--assets '" + copy.assets.string() + "' --host-pictures '" + include.string() + "'",
      copy.root);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("has no sprite host_point_left"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(include));
}

// ---------------------------------------------------------------------------
// ZUNDATA.DAT, the landmarks quiz's fourteen pictures as numbers.

// The file's items as the quiz's reader splits them: at commas and line ends.
std::vector<std::string> zundata_items(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : text) {
    if (c == ',' || c == '\r' || c == '\n') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

std::vector<int> landmark_sprite(const picture_slot& slot, int& width) {
  std::string name = std::string("landmark_") + slot.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  for (const char* file : {"landmark_host.txt", "landmark_scene.txt"}) {
    std::vector<int> colours =
        sprite_colours(std::string(ZUN_ASSETS_DIR) + "/sprites/" + file, name, width);
    if (!colours.empty()) return colours;
  }
  return {};
}

// The fourteen image arrays as the quiz fills them from the file.
std::vector<std::vector<int>> landmark_arrays() {
  const std::vector<uint8_t> bytes = read_bytes(kGameDir + "/" + kPictureFile);
  const std::vector<std::string> items = zundata_items(std::string(bytes.begin(), bytes.end()));
  std::vector<std::vector<int>> arrays;
  size_t next = 0;
  for (const picture_slot& slot : kPictureSlots) {
    const int width = slot.x2 - slot.x1 + 1, height = slot.y2 - slot.y1 + 1;
    std::vector<int> array(2 + ((width + 3) / 4 * height + 1) / 2 + slot.numbers, 0);
    array[0] = 2 * width;
    for (int i = 0; i < slot.numbers && next < items.size(); ++i)
      array[1 + i] = std::stoi(items[next++]);
    arrays.push_back(array);
  }
  return arrays;
}

int array_pixel(const std::vector<int>& array, int x, int y) {
  const int k = y * ((array[0] / 2 + 3) / 4) + x / 4;
  const unsigned word = static_cast<uint16_t>(array[2 + k / 2]);
  const int byte = k % 2 == 0 ? word & 0xFF : word >> 8;
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

TEST(LandmarkPictures, FileHoldsTheQuizsNumbersInItsReadersForm) {
  const std::vector<uint8_t> bytes = read_bytes(kGameDir + "/" + kPictureFile);
  ASSERT_FALSE(bytes.empty()) << kPictureFile << " is not in the game folder";
  const std::string text(bytes.begin(), bytes.end());
  // Only digits, minus signs, commas and CR LF line ends; no blanks, no
  // empty items, every line ended.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == ',' || c == '\r' ||
                c == '\n')
        << "byte " << i << " is " << int(c);
    if (c == '\r') {
      ASSERT_EQ(text.substr(i, 2), "\r\n") << "byte " << i;
    }
    if (c == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << "byte " << i;
    }
    if (c == ',') {
      ASSERT_GT(i, 0u);
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[i - 1])));
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] != ',' && text[i + 1] != '\r');
    }
  }
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> items = zundata_items(text);
  ASSERT_EQ(static_cast<int>(items.size()), kPictureNumbers);
  for (const std::string& item : items) {
    size_t used = 0;
    const long value = std::stol(item, &used);
    EXPECT_EQ(used, item.size()) << item;
    EXPECT_TRUE(value >= -32768 && value <= 32767) << item;
  }
}

TEST(LandmarkPictures, WordsDecodeToTheSpritesWithinTheirCounts) {
  const std::vector<std::vector<int>> arrays = landmark_arrays();
  for (int p = 0; p < kPictureCount; ++p) {
    const picture_slot& slot = kPictureSlots[p];
    const int width = slot.x2 - slot.x1 + 1, height = slot.y2 - slot.y1 + 1;
    EXPECT_EQ(arrays[p][1], height) << slot.name << ": the height word";
    int sprite_width = 0;
    const std::vector<int> colours = landmark_sprite(slot, sprite_width);
    ASSERT_EQ(sprite_width, width) << slot.name;
    ASSERT_EQ(static_cast<int>(colours.size()), width * height) << slot.name;
    // The pixel bytes the quiz keeps: two a word after the height word.
    const int held = 2 * (slot.numbers - 1), row_bytes = (width + 3) / 4;
    int differ = 0, lost = 0, padding = 0, ink = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 4 * row_bytes; ++x) {
        const bool kept = y * row_bytes + x / 4 < held;
        const int pixel = kept ? array_pixel(arrays[p], x, y) : 0;
        if (x >= width) {
          padding += pixel != 0;
          continue;
        }
        const int drawn = colours[y * width + x];
        ink += drawn != 0;
        differ += pixel != drawn;
        lost += !kept && drawn != 0;
      }
    }
    EXPECT_GT(ink, 0) << slot.name << " is blank";
    EXPECT_EQ(differ, 0) << slot.name;
    EXPECT_EQ(lost, 0) << slot.name << " has ink past its numbers";
    EXPECT_EQ(padding, 0) << slot.name;
    // Words beyond the image, where a count reaches past it, stay 0.
    for (int k = (height * row_bytes + 1) / 2; k < slot.numbers - 1; ++k)
      EXPECT_EQ(arrays[p][2 + k], 0) << slot.name << " word " << k;
  }
}

// Frame 7's source with one change: the text after "sprite
// landmark_host_frame_7" has row `row` at `column` lit, or its first row
// dropped, or the sprite renamed.
std::string changed_frame_7(const std::string& text, const std::string& change) {
  const std::string header = "sprite landmark_host_frame_7\n";
  std::string changed = text;
  const size_t at = changed.find(header);
  if (at == std::string::npos) return "";
  size_t row = at + header.size();
  if (change == "renamed")
    return changed.replace(at, header.size(), "sprite landmark_host_frame_eight\n");
  if (change == "row short") return changed.erase(row, changed.find('\n', row) + 1 - row);
  const int column = change == "ink at 45,28" ? 28 : 27;
  for (int r = 0; r < 45; ++r) row = changed.find('\n', row) + 1;
  changed[row + column] = 'g';
  return changed;
}

TEST(LandmarkPictures, SpritesThatDoNotFitFailWithOneLine) {
  // Frame 7's 252 numbers hold rows 0-44 and 7 bytes (28 pixels) of row 45.
  struct Case {
    const char* change;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {"ink at 45,28", 1, "beyond its 252 numbers"},
      {"ink at 45,27", 0, ""},
      {"row short", 1, "must be 43 by 53 pixels"},
      {"renamed", 1, "no sprite landmark_host_frame_7"},
  };
  for (const Case& c : cases) {
    const SourceCopy copy;
    std::ifstream in(copy.assets / "sprites/landmark_host.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string changed = changed_frame_7(text, c.change);
    ASSERT_FALSE(changed.empty()) << c.change;
    copy.write("sprites/landmark_host.txt", changed);
    const fs::path out = copy.root / "game";
    const Compiled run = run_compiler(
        "--assets '" + copy.assets.string() + "' --out '" + out.string() + "'", copy.root);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.change << ": " << run.err;
    if (c.exit_code == 0) {
      EXPECT_TRUE(fs::exists(out / kPictureFile)) << c.change;
      continue;
    }
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.change << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.change << ": " << run.err;
    EXPECT_FALSE(fs::exists(out / kPictureFile)) << c.change;
  }
}

}  // namespace
