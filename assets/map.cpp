// The states quiz's outline map, drawn from the Census boundaries of the 48
// states: projected, fitted onto the quiz's points, warped so that each
// point lies well inside its own state, and rasterised into closed areas.
#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>

#include "assets/assets.h"
#include "statequiz/map_areas.h"
#include "statequiz/statequiz.h"

namespace assets {

namespace {

struct Point {
  double x = 0, y = 0;
};
using Ring = std::vector<Point>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kPixels = kWidth * kHeight;

// Where the outline may reach: inside the screen's edge and below the title
// strip, so that the background fill can go all around it.
constexpr double kLeft = 1, kRight = 318, kTop = 16, kBottom = 198;
// How far inside its state a point's anchor must lie before the warp.
constexpr double kAnchorDepth = 2.5;
constexpr double kLeastAnchorDepth = 1.5;
// How far the anchors go from the affine image of a point to the real
// capital: the rest keeps the warp gentle.
constexpr double kAnchorShare = 0.8;
// Islands and bits of coast smaller than this are dropped; larger ones are
// joined to their state across at most kLongestBridge pixels of water, or
// else across a neck of at most kLongestNeck pixels of a neighbour. 7 keeps
// Virginia's Eastern Shore (11 pixels) and western Maryland (7).
constexpr int kSmallestPart = 7;
constexpr int kLongestBridge = 6;
constexpr int kLongestNeck = 4;
// Pieces of a state's inside cut off by its borders that are smaller than
// this become border; larger ones are joined again.
constexpr int kSmallestInside = 6;

// Magnifying lenses over crowded coasts: centre (lon, lat), radius in
// pixels, magnification at the centre.
struct Lens {
  double lon, lat, radius, power;
};
constexpr Lens kLenses[] = {
    {-71.6, 41.8, 11, 1.6},  // southern New England
    {-75.6, 38.8, 9, 1.5},   // the Delmarva peninsula
};

nlohmann::json read_json(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail({file, 0}, "cannot be read");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    fail({file, 0}, std::string("is not valid JSON: ") + error.what());
  }
}

Point lon_lat(const nlohmann::json& pair, const std::string& file, const std::string& what) {
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
    fail({file, 0}, what + " holds a point that is not [longitude, latitude]");
  }
  const double lon = pair[0].get<double>(), lat = pair[1].get<double>();
  if (lon < -180 || lon > 180 || lat < -90 || lat > 90) {
    fail({file, 0}, what + " holds a point off the globe");
  }
  return {lon, lat};
}

// Albers equal-area conic with standard parallels 29.5 and 45.5 degrees,
// centred on 96 W, 37.5 N: the usual projection of the contiguous states.
Point albers(Point p) {
  const double r = kPi / 180;
  const double phi1 = 29.5 * r, phi2 = 45.5 * r, phi0 = 37.5 * r, lambda0 = -96 * r;
  const double n = (std::sin(phi1) + std::sin(phi2)) / 2;
  const double c = std::cos(phi1) * std::cos(phi1) + 2 * n * std::sin(phi1);
  const double rho0 = std::sqrt(c - 2 * n * std::sin(phi0)) / n;
  const double rho = std::sqrt(c - 2 * n * std::sin(p.y * r)) / n;
  const double theta = n * (p.x * r - lambda0);
  return {rho * std::sin(theta), rho0 - rho * std::cos(theta)};
}

// Solves a x = b in place by Gaussian elimination with partial pivoting.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    size_t pivot = i;
    for (size_t k = i + 1; k < n; ++k) {
      if (std::fabs(a[k][i]) > std::fabs(a[pivot][i])) pivot = k;
    }
    if (std::fabs(a[pivot][i]) < 1e-12) fail({"map", 0}, "the map's fit has no solution");
    std::swap(a[i], a[pivot]);
    std::swap(b[i], b[pivot]);
    for (size_t k = i + 1; k < n; ++k) {
      const double f = a[k][i] / a[i][i];
      for (size_t j = i; j < n; ++j) a[k][j] -= f * a[i][j];
      b[k] -= f * b[i];
    }
  }
  std::vector<double> x(n);
  for (size_t i = n; i-- > 0;) {
    double s = b[i];
    for (size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
    x[i] = s / a[i][i];
  }
  return x;
}

