// Time of the states quiz's fills on the built map: the background fill
// from the corner, and the fill of the largest state from its point (the
// one that turns it green in a question).
//
//   bench_map_fill [GAME_DIR]     (default: the game folder beside bench/)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/return_run_folder.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "statequiz/statequiz.h"

using namespace quizkit;

namespace {

namespace fs = std::filesystem;

std::string map_path_of(int argc, char** argv) {
  return (bench_support::game_folder(argc, argv) / kMapFile).string();
}

int count_colour(int colour) {
  int count = 0;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) count += pc::read_pixel(x, y) == colour;
  }
  return count;
}

// Milliseconds a call of fill takes, from the screen that prepare leaves.
template <typename Prepare, typename Fill>
double time_fill(Prepare prepare, Fill fill, int calls) {
  double total = 0;
  for (int i = 0; i < calls; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    fill();
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return total / calls;
}

int measure(int argc, char** argv) {
  const std::string map_path = map_path_of(argc, argv);
  set_screen();
  auto show_map = [&] {
    load_screen_file(map_path);
    draw_line(0, 0, 4, 4, 0, line_kind::filled_box);
  };
  auto show_map_with_sea = [&] {
    show_map();
    flood_fill(0, 0, 2, 3);
  };
  // The largest state is the one whose fill paints the most pixels.
  int largest = 0, largest_pixels = 0;
  for (int s = 0; s < kStateCount; ++s) {
    show_map_with_sea();
    flood_fill(kStateRows[s].x, kStateRows[s].y, 1, 3);
    const int pixels = count_colour(1);
    if (pixels > largest_pixels) {
      largest = s;
      largest_pixels = pixels;
    }
  }
  constexpr int kCalls = 200;
  show_map_with_sea();
  const int sea_pixels = count_colour(2);
  const double sea_ms = time_fill(
      show_map, [] { flood_fill(0, 0, 2, 3); }, kCalls);
  const state_row& row = kStateRows[largest];
  const double state_ms = time_fill(
      show_map_with_sea, [&] { flood_fill(row.x, row.y, 1, 3); }, kCalls);
  std::printf("%-22s %8s %10s %6s\n", "fill", "pixels", "ms/call", "calls");
  std::printf("%-22s %8d %10.3f %6d\n", "background from (0,0)", sea_pixels, sea_ms, kCalls);
  std::printf("%-22s %8d %10.3f %6d\n", row.name, largest_pixels, state_ms, kCalls);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench_support::game_has(bench_support::game_folder(argc, argv), kMapFile, "bench_map_fill"))
    return 2;
  setenv("ZUN_HEADLESS", "1", 1);
  return pc::run_program(argc, argv, measure);
}
