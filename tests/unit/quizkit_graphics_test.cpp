// The run-time's drawing: lines and boxes clipped to the screen, ellipses
// closed for a fill, flood fills, image arrays and turtle strings.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/unit/quizkit_test_support.h"

using namespace quizkit;

namespace {

using quizkit_tests::count_colour;
using quizkit_tests::pixels;
using quizkit_tests::QuizkitTest;

class QuizkitGraphicsTest : public QuizkitTest {};

// The balloon's test also uses this as a pair of first and last x in a run, where y is not a row.
struct point_xy {
  int x;
  int y;
};

TEST_F(QuizkitGraphicsTest, LinesAndBoxesDrawTheirPixelsAndClip) {
  struct line_case {
    const char* name;
    int x1, y1, x2, y2;
    line_kind kind;
    int pixels_drawn;
    std::vector<point_xy> drawn;
    std::vector<point_xy> not_drawn;
  };
  // The counts follow from the visible part. The outline from 10,10 to 20,15 is 11 wide and 6
  // high, so 2 * 11 + 2 * 6 - 4 = 30. The box half off the top left shows only its right and
  // bottom sides, 6 + 6 - 1 = 11: sides off the screen are cut away, not moved to the edge.
  const line_case cases[] = {
      {"horizontal, both ends",
       5,
       3,
       9,
       3,
       line_kind::line,
       5,
       {{5, 3}, {9, 3}},
       {{4, 3}, {10, 3}}},
      {"reversed diagonal", 9, 9, 5, 5, line_kind::line, 5, {{5, 5}, {7, 7}, {9, 9}}, {{6, 5}}},
      {"steep", 10, 0, 12, 8, line_kind::line, 9, {{10, 0}, {12, 8}}, {{12, 0}}},
      {"one point", 4, 4, 4, 4, line_kind::line, 1, {{4, 4}}, {}},
      {"far outside across the screen",
       -5000,
       100,
       5000,
       100,
       line_kind::line,
       320,
       {{0, 100}, {319, 100}},
       {{0, 99}}},
      {"far outside diagonal",
       -1000,
       -1000,
       1000,
       1000,
       line_kind::line,
       200,
       {{0, 0}, {199, 199}},
       {{200, 199}}},
      {"wholly off the screen", 400, 10, 500, 90, line_kind::line, 0, {}, {}},
      {"box outline",
       10,
       10,
       20,
       15,
       line_kind::box,
       30,
       {{10, 10}, {20, 15}, {15, 10}, {10, 13}},
       {{15, 12}, {11, 11}}},
      {"box with corners swapped",
       20,
       15,
       10,
       10,
       line_kind::box,
       30,
       {{10, 15}, {20, 10}},
       {{15, 12}}},
      {"box half off the top left",
       -5,
       -5,
       5,
       5,
       line_kind::box,
       11,
       {{5, 0}, {0, 5}, {5, 5}},
       {{0, 0}, {4, 4}}},
      {"filled box", 10, 10, 20, 15, line_kind::filled_box, 66, {{15, 12}, {20, 15}}, {{21, 15}}},
      {"filled to past the corner",
       0,
       192,
       320,
       200,
       line_kind::filled_box,
       320 * 8,
       {{0, 192}, {319, 199}},
       {{0, 191}}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    draw_line(c.x1, c.y1, c.x2, c.y2, 2, c.kind);
    // The exact count catches stray pixels anywhere on the screen, and the listed points catch a
    // shape of the right size in the wrong place.
    EXPECT_EQ(count_colour(2), c.pixels_drawn);
    for (const point_xy& p : c.drawn) EXPECT_EQ(point(p.x, p.y), 2) << p.x << "," << p.y;
    for (const point_xy& p : c.not_drawn) EXPECT_EQ(point(p.x, p.y), 0) << p.x << "," << p.y;
  }
}

TEST_F(QuizkitGraphicsTest, ALineIsOnePixelForEachStepAndConnected) {
  const point_xy ends[][2] = {{{3, 2}, {40, 17}},
                              {{40, 17}, {3, 2}},
                              {{7, 50}, {19, 2}},
                              {{0, 0}, {319, 199}},
                              {{100, 60}, {37, 61}}};
  for (const auto& end : ends) {
    clear_screen();
    draw_line(end[0].x, end[0].y, end[1].x, end[1].y, 1);
    const int dx = std::abs(end[1].x - end[0].x);
    const int dy = std::abs(end[1].y - end[0].y);
    // The longer axis decides the count: from 3,2 to 40,17 is 37 steps across and 15 down, so 38
    // pixels.
    EXPECT_EQ(count_colour(1), std::max(dx, dy) + 1);
    EXPECT_EQ(point(end[0].x, end[0].y), 1);
    EXPECT_EQ(point(end[1].x, end[1].y), 1);
    // Every drawn pixel but the ends has a drawn neighbour on both sides
    // along the major axis.
    const bool x_major = dx >= dy;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        if (point(x, y) != 1) continue;
        int before = 0, after = 0;
        for (int k = -1; k <= 1; ++k) {
          // The line is colour 1 on 0, so adding up the three neighbours counts the drawn ones. A
          // sum of 0 would be a gap and a sum of 2 a doubled pixel.
          before += x_major ? point(x - 1, y + k) : point(x + k, y - 1);
          after += x_major ? point(x + 1, y + k) : point(x + k, y + 1);
        }
        // An end has a neighbour on one side only, and for the line from 0,0 the sums there even
        // look at points off the screen, so the ends are left out.
        const bool is_end = (x == end[0].x && y == end[0].y) || (x == end[1].x && y == end[1].y);
        if (!is_end) {
          EXPECT_TRUE(before == 1 && after == 1) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(QuizkitGraphicsTest, RadiusOneIsTheFivePixelPlusWithoutItsCentre) {
  draw_ellipse(100, 50, 1, 2);
  EXPECT_EQ(pixels(49, 99, 101), "020");
  EXPECT_EQ(pixels(50, 99, 101), "202");
  EXPECT_EQ(pixels(51, 99, 101), "020");
  EXPECT_EQ(count_colour(2), 4);
}

// The balloon's ellipse, row by row: flat at the top and the bottom, the
// radius reached on its five middle rows, each run listed as first and last x.
TEST_F(QuizkitGraphicsTest, TheBalloonsEllipseHasFlatEndsRowByRow) {
  // The radius down is 54 * .41 = 22.14, rounded to 22, so the outline runs from row 154 to row
  // 198. Across it runs from 202 - 54 = 148 to 202 + 54 = 256.
  draw_ellipse(202, 176, 54, 3, .41);
  auto runs = [](int y) {
    std::vector<point_xy> found;
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      if (point(x, y) != 3) continue;
      // A pixel that doesn't directly follow the last one starts a new run; the next line then
      // moves the run's end up to x.
      if (found.empty() || found.back().y != x - 1) found.push_back({x, x});
      found.back().y = x;
    }
    return found;
  };
  struct row_case {
    int y;
    std::vector<point_xy> runs;  // first x, last x
  };
  const row_case rows[] = {
      {153, {}},
      {154, {{191, 213}}},
      {155, {{183, 190}, {214, 221}}},
      {156, {{178, 182}, {222, 226}}},
      {197, {{183, 190}, {214, 221}}},
      {198, {{191, 213}}},
      {199, {}},
  };
  for (const row_case& row : rows) {
    const std::vector<point_xy> found = runs(row.y);
    // This must be an ASSERT: with fewer expected runs than found, the loop below would read past
    // the end of row.runs.
    ASSERT_EQ(found.size(), row.runs.size()) << "row " << row.y;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].x, row.runs[i].x) << "row " << row.y;
      EXPECT_EQ(found[i].y, row.runs[i].y) << "row " << row.y;
    }
  }
  // Rows 173 and 179 are looked at too, to show that the widest part is five rows and no more.
  for (int y = 173; y <= 179; ++y) {
    const bool widest = y >= 174 && y <= 178;
    EXPECT_EQ(point(148, y) == 3 && point(256, y) == 3, widest) << "row " << y;
    // Both points must be background, so the outline never goes past its radius.
    EXPECT_EQ(point(147, y) + point(257, y), 0) << "row " << y;
  }
}

TEST_F(QuizkitGraphicsTest, EllipsesAreClosedSoAFillStaysInside) {
  struct ellipse_case {
    int x, y, r;
    double aspect;
  };
  const ellipse_case cases[] = {
      {202, 176, 54, .41},  // the balloon
      {160, 100, 90, .1},  {160, 100, 30, 3.0}, {160, 100, 5, 1.0},
      {50, 50, 40, .83},   {160, 100, 120, .2},
  };
  for (const ellipse_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << " aspect " << c.aspect);
    clear_screen();
    draw_ellipse(c.x, c.y, c.r, 3, c.aspect);
    // Rounded to the nearest pixel, as the outline is expected to be: 40 * .83 = 33.2 gives 33,
    // and 30 * 3.0 gives 90.
    const int ry = static_cast<int>(c.r * c.aspect + .5);
    // The outline reaches its four extreme points.
    EXPECT_EQ(point(c.x - c.r, c.y), 3);
    EXPECT_EQ(point(c.x + c.r, c.y), 3);
    EXPECT_EQ(point(c.x, c.y - ry), 3);
    EXPECT_EQ(point(c.x, c.y + ry), 3);
    // The fill starts at the centre and stops only at colour 3, so one hole in the outline would
    // let it run over the whole screen.
    flood_fill(c.x, c.y, 2, 3);
    EXPECT_EQ(point(c.x, c.y), 2);
    int outside = 0;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        // The comparisons are strict because the outline itself touches all four sides of this
        // box; fill colour on a side is already a leak.
        const bool inside_box = x > c.x - c.r && x < c.x + c.r && y > c.y - ry && y < c.y + ry;
        if (!inside_box && point(x, y) == 2) ++outside;
      }
    }
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(QuizkitGraphicsTest, OddEllipsesDrawSafely) {
  draw_ellipse(160, 100, 0, 1);  // a point
  EXPECT_EQ(count_colour(1), 1);
  clear_screen();
  draw_ellipse(160, 100, 10, 1, 0.0);  // flat: a line
  // Radius 10 on both sides of the centre makes 2 * 10 + 1 = 21 pixels.
  EXPECT_EQ(pixels(100, 150, 170), std::string(21, '1'));
  EXPECT_EQ(count_colour(1), 21);
  clear_screen();
  // A negative radius and a negative aspect draw nothing. The last radius fits in an int, but
  // twice its value would not.
  draw_ellipse(160, 100, -4, 1);
  draw_ellipse(160, 100, 4, 1, -1.0);
  draw_ellipse(160, 100, 2000000000, 1, 1.0);  // nothing of it near the screen
  EXPECT_EQ(count_colour(1), 0);
}