struct Affine {
  double a, b, c, d, e, f;
  Point operator()(Point p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// Least squares fit of from[i] onto to[i].
Affine fit_affine(const std::vector<Point>& from, const std::vector<Point>& to) {
  std::vector<std::vector<double>> m(3, std::vector<double>(3, 0));
  std::vector<double> bx(3, 0), by(3, 0);
  for (size_t i = 0; i < from.size(); ++i) {
    const double v[3] = {from[i].x, from[i].y, 1};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += v[r] * v[c];
      bx[r] += v[r] * to[i].x;
      by[r] += v[r] * to[i].y;
    }
  }
  const std::vector<double> x = solve(m, bx), y = solve(m, by);
  return {x[0], x[1], x[2], y[0], y[1], y[2]};
}

Point apply_lenses(Point p, const std::vector<std::pair<Point, const Lens*>>& lenses) {
  for (const auto& [centre, lens] : lenses) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double u = (dx * dx + dy * dy) / (lens->radius * lens->radius);
    const double grow = 1 + (lens->power - 1) * std::exp(-u);
    p = {centre.x + dx * grow, centre.y + dy * grow};
  }
  return p;
}

// A thin-plate spline through pairs of points, slightly smoothed.
struct Spline {
  std::vector<Point> from;
  std::vector<double> wx, wy;  // one weight per point, then the affine part

  static double kernel(double r2) { return r2 <= 0 ? 0 : 0.5 * r2 * std::log(r2); }

  Point operator()(Point p) const {
    const size_t n = from.size();
    double x = wx[n] + wx[n + 1] * p.x + wx[n + 2] * p.y;
    double y = wy[n] + wy[n + 1] * p.x + wy[n + 2] * p.y;
    for (size_t i = 0; i < n; ++i) {
      const double dx = p.x - from[i].x, dy = p.y - from[i].y;
      const double k = kernel(dx * dx + dy * dy);
      x += wx[i] * k;
      y += wy[i] * k;
    }
    return {x, y};
  }
};

Spline fit_spline(const std::vector<Point>& from, const std::vector<Point>& to) {
  const size_t n = from.size();
  std::vector<std::vector<double>> m(n + 3, std::vector<double>(n + 3, 0));
  std::vector<double> bx(n + 3, 0), by(n + 3, 0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      const double dx = from[i].x - from[j].x, dy = from[i].y - from[j].y;
      m[i][j] = Spline::kernel(dx * dx + dy * dy);
    }
    m[i][i] += 0.5;  // smoothing
    const double row[3] = {1, from[i].x, from[i].y};
    for (int k = 0; k < 3; ++k) {
      m[i][n + k] = row[k];
      m[n + k][i] = row[k];
    }
    bx[i] = to[i].x;
    by[i] = to[i].y;
  }
  return Spline{from, solve(m, bx), solve(m, by)};
}

