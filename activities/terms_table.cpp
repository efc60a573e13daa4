// Zun's word book: every term with its definition and its picture, drawn
// with the run-time's lines, ellipses, fills and turtle strings.
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

#include "activities/activities.h"
#include "quizkit/quizkit.h"

namespace terms {

// The run-time's names are this program's own vocabulary.
using namespace quizkit;

namespace {

// Colour numbers for the run-time's drawing calls. Brown has a second duty: fill stops at it
// unless told otherwise, so brown outlines act as walls, while black, green and red in the way are
// painted over. That is why most pictures fill first and add rivers and marks afterwards.
constexpr int kWater = 0;
constexpr int kLand = 1;
constexpr int kMark = 2;
constexpr int kShore = 3;

// Pixels on the screen are taller than wide: a circle is this flat.
constexpr double kRound = 5.0 / 6.0;
// The globe of the last four pictures.
constexpr int kGlobeX = 60;
constexpr int kGlobeY = 30;
// Half the width in pixels. Flattened by kRound the half height is 32 * 5 / 6, rounded to 27, so
// the globe takes rows 3 to 57 and clears the frame's edges at 0 and 59.
constexpr int kGlobeRadius = 32;

// The frame's top left; every drawing below is relative to it.
int origin_x = 0;
// Both origins are set by draw_term_picture before it calls a picture's function; the helpers
// below add them to every coordinate, so a picture function has no position of its own.
int origin_y = 0;

// A corner relative to the frame. Inside this namespace the name hides the run-time's point
// function, which reads a pixel; colour_at therefore has to qualify it.
struct point {
  int x;
  int y;
};

// Nothing is clipped here: the caller keeps x within 0 to 119 and y within 0 to 59, or the line
// leaves the frame.
void line(int x1, int y1, int x2, int y2, int colour) {
  draw_line(origin_x + x1, origin_y + y1, origin_x + x2, origin_y + y2, colour);
}

// Takes two opposite corners, both of them painted: rows 36 to 41 make a band six pixels high.
void block(int x1, int y1, int x2, int y2, int colour) {
  draw_line(origin_x + x1, origin_y + y1, origin_x + x2, origin_y + y2, colour,
            line_kind::filled_box);
}

// r is the half width for the flat shapes; aspect is height over width, so the default looks round
// on the screen and .3 gives a low pool.
void ring(int x, int y, int r, int colour, double aspect = kRound) {
  draw_ellipse(origin_x + x, origin_y + y, r, colour, aspect);
}

// The start point must lie inside the area and off its border. For a shape outlined in its own
// fill colour, pass that colour as the border too; the paint then also covers brown inside it.
void fill(int x, int y, int colour, int border = kShore) {
  flood_fill(origin_x + x, origin_y + y, colour, border);
}

// Joins the points in order and does not close the shape. Repeat the first point to close it, or
// begin and end on the frame, whose brown box closes the rest. A gap of one pixel lets a later
// fill run out.
void outline(std::initializer_list<point> points, int colour = kShore) {
  const point* previous = nullptr;
  for (const point& p : points) {
    if (previous != nullptr) line(previous->x, previous->y, p.x, p.y, colour);
    previous = &p;
  }
}

// A turtle string that starts at (x, y) of the frame.
void turtle(int x, int y, const std::string& path) {
  // "bm" moves without drawing. With the frame at (12, 132), a start of (50, 30) and the path "c3
  // e6 f6" give "bm62,162c3 e6 f6". The path sets its own colour with c.
  draw_path("bm" + std::to_string(origin_x + x) + "," + std::to_string(origin_y + y) + path);
}

// Steps along the longer of the two spans, so the line has no holes at any slope. The pattern
// starts anew on each call, so each piece of a bent line begins with a dash.
void dashed(int x1, int y1, int x2, int y2, int colour) {
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (int s = 0; s <= steps; ++s) {
    // Four steps drawn, two left out.
    if (s % 6 >= 4) continue;
    // Both ends on one point give no steps; the test avoids dividing by zero.
    const double t = steps == 0 ? 0 : static_cast<double>(s) / steps;
    const int x = static_cast<int>(std::lround(x1 + t * (x2 - x1)));
    const int y = static_cast<int>(std::lround(y1 + t * (y2 - y1)));
    set_pixel(origin_x + x, origin_y + y, colour);
    // A second pixel to the right thickens the dash, so the line reaches one column beyond its
    // larger x.
    set_pixel(origin_x + x + 1, origin_y + y, colour);
  }
}

int colour_at(int x, int y) { return quizkit::point(origin_x + x, origin_y + y); }

void dot(int x, int y, int colour) { set_pixel(origin_x + x, origin_y + y, colour); }

// The ring comes first, as it is the wall for the fill. Since that wall has the circle's own
// colour, anything else inside is covered.
void filled_circle(int x, int y, int r, int colour) {
  ring(x, y, r, colour);
  fill(x, y, colour, colour);
}

// An arrow from (x1, y1) whose head is at (x2, y2).
void arrow(int x1, int y1, int x2, int y2) {
  line(x1, y1, x2, y2, kMark);
  // The angle looks back from the head to the tail, and the two barbs turn half a radian to either
  // side of it. For the arrow from (86, 38) to (104, 38) they end at (100, 40) and (100, 36).
  const double angle = std::atan2(y1 - y2, x1 - x2);
  for (double turn : {-0.5, 0.5}) {
    const int hx = x2 + static_cast<int>(std::lround(5 * std::cos(angle + turn)));
    const int hy = y2 + static_cast<int>(std::lround(5 * std::sin(angle + turn)));
    line(x2, y2, hx, hy, kMark);
  }
}

// The tips start at the top and go round in fifths of a turn; their heights are flattened like the
// circles.
void star(int x, int y, int r, int colour) {
  point tips[5];
  for (int k = 0; k < 5; ++k) {
    const double angle = -std::numbers::pi / 2 + k * 2 * std::numbers::pi / 5;
    tips[k] = {x + static_cast<int>(std::lround(r * std::cos(angle))),
               y + static_cast<int>(std::lround(r * kRound * std::sin(angle)))};
  }
  // Joining each tip to the next but one draws the star in the order 0-2-4-1-3-0, with its lines
  // crossing inside.
  for (int k = 0; k < 5; ++k) {
    const point& a = tips[k];
    const point& b = tips[(k + 2) % 5];
    line(a.x, a.y, b.x, b.y, colour);
  }
}

void globe() { ring(kGlobeX, kGlobeY, kGlobeRadius, kShore); }

// Half the width of the globe's inside on the row dy from its middle.
int globe_half_width(int dy) {
  // Must round as the globe's own height does, to 27, or the rows would miss the ring.
  const double ry = std::round(kGlobeRadius * kRound);
  const double t = dy / ry;
  // The last pixel is taken off to leave the brown ring intact: the middle row gets 31, columns 29
  // to 91, and the row 18 away gets 23. Beyond 27 rows the max keeps the root from a negative
  // number and the result is -1, so callers stay within 27.
  return static_cast<int>(std::lround(kGlobeRadius * std::sqrt(std::max(0.0, 1 - t * t)))) - 1;
}

void globe_row(int dy, int colour) {
  const int half = globe_half_width(dy);
  line(kGlobeX - half, kGlobeY + dy, kGlobeX + half, kGlobeY + dy, colour);
}

// Stays one pixel inside the frame. Its top row, 48, is where the hills that stand on it have
// their base.
void ground() { block(1, 48, 118, 58, kLand); }

void grass_tuft(int x, int y) {
  line(x, y, x - 2, y - 3, kShore);
  line(x, y, x, y - 4, kShore);
  line(x, y, x + 2, y - 3, kShore);
}

// ---------------------------------------------------------------------------
// The pictures

void peninsula() {
  // Runs from the frame's top to its bottom, so the frame's left side closes the land. One fill
  // covers it all, as the neck at column 30 is open between rows 22 and 38.
  outline(
      {{30, 0}, {30, 22}, {84, 22}, {92, 24}, {97, 30}, {92, 36}, {84, 38}, {30, 38}, {30, 59}});
  fill(10, 30, kLand);
}

void island() {
  outline({{30, 30},
           {36, 18},
           {52, 12},
           {72, 14},
           {88, 20},
           {92, 32},
           {82, 44},
           {60, 48},
           {40, 44},
           {30, 30}});
  fill(60, 34, kLand);
  turtle(50, 30, "c3 e6 f6");
  turtle(66, 36, "c3 e4 f4");
}

void isthmus() {
  outline({{6, 8},
           {28, 5},
           {40, 14},
           {44, 27},
           {76, 27},
           {80, 14},
           {92, 6},
           {114, 8},
           {114, 52},
           {92, 55},
           {80, 46},
           {76, 33},
           {44, 33},
           {40, 46},
           {28, 55},
           {6, 52},
           {6, 8}});
  // One fill reaches both lands, through rows 28 to 32 of the strip between them.
  fill(20, 30, kLand);
}

void strait() {
  // Each shore is closed by the frame and needs a fill of its own; rows 23 to 35 between them stay
  // black as the water.
  outline({{25, 0}, {45, 22}, {75, 22}, {95, 0}});
  fill(60, 10, kLand);
  outline({{25, 59}, {45, 36}, {75, 36}, {95, 59}});
  fill(60, 50, kLand);
  block(54, 28, 64, 30, kMark);
  line(59, 24, 59, 27, kShore);
}

// A bay opens wide: the shore curves in, and the water is widest where it
// meets the sea.
void bay() {
  outline({{0, 16},
           {12, 16},
           {20, 28},
           {34, 38},
           {50, 42},
           {70, 42},
           {86, 38},
           {100, 28},
           {108, 16},
           {119, 16}});
  fill(10, 50, kLand);
}

// A gulf reaches deep into the land through a narrow way in: land almost
// all around it.
void gulf() {
  // The water's lowest point is at row 55, which leaves rows 56 to 58 as the way for the single
  // fill from the left land to the right one. A deeper gulf would cut the right side off.
  outline({{0, 12},
           {50, 12},
           {52, 20},
           {30, 24},
           {14, 33},
           {12, 44},
           {24, 52},
           {60, 55},
           {96, 52},
           {108, 44},
           {106, 33},
           {90, 24},
           {68, 20},
           {70, 12},
           {119, 12}});
  fill(4, 40, kLand);
}

void delta() {
  outline({{0, 34}, {40, 34}, {52, 44}, {60, 54}, {68, 44}, {80, 34}, {119, 34}});
  fill(10, 10, kLand);
  // The streams are drawn after the land because the fill would paint over black. Two columns side
  // by side make the main river wider than its branches.
  line(60, 1, 60, 30, kWater);
  line(61, 1, 61, 30, kWater);
  line(60, 30, 44, 40, kWater);
  line(60, 30, 60, 56, kWater);
  line(61, 30, 76, 40, kWater);
}

void tributary() {
  fill(60, 30, kLand);
  block(1, 36, 118, 41, kWater);
  // Drawn twice, a pixel apart, for a stream two pixels wide. From (24, 1) the path comes to (44,
  // 36), the top row of the big river, so the two waters meet.
  turtle(24, 1, "c0 f6 d8 f10 d6 f4 d1");
  turtle(25, 1, "c0 f6 d8 f10 d6 f4 d1");
  arrow(86, 38, 104, 38);
}

// The spring's lake lies on the mountain's side, well below its peak.
void source() {
  ground();
  outline({{8, 48}, {48, 8}, {88, 48}, {8, 48}});
  fill(48, 30, kShore);
  // The lake uses black both as ring and as border, because the mountain around it is already
  // brown and a brown border would stop the fill at once.
  ring(52, 28, 7, kWater, .45);
  fill(52, 28, kWater, kWater);
  line(58, 30, 70, 40, kWater);
  line(59, 30, 71, 40, kWater);
  line(70, 40, 76, 49, kWater);
  line(76, 49, 100, 53, kWater);
  line(100, 53, 118, 54, kWater);
  arrow(14, 14, 42, 26);
}

// The river pours into the sea where the shore breaks; the arrow's tip is
// at that break.
void mouth() {
  outline({{86, 0}, {82, 14}, {88, 26}, {84, 40}, {90, 59}});
  fill(10, 10, kLand);
  // Cuts the river through land and shore. This must follow the fill: with the shore already
  // broken, the green would run out into the sea.
  block(1, 27, 90, 32, kWater);
  arrow(110, 50, 91, 31);
}

// Near walls of brown rock, the far wall in their shade between them and
// the river on the floor: the river stays apart from the sky.
void canyon() {
  outline({{0, 14},
           {44, 14},
           {48, 26},
           {46, 40},
           {52, 54},
           {68, 54},
           {74, 40},
           {72, 26},
           {76, 14},
           {119, 14}});
  constexpr int kFarRim = 19;
  // Closes the gap between the walls at the top, so that the red fill below stays out of the sky.
  // The brown fill covers both walls, since they join under the floor at row 54.
  line(40, kFarRim, 80, kFarRim, kShore);
  fill(10, 40, kShore);
  fill(60, 30, kMark, kShore);
  line(1, 13, 118, 13, kLand);
  line(46, kFarRim - 1, 74, kFarRim - 1, kLand);
  constexpr int kRiverTop = 47;
  for (int y = kFarRim; y <= 53; ++y) {
    for (int x = 44; x <= 76; ++x) {
      // The red fill serves as a mask: just its pixels change, so the sloping walls keep their
      // shape without any sums for their edges.
      if (colour_at(x, y) != kMark) continue;
      if (y >= kRiverTop) {
        dot(x, y, kWater);
      } else if ((x + y) % 2 == 0) {
        // Every other pixel turns brown and the rest stay red, like a chessboard: (60, 30) becomes
        // brown, (61, 30) does not.
        dot(x, y, kShore);
      }
    }
  }
  // The layers in the rock come after the loop above. They reach columns 44 to 46 and 74 to 76,
  // which it visits, and their red ends would be recoloured there.
  for (int y : {24, 36}) {
    line(1, y, 46, y, kMark);
    line(74, y, 118, y, kMark);
  }
  turtle(56, 50, "c3 e1 f1 e1 f1");
  filled_circle(100, 6, 4, kMark);
}

void plateau() {
  ground();
  outline({{8, 48}, {16, 16}, {104, 16}, {112, 48}, {8, 48}});
  fill(60, 30, kShore);
  line(17, 15, 103, 15, kLand);
}

void mesa() {
  ground();
  // The flat top is 24 pixels wide against the plateau's 88, so the two pictures show the
  // difference that the definition tells.
  outline({{42, 48}, {48, 20}, {72, 20}, {78, 48}, {42, 48}});
  fill(60, 34, kShore);
  line(49, 19, 71, 19, kLand);
  line(94, 34, 94, 47, kLand);
  line(90, 38, 90, 42, kLand);
  line(90, 42, 94, 42, kLand);
  line(98, 36, 98, 40, kLand);
  line(94, 40, 98, 40, kLand);
  filled_circle(16, 10, 5, kMark);
}

void valley() {
  outline({{0, 10}, {16, 6}, {30, 20}, {44, 40}, {76, 40}, {90, 20}, {104, 6}, {119, 10}});
  fill(4, 50, kShore);
  // The floor widens by a pixel on each side every two rows: columns 44 to 76 on row 41, 36 to 84
  // on row 58.
  for (int y = 41; y <= 58; ++y) line(44 - (y - 41) / 2, y, 76 + (y - 41) / 2, y, kLand);
  turtle(60, 41, "c0 d4 g3 d4 f3 d4");
}

// The ice, speckled green on the brown rock, caps the peak and flows down in
// a tongue bent by its cracks, melting into a pool at its foot.
void glacier() {
  ground();
  outline({{4, 50}, {44, 6}, {100, 50}, {4, 50}});
  fill(44, 30, kShore);
  // The tongue leans two pixels to the right for every five rows: column 44 on row 6, column 60 at
  // the snout.
  const auto tongue_middle = [](int y) { return 44 + (y - 6) * 2 / 5; };
  constexpr int kSnout = 47;
  for (int y = 1; y <= kSnout; ++y) {
    // Half the ice's width: 20 for the cap above row 18, 9 along the tongue, then 7, 5, 4 and 2 on
    // the last four rows for a rounded end.
    const int half = y < 18 ? 20 : y > kSnout - 4 ? 8 - (y - (kSnout - 4)) * 3 / 2 : 9;
    for (int x = tongue_middle(y) - half; x <= tongue_middle(y) + half; ++x) {
      // The test for brown trims the wide cap to the mountain's slopes, so no ice hangs in the
      // sky.
      if (colour_at(x, y) == kShore && (x + y) % 2 == 0) dot(x, y, kLand);
    }
  }
  for (int y : {20, 28, 36}) {
    const int m = tongue_middle(y);
    line(m - 5, y - 1, m, y + 1, kWater);
    line(m, y + 1, m + 5, y - 1, kWater);
  }
  ring(tongue_middle(kSnout) + 2, 53, 10, kWater, .3);
  fill(tongue_middle(kSnout) + 2, 53, kWater, kWater);
  arrow(82, 14, 92, 30);
}

void prairie() {
  line(1, 24, 118, 24, kShore);
  fill(60, 40, kLand);
  for (int row = 0; row < 3; ++row) {
    // Each row of tufts starts 6 pixels further right than the one above, so they do not stand in
    // columns.
    for (int x = 8 + 6 * row; x < 114; x += 18) grass_tuft(x, 32 + 10 * row);
  }
  filled_circle(100, 10, 6, kMark);
}

void desert() {
  outline({{0, 34}, {16, 28}, {34, 34}, {54, 26}, {76, 34}, {96, 28}, {119, 32}});
  fill(60, 50, kShore);
  filled_circle(20, 10, 6, kMark);
  block(87, 22, 89, 52, kLand);
  line(82, 30, 82, 36, kLand);
  line(82, 36, 86, 36, kLand);
  line(94, 26, 94, 32, kLand);
  line(90, 32, 94, 32, kLand);
}

void swamp() {
  line(1, 22, 118, 22, kShore);
  fill(60, 40, kLand);
  ring(34, 38, 16, kShore, .3);
  fill(34, 38, kWater);
  ring(84, 48, 18, kShore, .25);
  fill(84, 48, kWater);
  for (int x : {60, 104}) {
    line(x, 8, x, 30, kShore);
    line(x + 1, 8, x + 1, 30, kShore);
    // The crown comes after the trunk, and its fill stops at green, so it covers the trunk's upper
    // end.
    ring(x, 8, 8, kLand, .6);
    fill(x, 8, kLand, kLand);
  }
  for (int x : {14, 18, 52, 64}) line(x, 36, x - 1, 30, kShore);
}

void harbor() {
  outline({{0, 6},
           {38, 6},
           {38, 12},
           {22, 18},
           {18, 30},
           {28, 44},
           {92, 44},
           {102, 30},
           {98, 18},
           {82, 12},
           {82, 6},
           {119, 6}});
  fill(4, 54, kLand);
  block(48, 30, 64, 33, kMark);
  line(56, 18, 56, 29, kShore);
  // The sail is a closed triangle: down right to (63, 25), left to (57, 25) and back up beside the
  // mast.
  turtle(57, 19, "c2 f6 l6 u6");
  block(80, 35, 99, 36, kShore);
}

void coast() {
  outline({{52, 0}, {46, 12}, {54, 24}, {46, 38}, {52, 50}, {48, 59}});
  fill(100, 30, kLand);
  // Repeats the shore one, two and three pixels inland, over the green, to make a sandy beach of
  // it.
  for (int shift = 1; shift <= 3; ++shift) {
    outline({{52 + shift, 0},
             {46 + shift, 12},
             {54 + shift, 24},
             {46 + shift, 38},
             {52 + shift, 50},
             {48 + shift, 59}});
  }
  for (const point& wave : {point{8, 10}, point{24, 22}, point{10, 34}, point{26, 46}}) {
    turtle(wave.x, wave.y, "c3 e1 f1 e1 f1");
  }
}

void border() {
  fill(60, 30, kLand);
  const point path[] = {{56, 1}, {62, 12}, {54, 24}, {62, 36}, {56, 46}, {62, 58}};
  // Six points make five pieces; the 6 here must follow the length of path.
  for (int k = 0; k + 1 < 6; ++k) dashed(path[k].x, path[k].y, path[k + 1].x, path[k + 1].y, kMark);
  block(26, 20, 28, 22, kShore);
  block(90, 38, 92, 40, kShore);
}

void capital() {
  outline({{18, 8}, {100, 8}, {102, 24}, {96, 40}, {104, 52}, {20, 52}, {16, 30}, {18, 8}});
  fill(60, 20, kLand);
  star(56, 30, 8, kMark);
  for (const point& town : {point{30, 18}, point{84, 44}, point{88, 18}, point{34, 44}}) {
    block(town.x, town.y, town.x + 1, town.y + 1, kShore);
  }
}

void continent() {
  outline({{10, 10},
           {30, 4},
           {60, 6},
           {86, 4},
           {104, 10},
           {100, 20},
           {88, 24},
           {80, 34},
           {70, 38},
           {62, 46},
           {58, 56},
           {52, 50},
           {46, 40},
           {30, 34},
           {20, 24},
           {12, 20},
           {10, 10}});
  fill(50, 20, kLand);
  // An island beside the continent, with a shore of its own; the continent's fill cannot reach it.
  ring(110, 7, 5, kShore);
  fill(110, 7, kLand);
}

void compass_rose() {
  outline({{34, 30}, {60, 27}, {86, 30}, {60, 33}, {34, 30}});
  fill(50, 30, kShore, kShore);
  fill(70, 30, kShore, kShore);
  // The red needle is drawn after the brown one and filled up to its own red edge, so it covers
  // the brown where they cross.
  outline({{60, 10}, {64, 30}, {60, 50}, {56, 30}, {60, 10}}, kMark);
  fill(60, 20, kMark, kMark);
  fill(60, 40, kMark, kMark);
  ring(60, 30, 18, kShore);
  turtle(57, 8, "c3 u6 f6 u6");
  turtle(63, 52, "c3 l6 d3 r6 d3 l6");
  turtle(95, 27, "c3 l5 d6 r5");
  turtle(90, 30, "c3 r4");
  turtle(24, 27, "c3 d6 e3 f3 u6");
}

void equator() {
  globe();
  ring(48, 18, 8, kShore, .7);
  fill(48, 18, kLand);
  ring(72, 42, 7, kShore, .7);
  fill(72, 42, kLand);
  // Two rows, 30 and 31, make the line stand out; drawn last, it also runs over any land in its
  // way.
  globe_row(0, kMark);
  globe_row(1, kMark);
}

void latitude() {
  globe();
  for (int dy : {-18, -9, 0, 9, 18}) globe_row(dy, kMark);
}

void longitude() {
  globe();
  const int ry = static_cast<int>(std::lround(kGlobeRadius * kRound));
  // The aspect is 27 / r, about 2.45 and 1.23, so both ellipses keep the globe's height while
  // their widths differ, and all the lines meet at the poles.
  for (int r : {11, 22}) ring(kGlobeX, kGlobeY, r, kMark, static_cast<double>(ry) / r);
  line(kGlobeX, kGlobeY - ry, kGlobeX, kGlobeY + ry, kMark);
}

void hemisphere() {
  globe();
  // The middle row is brown at first, to stop the green fill from running into the southern half,
  // and is then drawn again in red. With red from the start, the whole globe would turn green.
  globe_row(0, kShore);
  fill(kGlobeX, kGlobeY - 10, kLand);
  globe_row(0, kMark);
  arrow(104, 8, 86, 14);
}

}  // namespace

// Every word fits a balloon line (kWordLimit) and no definition names its
// own word; where one names another word (canyon's valley, mesa's plateau),
// the two are never offered together.
const term_row kTerms[] = {
    {"peninsula", "Land with water on three sides, joined to a bigger piece of land on the fourth.",
     peninsula},
    {"island", "Land with water all the way around it.", island},
    {"isthmus", "A thin strip of land with water on both sides that joins two bigger lands.",
     isthmus},
    {"strait", "A narrow strip of water that joins two bigger bodies of water.", strait},
    {"bay", "A part of a sea or lake where the shore curves in, wide open to the water beyond.",
     bay},
    {"gulf", "A part of a sea that reaches deep into the land, with land almost all around it.",
     gulf},
    {"delta",
     "Flat land where a river splits into small streams and drops its mud as it meets a sea or a "
     "lake.",
     delta},
    {"tributary", "A smaller river or stream that flows into a bigger river.", tributary},
    {"source", "The place where a river begins, often a spring or a lake high in the hills.",
     source},
    {"mouth", "The place where a river ends and pours into a lake, a sea or an ocean.", mouth},
    {"canyon", "A deep, narrow valley with steep rock sides, cut by a river over a long time.",
     canyon},
    {"plateau", "A wide, high area of flat land with steep sides.", plateau},
    {"mesa", "A hill with a flat top and steep sides. It is smaller than a plateau.", mesa},
    {"valley", "Low land between hills or mountains, often with a river running through it.",
     valley},
    {"glacier", "A huge river of ice that moves very slowly down a mountain or across the land.",
     glacier},
    {"prairie", "Wide, flat land covered with tall grass and very few trees.", prairie},
    {"desert", "A very dry place that gets little rain, where few plants can grow.", desert},
    {"swamp", "Low, wet land covered with shallow water, trees and bushes.", swamp},
    {"harbor", "A sheltered place of deep water by the shore where ships can stay safe.", harbor},
    {"coast", "The land along the edge of a sea or an ocean.", coast},
    {"border",
     "A line on the land or water, shown on maps, where one state or country ends and the next "
     "begins.",
     border},
    {"capital", "The city where the leaders of a state or a country meet and make its laws.",
     capital},
    {"continent", "One of the seven very large areas of land on the Earth, like North America.",
     continent},
    {"compass rose", "A drawing on a map that shows which way is north, south, east and west.",
     compass_rose},
    {"equator", "An imaginary line around the middle of the Earth, halfway between the poles.",
     equator},
    {"latitude", "How far north or south a place is, measured by lines that run east and west.",
     latitude},
    {"longitude", "How far east or west a place is, measured by lines that run from pole to pole.",
     longitude},
    {"hemisphere", "Half of the Earth, like the northern half or the western half.", hemisphere},
};
// Follows the table by itself, 28 rows now. It must not fall below kRoundQuestions: start draws
// until it has that many different terms and would never end.
const int kTermCount = static_cast<int>(sizeof kTerms / sizeof kTerms[0]);

// Looks for the word anywhere in the text, in lower case on both sides. It works one way: canyon's
// definition names valley, but valley's does not name canyon. pick_choices asks it for the term in
// question against every word.
bool definition_names(int term, int other) {
  std::string definition = kTerms[term].definition;
  std::string word = kTerms[other].word;
  for (std::string* text : {&definition, &word}) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return definition.find(word) != std::string::npos;
}

// A number outside the table leaves the screen as it is. Otherwise the origin is set first, since
// block and the picture's function depend on it, and the black block then wipes whatever stood in
// the frame, such as the question mark of ask_question.
void draw_term_picture(int i, int x, int y) {
  if (i < 0 || i >= kTermCount) return;
  origin_x = x;
  origin_y = y;
  block(0, 0, kPictureWidth - 1, kPictureHeight - 1, kWater);
  // The frame closes every fill below: they all stop at brown.
  draw_line(x, y, x + kPictureWidth - 1, y + kPictureHeight - 1, kShore, line_kind::box);
  kTerms[i].draw();
}

}  // namespace terms