// A small picture at (10, 10), one character per pixel.
void draw_fixture(const std::vector<std::string>& rows) {
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // The digit is the colour, and the picture's first character lands on 10,10. read_fixture
      // reads back from the same place, so both must keep the same offset.
      set_pixel(10 + static_cast<int>(x), 10 + static_cast<int>(y), rows[y][x] - '0');
    }
  }
}

std::vector<std::string> read_fixture(std::size_t width, std::size_t height) {
  std::vector<std::string> rows;
  for (std::size_t y = 0; y < height; ++y) {
    rows.push_back(pixels(10 + static_cast<int>(y), 10, 10 + static_cast<int>(width) - 1));
  }
  return rows;
}

TEST_F(QuizkitGraphicsTest, FloodFillPaintsWhatIsFourConnectedUpToTheBorder) {
  struct fill_case {
    const char* name;
    std::vector<std::string> before;
    int seed_x, seed_y, fill, border;
    std::vector<std::string> after;
    bool leaks;  // the fill reaches the rest of the screen
  };
  // The diamond's border touches only at corners, and that is enough, since the fill steps up,
  // down, left and right but not diagonally. Only the border colour stops it; other colours are
  // painted over. The case already in the fill colour shows that the fill ends even when painting
  // changes nothing.
  const fill_case cases[] = {
      {"a diagonal step in the border holds",
       {"0030000", "0303000", "3000300", "0303000", "0030000"},
       3,
       2,
       1,
       3,
       {"0030000", "0313000", "3111300", "0313000", "0030000"},
       false},
      {"other colours are painted over",
       {"33333", "32103", "30213", "33333"},
       2,
       1,
       1,
       3,
       {"33333", "31113", "31113", "33333"},
       false},
      {"a seed on the border paints nothing",
       {"33333", "30003", "33333"},
       0,
       0,
       1,
       3,
       {"33333", "30003", "33333"},
       false},
      {"a region already of the fill colour ends",
       {"33333", "31113", "31113", "33333"},
       1,
       1,
       1,
       3,
       {"33333", "31113", "31113", "33333"},
       false},
      {"fill and border of one colour",
       {"22222", "20002", "22222"},
       2,
       1,
       2,
       2,
       {"22222", "22222", "22222"},
       false},
      {"a gap between straight pieces lets it out",
       {"33333", "30003", "30000", "33333"},
       2,
       1,
       1,
       3,
       {"33333", "31113", "31111", "33333"},
       true},
  };
  for (const fill_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen();
    draw_fixture(c.before);
    flood_fill(10 + c.seed_x, 10 + c.seed_y, c.fill, c.border);
    EXPECT_EQ(read_fixture(c.after[0].size(), c.after.size()), c.after);
    // This point is far from the picture, so it has the fill colour only when the fill got out, as
    // in the last case through the open right end of its third row.
    EXPECT_EQ(point(200, 150), c.leaks ? c.fill : 0);
  }
}