bool inside_rings(const std::vector<Ring>& rings, Point p) {
  bool inside = false;
  for (const Ring& ring : rings) {
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Point a = ring[i], b = ring[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

double distance_to_rings(const std::vector<Ring>& rings, Point p) {
  double best = 1e300;
  for (const Ring& ring : rings) {
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Point a = ring[j], b = ring[i];
      const double vx = b.x - a.x, vy = b.y - a.y;
      const double length2 = vx * vx + vy * vy;
      double t = length2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / length2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double dx = a.x + t * vx - p.x, dy = a.y + t * vy - p.y;
      best = std::min(best, dx * dx + dy * dy);
    }
  }
  return std::sqrt(best);
}

// The place nearest to start that lies at least kAnchorDepth inside the
// rings, or the deepest one near it when the state is too thin there.
Point move_inside(const std::vector<Ring>& rings, Point start, const std::string& name) {
  auto depth = [&](Point p) { return inside_rings(rings, p) ? distance_to_rings(rings, p) : -1; };
  if (depth(start) >= kAnchorDepth) return start;
  Point best = start, deepest = start;
  double best_distance = 1e300, deepest_depth = depth(start);
  constexpr double kStep = 0.25;
  constexpr int kReach = 48;  // 12 pixels each way
  for (int j = -kReach; j <= kReach; ++j) {
    for (int i = -kReach; i <= kReach; ++i) {
      const Point p{start.x + i * kStep, start.y + j * kStep};
      const double d = depth(p);
      const double distance = std::hypot(p.x - start.x, p.y - start.y);
      if (d >= kAnchorDepth && distance < best_distance) {
        best = p;
        best_distance = distance;
      }
      if (d > deepest_depth) {
        deepest = p;
        deepest_depth = d;
      }
    }
  }
  if (best_distance < 1e300) return best;
  if (deepest_depth < kLeastAnchorDepth) {
    fail({"map", 0}, name + " is too thin near its point for the map");
  }
  return deepest;
}

// Pixel centres inside the rings (even-odd), one scan line at a time.
void rasterise(const std::vector<Ring>& rings, int id, std::array<int8_t, kPixels>& region) {
  std::vector<double> crossings;
  for (int y = 0; y < kHeight; ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (const Ring& ring : rings) {
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point a = ring[j], b = ring[i];
        if ((a.y > cy) != (b.y > cy)) {
          crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int first = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
      const int last =
          std::min(kWidth - 1, static_cast<int>(std::ceil(crossings[k + 1] - 0.5)) - 1);
      for (int x = first; x <= last; ++x) {
        int8_t& r = region[y * kWidth + x];
        if (r < 0) r = static_cast<int8_t>(id);
      }
    }
  }
}

constexpr int kStep4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// 4-connected parts of the pixels for which keep(i) holds; part[i] is the
// part's number or -1.
template <typename Keep>
int label_parts(Keep keep, std::vector<int>& part) {
  part.assign(kPixels, -1);
  int count = 0;
  std::vector<int> stack;
  for (int start = 0; start < kPixels; ++start) {
    if (part[start] >= 0 || !keep(start)) continue;
    part[start] = count;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      for (const auto& s : kStep4) {
        const int x = i % kWidth + s[0], y = i / kWidth + s[1];
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        const int n = y * kWidth + x;
        if (part[n] < 0 && keep(n)) {
          part[n] = count;
          stack.push_back(n);
        }
      }
    }
    ++count;
  }
  return count;
}

int point_index(const state_row& row) { return row.y * kWidth + row.x; }

// A part too small to keep goes into the sea when it touches water, else
// to the state it shares the most edges with.
void drop_part(std::array<int8_t, kPixels>& region, const std::vector<int>& part, int p) {
  std::vector<int> edges(kStateCount, 0);
  bool wet = false;
  for (int i = 0; i < kPixels; ++i) {
    if (part[i] != p) continue;
    for (const auto& d : kStep4) {
      const int x = i % kWidth + d[0], y = i / kWidth + d[1];
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        wet = true;
        continue;
      }
      const int n = y * kWidth + x;
      if (part[n] == p) continue;
      if (region[n] < 0) wet = true;
      if (region[n] >= 0 && region[n] != region[i]) ++edges[region[n]];
    }
  }
  const int8_t to =
      wet ? -1 : static_cast<int8_t>(std::max_element(edges.begin(), edges.end()) - edges.begin());
  for (int i = 0; i < kPixels; ++i) {
    if (part[i] == p) region[i] = to;
  }
}

// The shortest way from the home part to another part of at least
// kSmallestPart pixels, through at most `longest` pixels that `crossable`
// allows; empty when there is none. The way's first pixel is the one beside
// the part reached.
template <typename Crossable>
std::vector<int> find_bridge(const std::vector<int>& part, const std::vector<int>& sizes, int home,
                             int longest, Crossable crossable) {
  std::vector<int> from(kPixels, -2);
  std::vector<int> steps(kPixels, 0);
  std::deque<int> queue;
  for (int i = 0; i < kPixels; ++i) {
    if (part[i] == home) {
      from[i] = -1;
      queue.push_back(i);
    }
  }
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    for (const auto& d : kStep4) {
      const int x = i % kWidth + d[0], y = i / kWidth + d[1];
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const int n = y * kWidth + x;
      if (from[n] != -2) continue;
      if (part[n] >= 0 && part[n] != home && sizes[part[n]] >= kSmallestPart) {
        std::vector<int> way;
        for (int w = i; w >= 0 && part[w] != home; w = from[w]) way.push_back(w);
        return way;
      }
      if (part[n] >= 0 || steps[i] >= longest || !crossable(n)) continue;
      from[n] = i;
      steps[n] = steps[i] + 1;
      queue.push_back(n);
    }
  }
  return {};
}

// Whether the pixels of state s, less those in `taken`, still make one part.
bool stays_whole(const std::array<int8_t, kPixels>& region, int s, const std::vector<int>& taken) {
  std::vector<uint8_t> gone(kPixels, 0);
  for (int i : taken) gone[i] = 1;
  std::vector<int> part;
  return label_parts([&](int i) { return region[i] == s && !gone[i]; }, part) <= 1;
}

