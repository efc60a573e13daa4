// The menu shell's cuts and the artwork's declared pieces are two copies of
// the same places. geomenu runs through every scene here while each cut is
// recorded; every cut must be a declared piece's rectangle holding that
// piece's bytes in the built picture, and every declared piece must be cut.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "shell/shell.h"
#include "tests/unit/scratch_folder.h"

namespace {

using namespace shell;

namespace fs = std::filesystem;

// Cuts made while the menu runs are gathered in recorded_cuts and afterwards compared with the
// manifest's pieces in both directions. The fixture clears the list and installs record_cut before
// the runs, and removes the observer after them. The three runs add to one list, because the
// pieces are checked against all of them together. In cuts and pieces alike, x counts pixels while
// width counts bytes of four pixels.
struct cut {
  int x, y, width, height;
  std::vector<uint8_t> bytes;
};

std::vector<cut> recorded_cuts;

// Reads the shape with the last handle, so it has to be called after the cut is stored and before
// another is made. The bytes are copied for the comparison after the runs; a width or height of
// zero or less copies none.
void record_cut(const uint8_t*, int16_t x, int16_t y, int16_t width, int16_t height) {
  const uint8_t* pixels =
      picture::shape_pixels(static_cast<picture::shape_handle>(picture::shape_count() - 1));
  const int count = width > 0 && height > 0 ? width * height : 0;
  recorded_cuts.push_back({x, y, width, height, std::vector<uint8_t>(pixels, pixels + count)});
}

struct piece {
  std::string picture, name;
  int x, y, width, height;
};

// Takes lines made of the word piece, a picture, a name and four numbers; other lines, and ones
// with a number missing, are passed over. A file that cannot be opened gives an empty list, at
// which the test stops.
std::vector<piece> read_pieces(const std::string& manifest) {
  std::ifstream in(manifest);
  std::vector<piece> pieces;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    piece p;
    if (words >> kind && kind == "piece" &&
        words >> p.picture >> p.name >> p.x >> p.y >> p.width >> p.height)
      pieces.push_back(p);
  }
  return pieces;
}

// The decoder is given the stream's length as 16 bits, so a packed picture has to stay below 65536
// bytes.
std::vector<uint8_t> decoded_picture(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), {}};
  std::vector<uint8_t> image(picture::kPictureBufferBytes, 0);
  picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(stream.size()), image.data());
  return image;
}

// Rows below the picture are never shown, so they are not compared.
bool holds_piece(const cut& c, const std::vector<uint8_t>& image, const piece& p) {
  for (int r = 0; r < c.height && c.y + r < picture::kScreenRows; ++r) {
    // x / 4 is the byte that holds pixel x, so 8 to 11 all give byte 2. The cut's own rows are
    // packed without gaps, row r starting at r * width.
    const uint8_t* row = image.data() + pc::screen_row_offset(c.y + r) + p.x / 4;
    if (std::memcmp(row, c.bytes.data() + r * c.width, c.width) != 0) return false;
  }
  return true;
}

const std::vector<std::string> kProgramFiles = {"lexor", "zunstate", "landmark", "chronal",
                                                "mybio"};

class ShellCuts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(ZUN_GAME_DIR))
      if (entry.path().extension() == ".cpr")
        fs::copy_file(entry.path(), folder_.path() / entry.path().filename());
    for (const auto& name : kProgramFiles) std::ofstream(folder_.path() / name).put('\0');
    recorded_cuts.clear();
    picture::testing::set_cut_observer(record_cut);
  }
  void TearDown() override {
    picture::testing::set_cut_observer(nullptr);
    unsetenv("ZUN_PRINTER");
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
  }

  // One headless run of geomenu in this process; returns its exit code.
  int run(const std::string& keys, bool return_run) const {
    setenv("ZUN_PRINTER", (folder_.path() / "printer.prn").c_str(), 1);
    EXPECT_TRUE(pc::testing::reset_from_environment());
    std::string error;
    EXPECT_TRUE(pc::testing::set_key_script(keys, &error)) << error;
    char name[] = "geomenu";
    char argument[] = "1";
    char* argv[] = {name, argument, nullptr};
    // The count alone tells the two kinds of run apart: argv holds the "1" in both, and a first
    // run's count leaves it out.
    return pc::run_program(return_run ? 2 : 1, argv, run_geomenu);
  }

  test_support::ScratchFolder folder_{"cuts", test_support::ScratchFolder::Current::enter};
};

