// The states quiz's map as built into the game folder, painted the way the
// quiz paints it: the sea from the corner, each state from its point, the
// balloon over the south. The generator's map of which state each pixel
// belongs to tells whether a fill stayed at home.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "statequiz/map_areas.h"
#include "statequiz/statequiz.h"

using namespace quizkit;

namespace {

// Puts the map file into the emulated screen, paints on it with the quiz's own drawing calls and
// reads the pixels back to compare them with the region bytes. The tests share one global screen,
// so the fixture resets it before each test, and read_screen copies it wherever a before and an
// after are needed. The colours carry the checks: 0 is unpainted, 1 a state's fill, 2 the sea, 3 a
// border that stops fills.
constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr int kPixels = kWidth * kHeight;
const std::string kGameDir = ZUN_GAME_DIR;
const std::string kMapPath = kGameDir + "/" + kMapFile;
const std::string kRegionsPath = kGameDir + "/../assets/map_regions.bin";

// A file that cannot be opened gives an empty vector, not an error, so callers assert the size
// before they index.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

using Screen = std::array<uint8_t, kPixels>;

Screen read_screen() {
  Screen screen{};
  for (int i = 0; i < kPixels; ++i)
    screen[i] = static_cast<uint8_t>(pc::read_pixel(i % kWidth, i / kWidth));
  return screen;
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    set_screen();
    regions_ = read_bytes(kRegionsPath);
    // One byte per pixel. A fatal failure here keeps the test body from running, so state_at never
    // indexes a short vector.
    ASSERT_EQ(regions_.size(), static_cast<size_t>(kPixels)) << kRegionsPath;
  }

  // What show_map and fill_map_background leave on the screen.
  static void show_map_with_sea() {
    load_screen_file(kMapPath);
    // Blanks the corner, (0, 0) to (4, 4), so that the sea's fill starts on colour 0. State
    // insides keep 0 because their borders of 3 hold the sea out.
    draw_line(0, 0, 4, 4, 0, line_kind::filled_box);
    flood_fill(0, 0, 2, 3);
  }

  // The pixels that a fill from the state's point turns green.
  static std::vector<int> fill_state(int s) {
    // The fill is found by comparing two snapshots, so a pixel that was 1 beforehand would not be
    // counted.
    const Screen before = read_screen();
    flood_fill(kStateRows[s].x, kStateRows[s].y, 1, 3);
    const Screen after = read_screen();
    std::vector<int> filled;
    for (int i = 0; i < kPixels; ++i) {
      if (after[i] == 1 && before[i] != 1) filled.push_back(i);
    }
    // Puts the old colours back, so the next state is filled on the same screen and not beside
    // this one's green.
    for (int i : filled) pc::write_pixel(i % kWidth, i / kWidth, before[i]);
    return filled;
  }

  // Region bytes count from 1: byte 1 is row 0 of kStateRows, and byte 0 gives -1. Check the sign
  // before using the result as an index.
  int state_at(int i) const { return regions_[i] - 1; }  // -1 outside the map

  std::vector<uint8_t> regions_;
};

TEST_F(MapTest, IsAScreenImageFileOfBordersInsidesAndWater) {
  const std::vector<uint8_t> file = read_bytes(kMapPath);
  // 7 header bytes and 16384 of screen memory.
  ASSERT_EQ(file.size(), 16391u);
  // The BSAVE header, low bytes first: the mark FD, segment B800, offset 0, length 4000 hex, which
  // is 16384.
  const uint8_t header[7] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40};
  EXPECT_EQ(std::memcmp(file.data(), header, 7), 0);
  load_screen_file(kMapPath);
  const Screen map = read_screen();
  for (int i = 0; i < kPixels; ++i) {
    const int x = i % kWidth, y = i / kWidth;
    // Colour 1 has to be absent from the file, since fill_state recognises a fill by pixels
    // turning 1.
    ASSERT_NE(map[i], 1) << x << "," << y;
    if (state_at(i) >= 0) {
      ASSERT_NE(map[i], 2) << kStateRows[state_at(i)].name << " " << x << "," << y;
    }
  }
}

TEST_F(MapTest, EachStateFillsFromItsPointExactlyItsInside) {
  show_map_with_sea();
  const Screen sea = read_screen();
  std::vector<int> owner(kPixels, -1);
  for (int s = 0; s < kStateCount; ++s) {
    const char* name = kStateRows[s].name;
    const std::vector<int> filled = fill_state(s);
    int strays = 0, inside = 0;
    for (int i : filled) {
      strays += state_at(i) != s;
      owner[i] = s;
    }
    // Border pixels belong to a state's region but are never filled. With 500 region pixels, 80 of
    // them borders, the fill must count 420; together with no strays, that makes it exactly the
    // inside.
    for (int i = 0; i < kPixels; ++i) inside += state_at(i) == s && sea[i] != 3;
    EXPECT_EQ(strays, 0) << name << "'s fill leaves the state";
    EXPECT_EQ(static_cast<int>(filled.size()), inside) << name << "'s fill misses part of it";
  }
  // Fills, borders and the sea cover the screen, and no two fills touch.
  for (int i = 0; i < kPixels; ++i) {
    const int x = i % kWidth, y = i / kWidth;
    ASSERT_TRUE(owner[i] >= 0 || sea[i] == 3 || sea[i] == 2) << x << "," << y;
    if (owner[i] < 0) continue;
    // Looking right and down meets each side-by-side pair once. The width check stops i + 1 from
    // wrapping to the next row.
    if (x + 1 < kWidth && owner[i + 1] >= 0) {
      ASSERT_EQ(owner[i], owner[i + 1]) << x << "," << y;
    }
    if (y + 1 < kHeight && owner[i + kWidth] >= 0) {
      ASSERT_EQ(owner[i], owner[i + kWidth]) << x << "," << y;
    }
  }
}