// Keeps each state's part around its point and joins its other parts of
// kSmallestPart pixels or more to it: over the shortest way through water
// (Michigan's peninsulas meet at the Straits, Virginia's Eastern Shore
// across the bay's mouth), or else over a neck of a few pixels of a
// neighbour that stays whole (western Maryland). The rest is dropped: into
// the sea where it touches water, else to the neighbour it borders most, so
// that no lake opens where there is land.
void join_or_drop_parts(std::array<int8_t, kPixels>& region) {
  for (int s = 0; s < kStateCount; ++s) {
    for (int round = 0; round < 8; ++round) {
      std::vector<int> part;
      const int parts = label_parts([&](int i) { return region[i] == s; }, part);
      const int home = part[point_index(kStateRows[s])];
      if (home < 0) fail({"map", 0}, std::string(kStateRows[s].name) + "'s point is outside it");
      if (parts == 1) break;
      std::vector<int> sizes(parts, 0);
      for (int i = 0; i < kPixels; ++i) {
        if (part[i] >= 0) ++sizes[part[i]];
      }
      std::vector<int> way =
          find_bridge(part, sizes, home, kLongestBridge, [&](int n) { return region[n] == -1; });
      if (way.empty()) {
        way = find_bridge(part, sizes, home, kLongestNeck, [&](int n) { return region[n] >= 0; });
        const bool donors_whole = std::all_of(
            way.begin(), way.end(), [&](int i) { return stays_whole(region, region[i], way); });
        if (!donors_whole) way.clear();
      }
      if (!way.empty()) {
        for (int i : way) region[i] = static_cast<int8_t>(s);
        continue;  // label again: the joined part is home now
      }
      for (int p = 0; p < parts; ++p) {
        if (p != home) drop_part(region, part, p);
      }
      break;
    }
  }
}

// Makes a state's border pixel inside again; what it bordered on takes the
// border instead.
void open_border(const std::array<int8_t, kPixels>& region, std::vector<uint8_t>& border, int i) {
  if (!border[i]) return;
  border[i] = 0;
  const int x = i % kWidth, y = i / kWidth;
  for (const auto& d : kStep4) {
    const int nx = x + d[0], ny = y + d[1];
    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
    const int n = ny * kWidth + nx;
    if (region[n] != region[i]) border[n] = 1;
  }
}