TEST_F(QuizkitGraphicsTest, FloodFillOfTheWholeScreenAndOffScreenSeeds) {
  flood_fill(0, 0, 1, 3);
  EXPECT_EQ(count_colour(1), pc::kScreenWidth * pc::kScreenHeight);
  // Both seeds are one step off the screen: x -1 on the left, and y 200 below the last row, 199.
  flood_fill(-1, 5, 2, 3);
  flood_fill(5, 200, 2, 3);
  EXPECT_EQ(count_colour(2), 0);
}

// ---------------------------------------------------------------------------
// Image arrays

TEST_F(QuizkitGraphicsTest, GetImagePacksFourPixelsAByteIntoLowByteFirstWords) {
  // Each pixel takes two bits, the leftmost in the highest. 3, 2, 1, 0 are 11 10 01 00, or E4, and
  // the fifth pixel starts a new byte as 11 00 00 00, or C0. With the low byte first the word is
  // C0E4.
  const int colours[] = {3, 2, 1, 0, 3};
  for (int x = 0; x < 5; ++x) set_pixel(40 + x, 30, colours[x]);
  image_array image;
  get_image(40, 30, 44, 31, image);
  ASSERT_EQ(static_cast<int>(image.size()), image_words(5, 2));
  EXPECT_EQ(image[0], 10);  // width times 2
  EXPECT_EQ(image[1], 2);
  // Row 0: E4 C0; row 1 (blank): 00 00.
  EXPECT_EQ(static_cast<uint16_t>(image[2]), 0xC0E4);
  EXPECT_EQ(image[3], 0);
  // Two words of header come first. Each row is rounded up to whole bytes, but only the total is
  // rounded up to whole words.
  EXPECT_EQ(image_words(5, 2), 4);
  EXPECT_EQ(image_words(3, 3), 4);  // 3 bytes in 2 words
  // 50 pixels need 13 bytes a row; 51 rows make 663 bytes, which fill 332 words, and the header
  // brings that to 334.
  EXPECT_EQ(image_words(50, 51), 2 + (13 * 51 + 1) / 2);
}

