// How long a return run takes from its start to its first picture in the
// window: geomenu is started with an argument in a scratch game folder, and
// the display is watched for the first coloured pixel, which is when the
// player sees something (the text screen before it is grey on black).
//
//   bench_return_start [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#if defined(__linux__) && __has_include(<X11/Xlib.h>)

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/return_run_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr double kGiveUpMs = 20000.0;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// libX11 is opened at run time so that the bench needs no link flags of its own.
struct Screen {
  void* library = nullptr;
  Display* display = nullptr;
  Window root = 0;
  int width = 0;
  int height = 0;
  decltype(&XGetImage) get_image = nullptr;
};

bool open_screen(Screen& s) {
  s.library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (s.library == nullptr) return false;
  auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(s.library, "XOpenDisplay"));
  auto root =
      reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(s.library, "XDefaultRootWindow"));
  auto screen = reinterpret_cast<decltype(&XDefaultScreen)>(dlsym(s.library, "XDefaultScreen"));
  auto width = reinterpret_cast<decltype(&XDisplayWidth)>(dlsym(s.library, "XDisplayWidth"));
  auto height = reinterpret_cast<decltype(&XDisplayHeight)>(dlsym(s.library, "XDisplayHeight"));
  s.get_image = reinterpret_cast<decltype(&XGetImage)>(dlsym(s.library, "XGetImage"));
  if (!open || !root || !screen || !width || !height || !s.get_image) return false;
  s.display = open(nullptr);
  if (s.display == nullptr) return false;
  s.root = root(s.display);
  s.width = width(s.display, screen(s.display));
  s.height = height(s.display, screen(s.display));
  return true;
}

// True when some pixel on the screen has a colour: the text screen is grey
// on black, a graphics screen is not. A whole screen takes 5 ms to fetch
// from Xvfb, so only kLookRows rows spread over it are fetched; a screen pixel
// of mode 4 is three rows high in the window, and a whole picture is wider.
constexpr int kLookRows = 16;

bool row_has_colour(Screen& s, int y) {
  XImage* image = s.get_image(s.display, s.root, 0, y, s.width, 1, ~0UL, ZPixmap);
  if (image == nullptr) return false;
  bool found = false;
  if (image->bits_per_pixel == 32) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data);
    for (int x = 0; x < image->width && !found; ++x) {
      const uint32_t c = row[x];
      const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      found = r != g || g != b;
    }
  }
  image->f.destroy_image(image);
  return found;
}

bool screen_has_colour(Screen& s) {
  for (int i = 0; i < kLookRows; ++i) {
    if (row_has_colour(s, (2 * i + 1) * s.height / (2 * kLookRows))) return true;
  }
  return false;
}

// Milliseconds from the fork to the first coloured pixel, or -1.
double time_one_run(const fs::path& game, const fs::path& scratch, Screen& screen,
                    double& longest_look_ms) {
  const std::string program = (game / "geomenu").string();
  std::fflush(stdout);
  const int64_t start = monotonic_ns();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(scratch.c_str()) != 0) _exit(127);
    unsetenv("ZUN_HEADLESS");
    unsetenv("ZUN_KEYS");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execl(program.c_str(), "geomenu", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto elapsed_ms = [start] { return (monotonic_ns() - start) / 1e6; };
  double seen_ms = -1;
  while (seen_ms < 0 && elapsed_ms() < kGiveUpMs) {
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "bench_return_start: the run ended before its first picture\n");
      return -1;
    }
    // The picture came between the last look that missed it and the answer
    // of the look that found it; take the answer, the later.
    const double before = elapsed_ms();
    const bool found = screen_has_colour(screen);
    const double after = elapsed_ms();
    longest_look_ms = std::max(longest_look_ms, after - before);
    if (found) seen_ms = after;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return seen_ms;
}

struct Figure {
  double sum = 0;
  double worst = -1;
  int count = 0;
  void add(double ms) {
    if (ms < 0) return;
    sum += ms;
    worst = std::max(worst, ms);
    ++count;
  }
  void print(const char* label) const {
    if (count == 0) {
      std::printf("%-40s   not measured\n", label);
      return;
    }
    std::printf("%-40s mean %7.1f ms  worst %7.1f ms  (%d runs)\n", label, sum / count, worst,
                count);
  }
};

int bench(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "bench_return_start: needs a display (tools/xvfb-run-window.sh)\n");
    return 2;
  }
  const fs::path game = bench_support::game_folder(argc, argv);
  fs::path scratch;
  if (!bench_support::make_return_run_folder(game, "bench_return_start", scratch)) {
    std::fprintf(stderr, "bench_return_start: no game data in %s\n", game.c_str());
    return 2;
  }
  Screen screen;
  if (!open_screen(screen)) {
    std::fprintf(stderr, "bench_return_start: cannot read the screen\n");
    return 2;
  }
  Figure on_screen;
  double longest_look_ms = 0;
  for (int i = 0; i < kRuns; ++i) {
    const double ms = time_one_run(game, scratch, screen, longest_look_ms);
    std::printf("run %d: first picture on the display after %.1f ms\n", i + 1, ms);
    on_screen.add(ms);
  }
  fs::remove_all(scratch);
  std::printf(
      "return run (geomenu 1), from start to the first picture (looks take up to %.1f ms):\n",
      longest_look_ms);
  on_screen.print("  first coloured pixel on the display");
  return on_screen.count == kRuns ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "bench_return_start: measures the window; unset ZUN_HEADLESS\n");
    return 2;
  }
  return bench(argc, argv);
}

#else

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_return_start: needs Linux and the X11 headers\n");
  return 2;
}

#endif