// Borders in colour 3 wherever two 4-adjacent pixels differ, on the larger
// state's side (on the state's side against water); the 3x3 block around
// each point kept inside, where the capital's plus is drawn; then thin necks
// opened again so that every state's inside is one area around its point.
void draw_borders(const std::array<int8_t, kPixels>& region, std::vector<uint8_t>& border) {
  std::vector<int> size(kStateCount, 0);
  for (int8_t r : region) {
    if (r >= 0) ++size[r];
  }
  auto larger = [&](int a, int b) {
    if (b < 0) return true;
    if (a < 0) return false;
    return size[a] != size[b] ? size[a] > size[b] : a < b;
  };
  border.assign(kPixels, 0);
  for (int i = 0; i < kPixels; ++i) {
    const int x = i % kWidth, y = i / kWidth;
    if (x + 1 < kWidth && region[i] != region[i + 1]) {
      border[larger(region[i], region[i + 1]) ? i : i + 1] = 1;
    }
    if (y + 1 < kHeight && region[i] != region[i + kWidth]) {
      border[larger(region[i], region[i + kWidth]) ? i : i + kWidth] = 1;
    }
  }
  std::vector<uint8_t> kept(kPixels, 0);
  for (int s = 0; s < kStateCount; ++s) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int i = point_index(kStateRows[s]) + dy * kWidth + dx;
        if (region[i] != s) {
          fail({"map", 0}, std::string(kStateRows[s].name) + " is too thin around its point");
        }
        open_border(region, border, i);
        kept[i] = 1;
      }
    }
  }
  // A border pixel next to another state's kept block must stay.
  auto must_stay = [&](int i) {
    const int x = i % kWidth, y = i / kWidth;
    for (const auto& d : kStep4) {
      const int nx = x + d[0], ny = y + d[1];
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      const int n = ny * kWidth + nx;
      if (kept[n] && region[n] != region[i]) return true;
    }
    return false;
  };
  // The border pixels along the cheapest way between the inside around the
  // point and another piece of it become inside.
  for (int pass = 0; pass < 20; ++pass) {
    bool changed = false;
    for (int s = 0; s < kStateCount; ++s) {
      std::vector<int> part;
      const int parts = label_parts([&](int i) { return region[i] == s && !border[i]; }, part);
      if (parts <= 1) continue;
      const int home = part[point_index(kStateRows[s])];
      if (home < 0) fail({"map", 0}, std::string(kStateRows[s].name) + "'s point is on a border");
      // Crumbs of inside along a border are not worth a way through it:
      // they become border.
      std::vector<int> sizes(parts, 0);
      for (int i = 0; i < kPixels; ++i) {
        if (part[i] >= 0) ++sizes[part[i]];
      }
      bool crumbs = false;
      for (int i = 0; i < kPixels; ++i) {
        if (part[i] >= 0 && part[i] != home && sizes[part[i]] < kSmallestInside) {
          border[i] = 1;
          part[i] = -1;
          crumbs = true;
        }
      }
      if (crumbs) {
        changed = true;
        continue;
      }
      std::vector<int> cost(kPixels, 1 << 30), from(kPixels, -1);
      std::deque<int> queue;
      for (int i = 0; i < kPixels; ++i) {
        if (part[i] == home) {
          cost[i] = 0;
          queue.push_back(i);
        }
      }
      int reached = -1;
      while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        if (part[i] >= 0 && part[i] != home) {
          reached = i;
          break;
        }
        for (const auto& d : kStep4) {
          const int x = i % kWidth + d[0], y = i / kWidth + d[1];
          if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
          const int n = y * kWidth + x;
          if (region[n] != s || (border[n] && must_stay(n))) continue;
          const int step = border[n] ? 1 : 0;
          if (cost[i] + step < cost[n]) {
            cost[n] = cost[i] + step;
            from[n] = i;
            if (step == 0) {
              queue.push_front(n);
            } else {
              queue.push_back(n);
            }
          }
        }
      }
      if (reached < 0) continue;
      for (int i = reached; i >= 0 && part[i] != home; i = from[i]) open_border(region, border, i);
      changed = true;
    }
    if (!changed) return;
  }
  fail({"map", 0}, "the map's borders do not settle");
}

}  // namespace