TEST_F(QuizkitGraphicsTest, GetThenPutCopiesTheRectangle) {
  for (int y = 20; y < 30; ++y) {
    // The source starts at x 30 and the target at x 100, which sit at different places within a
    // byte of four pixels, and 13 pixels leave the last byte partly used. A copy of whole bytes
    // would fail here.
    for (int x = 30; x < 43; ++x) set_pixel(x, y, (x * 7 + y * 3) % 4);
  }
  image_array image;
  get_image(42, 29, 30, 20, image);  // corners in either order
  put_image(100, 120, image, put_action::copy);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(pixels(120 + y, 100, 112), pixels(20 + y, 30, 42));
  // The rows just above and below the copy stay blank, from one pixel left of it to one pixel
  // right.
  EXPECT_EQ(pixels(119, 99, 113), std::string(15, '0'));
  EXPECT_EQ(pixels(130, 99, 113), std::string(15, '0'));
}

TEST_F(QuizkitGraphicsTest, PutActionsCombineImageAndScreen) {
  // Image pixels 0 1 2 3 over screen pixels s.
  for (int x = 0; x < 4; ++x) set_pixel(x, 0, x);
  image_array image;
  get_image(0, 0, 3, 0, image);
  struct action_case {
    put_action action;
    int screen;
    const char* after;
  };
  // Inverted gives 3 minus the image pixel whatever the screen holds. Exclusive combines the bits
  // of both: over screen colour 1 the pixels 0 1 2 3 become 1 0 3 2.
  const action_case cases[] = {
      {put_action::copy, 2, "0123"},      {put_action::inverted, 0, "3210"},
      {put_action::inverted, 3, "3210"},  {put_action::exclusive, 0, "0123"},
      {put_action::exclusive, 3, "3210"}, {put_action::exclusive, 1, "1032"},
  };
  for (const action_case& c : cases) {
    // The put before has changed these four pixels, so each case paints its own background first.
    draw_line(100, 50, 103, 50, c.screen);
    put_image(100, 50, image, c.action);
    EXPECT_EQ(pixels(50, 100, 103), c.after) << static_cast<int>(c.action) << " on " << c.screen;
  }
  // XOR twice leaves the screen as it was.
  draw_line(100, 50, 103, 50, 2);
  put_image(100, 50, image, put_action::exclusive);
  put_image(100, 50, image, put_action::exclusive);
  EXPECT_EQ(pixels(50, 100, 103), "2222");
}