TEST_F(MapTest, SeaGoesAllAroundAndIntoNoState) {
  show_map_with_sea();
  const Screen sea = read_screen();
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(sea[x], 2) << "top edge at " << x;
    EXPECT_EQ(sea[(kHeight - 1) * kWidth + x], 2) << "bottom edge at " << x;
  }
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(sea[y * kWidth], 2) << "left edge at " << y;
    EXPECT_EQ(sea[y * kWidth + kWidth - 1], 2) << "right edge at " << y;
  }
  for (int i = 0; i < kPixels; ++i) {
    if (state_at(i) >= 0) {
      ASSERT_NE(sea[i], 2) << kStateRows[state_at(i)].name << " at " << i % kWidth << ","
                           << i / kWidth;
    } else {
      // The sea is filled from the corner only, so water closed off by borders must already have a
      // colour in the file.
      ASSERT_NE(sea[i], 0) << "unpainted water at " << i % kWidth << "," << i / kWidth;
    }
  }
}

TEST_F(MapTest, EveryPointHasABlockOfItsOwnInside) {
  load_screen_file(kMapPath);
  for (const state_row& row : kStateRows) {
    // The loop variable must stay a reference into kStateRows, or this subtraction gives no valid
    // index.
    const int s = static_cast<int>(&row - kStateRows);
    // A point at (100, 60) needs x 99 to 101 and y 59 to 61 to be unpainted and its own.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = row.x + dx, y = row.y + dy;
        EXPECT_EQ(state_at(y * kWidth + x), s) << row.name << " at " << x << "," << y;
        EXPECT_EQ(pc::read_pixel(x, y), 0) << row.name << " at " << x << "," << y;
      }
    }
  }
}

// Pieces that this scale cuts off from their state stay with it rather than
// turning into sea, a lake or a neighbour.
TEST_F(MapTest, PiecesCutOffAtThisScaleStayWithTheirState) {
  const struct {
    const char* state;
    int x, y;
    const char* piece;
  } kPieces[] = {
      {"MARYLAND", 253, 81, "its western end"},
      {"VIRGINIA", 278, 91, "its Eastern Shore"},
  };
  for (const auto& piece : kPieces) {
    const int at = state_at(piece.y * kWidth + piece.x);
    EXPECT_TRUE(at >= 0 && std::string(kStateRows[at].name) == piece.state)
        << piece.state << " has lost " << piece.piece << " at " << piece.x << "," << piece.y;
  }
}

TEST_F(MapTest, OutlineStaysInItsFrameAndOutOfTheQuizsPlaces) {
  load_screen_file(kMapPath);
  for (int i = 0; i < kPixels; ++i) {
    const int x = i % kWidth, y = i / kWidth;
    // Border pixels count as map even where the region byte is 0.
    const bool map = state_at(i) >= 0 || pc::read_pixel(x, y) == 3;
    if (!map) continue;
    // The free outer columns and rows let the sea run right round the map.
    ASSERT_TRUE(x >= 1 && x <= 318 && y >= 16 && y <= 198) << x << "," << y;
    for (const map_area& area : kMapKeepClear) {
      ASSERT_FALSE(x >= area.x1 && x <= area.x2 && y >= area.y1 && y <= area.y2)
          << area.name << " holds map at " << x << "," << y;
    }
  }
}

TEST_F(MapTest, BalloonOverTheSouthCutsNoStateFromItsPoint) {
  show_map_with_sea();
  // The outline comes first because it is the border at which both fills below stop.
  draw_ellipse(kBalloonCentreX, kBalloonCentreY, kBalloonRadius, kBalloonColour, kBalloonAspect);
  ASSERT_EQ(state_at(kBalloonCentreY * kWidth + kBalloonCentreX), -1)
      << "the balloon's fill starts in a state";
  flood_fill(kBalloonCentreX, kBalloonCentreY, 2, kBalloonColour);
  flood_fill(kBalloonCentreX, kBalloonCentreY, kBalloonColour, kBalloonColour);
  for (int s = 0; s < kStateCount; ++s) {
    const std::vector<int> filled = fill_state(s);
    // Only strays and an empty fill are checked here, not the full count, since the balloon may
    // cover part of a state. An empty fill means that the state's point no longer works as a
    // start.
    EXPECT_FALSE(filled.empty()) << kStateRows[s].name;
    int strays = 0;
    for (int i : filled) strays += state_at(i) != s;
    EXPECT_EQ(strays, 0) << kStateRows[s].name << "'s fill leaves the state under the balloon";
  }
}

}  // namespace