MapPicture draw_map(const std::string& assets_dir) {
  const std::string states_file = assets_dir + "/map/states.json";
  const std::string capitals_file = assets_dir + "/map/capitals.json";
  const nlohmann::json states = read_json(states_file);
  const nlohmann::json capitals = read_json(capitals_file);
  if (!states.contains("states") || !states["states"].is_object()) {
    fail({states_file, 0}, "has no \"states\" object");
  }
  if (!capitals.contains("capitals") || !capitals["capitals"].is_object()) {
    fail({capitals_file, 0}, "has no \"capitals\" object");
  }

  // Rings and capitals, projected.
  std::vector<std::vector<Ring>> rings(kStateCount);
  std::vector<Point> capital(kStateCount), target(kStateCount);
  for (int s = 0; s < kStateCount; ++s) {
    const std::string name = kStateRows[s].name;
    const auto entry = states["states"].find(name);
    if (entry == states["states"].end() || !entry->is_array() || entry->empty()) {
      fail({states_file, 0}, "has no outline for " + name);
    }
    for (const auto& ring : *entry) {
      if (!ring.is_array() || ring.size() < 3) fail({states_file, 0}, name + " has a bad ring");
      Ring projected;
      for (const auto& pair : ring) projected.push_back(albers(lon_lat(pair, states_file, name)));
      rings[s].push_back(std::move(projected));
    }
    const auto where = capitals["capitals"].find(name);
    if (where == capitals["capitals"].end()) fail({capitals_file, 0}, "has no capital for " + name);
    capital[s] = albers(lon_lat(*where, capitals_file, name));
    target[s] = {kStateRows[s].x + 0.5, kStateRows[s].y + 0.5};
  }

  // Affine fit of the capitals onto the points, then the lenses.
  const Affine affine = fit_affine(capital, target);
  std::vector<std::pair<Point, const Lens*>> lenses;
  for (const Lens& lens : kLenses) lenses.push_back({affine(albers({lens.lon, lens.lat})), &lens});
  auto place = [&](Point p) { return apply_lenses(affine(p), lenses); };
  std::vector<std::vector<Ring>> placed(kStateCount);
  for (int s = 0; s < kStateCount; ++s) {
    for (const Ring& ring : rings[s]) {
      Ring r;
      for (Point p : ring) r.push_back(place(p));
      placed[s].push_back(std::move(r));
    }
  }

  // One anchor per state, taken to its point by the warp.
  std::vector<Point> from, to;
  for (int s = 0; s < kStateCount; ++s) {
    const Point c = place(capital[s]);
    const Point start{target[s].x + kAnchorShare * (c.x - target[s].x),
                      target[s].y + kAnchorShare * (c.y - target[s].y)};
    from.push_back(move_inside(placed[s], start, kStateRows[s].name));
    to.push_back(target[s]);
  }

  // Pins hold the outline inside its frame and out of the places the quiz
  // draws over: the worst vertex beyond them is pinned just inside, until
  // none is left.
  auto keep_out = [](Point p, double margin) {
    Point q = p;
    q.x = std::clamp(q.x, kLeft + margin, kRight + 1 - margin);
    q.y = std::clamp(q.y, kTop + margin, kBottom + 1 - margin);
    for (const map_area& area : kMapKeepClear) {
      const double x1 = area.x1 - margin, x2 = area.x2 + 1 + margin;
      const double y1 = area.y1 - margin, y2 = area.y2 + 1 + margin;
      if (q.x <= x1 || q.x >= x2 || q.y <= y1 || q.y >= y2) continue;
      const double moves[4] = {q.x - x1, x2 - q.x, q.y - y1, y2 - q.y};
      const int best = static_cast<int>(std::min_element(moves, moves + 4) - moves);
      if (best == 0) q.x = x1;
      if (best == 1) q.x = x2;
      if (best == 2) q.y = y1;
      if (best == 3) q.y = y2;
    }
    return q;
  };
  Spline warp = fit_spline(from, to);
  for (int round = 0; round < 60; ++round) {
    double worst = 0.4;
    Point worst_from, worst_to;
    for (const auto& state : placed) {
      for (const Ring& ring : state) {
        for (Point p : ring) {
          const Point w = warp(p);
          const Point q = keep_out(w, 0.6);
          const double off = std::hypot(q.x - w.x, q.y - w.y);
          if (off > worst) {
            worst = off;
            worst_from = p;
            worst_to = keep_out(w, 1.2);
          }
        }
      }
    }
    if (worst <= 0.4) break;
    from.push_back(worst_from);
    to.push_back(worst_to);
    warp = fit_spline(from, to);
  }

  MapPicture map;
  map.region.fill(-1);
  for (int s = 0; s < kStateCount; ++s) {
    std::vector<Ring> warped;
    for (const Ring& ring : placed[s]) {
      Ring r;
      for (Point p : ring) r.push_back(warp(p));
      warped.push_back(std::move(r));
    }
    rasterise(warped, s, map.region);
  }
  join_or_drop_parts(map.region);
  std::vector<uint8_t> border;
  draw_borders(map.region, border);

  // Water that the map encloses is coloured like the sea will be after the
  // quiz's background fill; it is bounded by borders like everything else.
  std::vector<int> part;
  label_parts([&](int i) { return map.region[i] < 0 && !border[i]; }, part);
  const int sea = part[0];
  map.canvas.fill(0);
  for (int i = 0; i < kPixels; ++i) {
    if (border[i]) {
      map.canvas[i] = 3;
    } else if (map.region[i] < 0 && part[i] != sea) {
      map.canvas[i] = 2;
    }
  }
  return map;
}

}  // namespace assets