TEST_F(QuizkitGraphicsTest, TheHeightWordLimitsTheRowsDrawnAndTheArrayBoundsThem) {
  draw_line(0, 0, 7, 5, 3, line_kind::filled_box);
  image_array image;
  get_image(0, 0, 7, 5, image);
  clear_screen();
  // Word 1 is the height, so of the 6 rows stored only 2 are drawn: 8 * 2 = 16 pixels.
  image[1] = 2;
  put_image(50, 50, image, put_action::copy);
  EXPECT_EQ(count_colour(3), 16);
  EXPECT_EQ(pixels(52, 50, 57), "00000000");
  // A height beyond what the array holds draws only the rows it holds.
  clear_screen();
  // The array has data for 6 rows, so the drawing must stop at 48 pixels and not read on past its
  // end.
  image[1] = 1000;
  put_image(50, 50, image, put_action::copy);
  EXPECT_EQ(count_colour(3), 48);
  // Odd words do nothing.
  put_image(0, 0, image_array{}, put_action::copy);
  // An empty array, a negative width and a negative height are each passed over, so the count
  // stays at 48.
  put_image(0, 0, image_array{-8, 3, 0}, put_action::copy);
  put_image(0, 0, image_array{16, -3, 0}, put_action::copy);
  EXPECT_EQ(count_colour(3), 48);
}

TEST_F(QuizkitGraphicsTest, PutClipsAtTheScreenEdges) {
  draw_line(0, 0, 7, 7, 1, line_kind::filled_box);
  image_array image;
  get_image(0, 0, 7, 7, image);
  clear_screen();
  put_image(316, 197, image, put_action::copy);
  put_image(-6, -5, image, put_action::copy);
  // The first put shows 4 columns and 3 rows at the bottom right, the second 2 columns and 3 rows
  // at the top left, 18 pixels together.
  EXPECT_EQ(count_colour(1), 4 * 3 + 2 * 3);
  EXPECT_EQ(point(319, 199), 1);
  EXPECT_EQ(point(1, 2), 1);
  // A rectangle partly off the screen takes the part on it.
  get_image(310, 190, 400, 250, image);
  // The header describes the part that was taken: x 310 to 319 is 10 pixels, stored as 20, and y
  // 190 to 199 is 10 rows.
  EXPECT_EQ(image[0], 20);
  EXPECT_EQ(image[1], 10);
}

// ---------------------------------------------------------------------------
// Turtle strings