TEST_F(ShellCuts, EveryCutIsADeclaredPieceOfItsPicture) {
  struct scene_run {
    const char* what;
    const char* keys;
    bool return_run;
    int code;
  };
  // Title, names, doorbell and greeting, then the menu: an item, or the
  // goodbye; a return run shows the certificate and prints it.
  const scene_run runs[] = {
      {"first run to the states quiz", "Ann{enter}Lee{enter}x{down}{enter}", false, 6},
      {"first run to the goodbye", "Ann{enter}Lee{enter}x{up}{enter}", false, 8},
      {"return run with a printout", "kyYk{enter}", true, 7},
  };
  for (const scene_run& r : runs) {
    SCOPED_TRACE(r.what);
    // A return run starts from these two files. Opening them for writing empties them first, so
    // nothing an earlier run left there remains.
    if (r.return_run) {
      write("out.dat", "Ann\r\nLee\r\n1\r\n");
      write("in.dat", " 7 \r\n 10 \r\n");
    }
    const size_t before = recorded_cuts.size();
    EXPECT_EQ(run(r.keys, r.return_run), r.code) << pc::testing::transcript();
    EXPECT_GT(recorded_cuts.size(), before) << "the run cut no shapes";
  }
  // A missing file fails here like an empty one, since peek gives EOF for both.
  EXPECT_FALSE(std::ifstream(folder_.path() / "printer.prn").peek() == EOF)
      << "nothing was printed";

  const std::vector<piece> pieces = read_pieces(ZUN_ASSET_MANIFEST);
  ASSERT_FALSE(pieces.empty()) << "no pieces in " << ZUN_ASSET_MANIFEST;
  std::map<std::string, std::vector<uint8_t>> pictures;
  for (const piece& p : pieces)
    if (!pictures.count(p.picture))
      pictures[p.picture] = decoded_picture(fs::path(ZUN_GAME_DIR) / (p.picture + ".cpr"));

  std::set<std::string> pieces_cut;
  for (const cut& c : recorded_cuts) {
    const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                              std::to_string(c.width) + "x" + std::to_string(c.height);
    std::vector<std::string> same_place;
    bool found = false;
    for (const piece& p : pieces) {
      // x is compared by its byte, as in holds_piece; the other three must agree exactly.
      if (p.x / 4 != c.x / 4 || p.y != c.y || p.width != c.width || p.height != c.height) continue;
      same_place.push_back(p.picture + " " + p.name);
      // A recorded cut does not say which picture it came from, so the bytes decide between pieces
      // with the same rectangle. The search goes on after a match, so pieces equal in place and
      // bytes all count as cut.
      if (holds_piece(c, pictures[p.picture], p)) {
        found = true;
        pieces_cut.insert(p.picture + " " + p.name);
      }
    }
    if (same_place.empty()) {
      ADD_FAILURE() << "cut at " << where << " is no declared piece";
    } else if (!found) {
      std::string names;
      for (const auto& n : same_place) names += " " + n;
      ADD_FAILURE() << "cut at " << where << " has the place of" << names << " but not its bytes";
    }
  }
  // Picture and name together make the key, so a name may occur again in another picture.
  for (const piece& p : pieces)
    EXPECT_TRUE(pieces_cut.count(p.picture + " " + p.name))
        << "declared piece " << p.picture << " " << p.name << " is never cut";
}

}  // namespace