namespace assets {

namespace {

// A boundary point in hundredths of a degree, as the data is rounded.
struct GridPoint {
  long long x, y;
  bool operator<(const GridPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};
struct Segment {
  GridPoint a, b;
};

GridPoint grid_point(Point p) { return {std::llround(p.x * 100), std::llround(p.y * 100)}; }

// True when the two segments lie on one line and overlap for a positive
// length: a shared stretch of border, not a meeting at a point.
bool share_stretch(const Segment& s, const Segment& t) {
  const long long dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  auto cross = [&](GridPoint p) { return (p.x - s.a.x) * dy - (p.y - s.a.y) * dx; };
  if (cross(t.a) != 0 || cross(t.b) != 0) return false;
  auto along = [&](GridPoint p) { return (p.x - s.a.x) * dx + (p.y - s.a.y) * dy; };
  const long long length = dx * dx + dy * dy;
  const long long lo = std::max(0LL, std::min(along(t.a), along(t.b)));
  const long long hi = std::min(length, std::max(along(t.a), along(t.b)));
  return hi > lo;
}

}  // namespace

std::vector<std::vector<int>> find_neighbours(const std::string& assets_dir) {
  const std::string states_file = assets_dir + "/map/states.json";
  const nlohmann::json states = read_json(states_file);
  if (!states.contains("states") || !states["states"].is_object()) {
    fail({states_file, 0}, "has no \"states\" object");
  }
  std::vector<std::vector<Segment>> segments(kStateCount);
  std::vector<std::array<long long, 4>> box(kStateCount);  // x1, y1, x2, y2
  for (int s = 0; s < kStateCount; ++s) {
    const std::string name = kStateRows[s].name;
    const auto entry = states["states"].find(name);
    if (entry == states["states"].end() || !entry->is_array() || entry->empty()) {
      fail({states_file, 0}, "has no outline for " + name);
    }
    box[s] = {LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};
    for (const auto& ring : *entry) {
      if (!ring.is_array() || ring.size() < 3) fail({states_file, 0}, name + " has a bad ring");
      std::vector<GridPoint> points;
      for (const auto& pair : ring) points.push_back(grid_point(lon_lat(pair, states_file, name)));
      points.push_back(points.front());
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const GridPoint a = points[i], b = points[i + 1];
        if (a == b) continue;
        segments[s].push_back({a, b});
        box[s] = {std::min({box[s][0], a.x, b.x}), std::min({box[s][1], a.y, b.y}),
                  std::max({box[s][2], a.x, b.x}), std::max({box[s][3], a.y, b.y})};
      }
    }
  }
  std::vector<std::vector<int>> neighbours(kStateCount);
  for (int s = 0; s < kStateCount; ++s) {
    for (int t = s + 1; t < kStateCount; ++t) {
      if (box[s][0] > box[t][2] || box[t][0] > box[s][2] || box[s][1] > box[t][3] ||
          box[t][1] > box[s][3]) {
        continue;
      }
      bool shared = false;
      for (const Segment& a : segments[s]) {
        for (const Segment& b : segments[t]) {
          if (std::max(a.a.x, a.b.x) < std::min(b.a.x, b.b.x) ||
              std::max(b.a.x, b.b.x) < std::min(a.a.x, a.b.x) ||
              std::max(a.a.y, a.b.y) < std::min(b.a.y, b.b.y) ||
              std::max(b.a.y, b.b.y) < std::min(a.a.y, a.b.y)) {
            continue;
          }
          if (share_stretch(a, b)) {
            shared = true;
            break;
          }
        }
        if (shared) break;
      }
      if (!shared) continue;
      neighbours[s].push_back(t);
      neighbours[t].push_back(s);
    }
  }
  for (int s = 0; s < kStateCount; ++s) {
    if (neighbours[s].empty())
      fail({states_file, 0}, std::string(kStateRows[s].name) + " has no neighbour");
  }
  return neighbours;
}

void write_neighbours(const std::string& assets_dir, const std::string& path) {
  const std::vector<std::vector<int>> neighbours = find_neighbours(assets_dir);
  size_t most = 0;
  for (const auto& list : neighbours) most = std::max(most, list.size());
  std::string text =
      "// Made by zun_assetc from assets/map/states.json; do not edit.\n"
      "// For each row of the states quiz's table, the rows of the states that share\n"
      "// a stretch of border with it, then -1.\n";
  text += "constexpr int kMostNeighbours = " + std::to_string(most) + ";\n";
  text += "constexpr int8_t kNeighbourRows[" + std::to_string(kStateCount) +
          "][kMostNeighbours + 1] = {\n";
  for (int s = 0; s < kStateCount; ++s) {
    std::string names;
    text += "    {";
    for (size_t i = 0; i <= most; ++i) {
      const int row = i < neighbours[s].size() ? neighbours[s][i] : -1;
      text += (i ? ", " : "") + std::to_string(row);
      if (row >= 0) names += std::string(names.empty() ? "" : " ") + kStateRows[row].abbreviation;
    }
    text += "},  // " + std::string(kStateRows[s].abbreviation) + ": " + names + "\n";
  }
  text += "};\n";
  write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace assets