TEST_F(QuizkitGraphicsTest, TurtleCommandsDrawNPlusOnePixelsAndStayAtTheFarEnd) {
  struct path_case {
    const char* commands;
    int y;
    int x1;
    const char* row;
  };
  // r3 from x 10 paints 10 to 13, four pixels, and r0 paints just the one it stands on. So c2 r0
  // after r3 recolours the last pixel. A b before a move moves without drawing: br2 r1 paints only
  // 12 and 13.
  const path_case cases[] = {
      {"bm10,20 c1 r3", 20, 9, "011110"},        {"BM10,20C2R3", 20, 9, "022220"},
      {"bm10,20;c1;r0", 20, 9, "010"},           {"bm10,20 c1 r3 c2 r0", 20, 9, "011120"},
      {"bm10,20 c1 l3", 20, 6, "011110"},        {"bm10,20 c3 r2 u2", 18, 11, "030"},
      {"bm10,20 c3 e2", 18, 11, "030"},          {"bm10,20 c3 h2", 18, 7, "030"},
      {"bm10,20 c1 br2 r1", 20, 9, "000110"},    {"bm10,20 c1 m14,20", 20, 9, "0111110"},
      {"bm10,20 c1 bm+2,0 r1", 20, 9, "000110"},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.commands);
    clear_screen();
    draw_path(c.commands);
    EXPECT_EQ(pixels(c.y, c.x1, c.x1 + static_cast<int>(std::string(c.row).size()) - 1), c.row);
  }
  // The far end is where the next command starts, from one string to the next.
  clear_screen();
  draw_path("bm10,20 c1 d2");
  draw_path("c2 r2");
  // The first string ends at 10,22. The second starts on that same pixel and repaints it, so the
  // row shows 2 from x 10 to 12, while 10,21 keeps colour 1.
  EXPECT_EQ(pixels(22, 9, 13), "02220");
  EXPECT_EQ(point(10, 21), 1);
}

TEST_F(QuizkitGraphicsTest, TheLetterPDrawsItsRowsOfGreenClosedByRed) {
  // Each stroke draws in colour 1 and then repaints its last pixel with c2r0. r6 from x 11 covers
  // 11 to 17, which leaves six pixels of 1 and one of 2.
  draw_path(
      "bm11,180c1r6c2r0bm11,181c1r2c2r0bm16,181c1r2c2r0bm11,182c1r2c2r0bm17,182c1r2c2r0bm11,"
      "183c1r2c2r0bm17,183c1r2c2r0bm11,184c1r2c2r0bm16,184c1r2c2r0bm11,185c1r6c2r0bm11,186c1r2c2r"
      "0bm11,187c1r2c2r0bm11,188c1r2c2r0bm11,189c1r2c2r0");
  const char* rows[] = {
      "00000000000",  // 179
      "01111112000", "01120011200", "01120001120", "01120001120", "01120011200",
      "01111112000", "01120000000", "01120000000", "01120000000", "01120000000",
      "00000000000",  // 190
  };
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pixels(179 + i, 10, 20), rows[i]) << "y " << 179 + i;
  // Two rows of 7, four rows of 6 and four rows of 3 make 50, so nothing was drawn outside the
  // rows checked above.
  EXPECT_EQ(count_colour(1) + count_colour(2), 50);
}

TEST_F(QuizkitGraphicsTest, TheKeyCapBordersStayInTheirAreas) {
  struct border_case {
    const char* commands;
    int left, right, top, bottom;
  };
  // In the first string r214 and e1 lead from 7,199 to 222,198, L216 goes back to x 6 and h6
  // reaches x 0. After u13 and e2 the top row is 177, and r4 and f2 later reach x 223. Capital
  // letters work like small ones.
  const border_case cases[] = {
      {"bm7,199c3r214e1L216h6u13e2r214d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3L212", 0, 223, 177, 199},
      {"bm291,199c3r26e1l28h6u13e2r26d1r2l1d1u2r4f2d18g1h5u1e1u11d11g3l24", 284, 319, 177, 199},
  };
  for (const border_case& c : cases) {
    SCOPED_TRACE(c.commands);
    clear_screen();
    draw_path(c.commands);
    // The starting values lie outside the screen on the wrong side, so the first pixel found
    // replaces all four, and a path that draws nothing fails every check.
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        if (point(x, y) != 3) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST_F(QuizkitGraphicsTest, ABadTurtleCommandSaysSoAndStopsThatString) {
  draw_path("bm10,20 c1 r2 z r2");
  EXPECT_EQ(pixels(20, 10, 14), "11100");
  // Characters count from 1, blanks included, which makes z the 15th. What came before it stays
  // drawn, the r2 after it is not run, and draw_path returns instead of ending the program.
  EXPECT_NE(pc::testing::transcript().find("Error: bad draw command at character 15"),
            std::string::npos);
  // These hold a colour of 9, positions cut short, a number too long even for 64 bits and a place
  // far off the screen. Nothing is checked afterwards: coming back from draw_path is the test.
  for (const char* bad : {"c9", "bm10", "bm10,", "r99999999999999999999", "bm-99999999,5 r3"}) {
    draw_path(bad);  // never a crash or a hang
  }
}

}  // namespace
