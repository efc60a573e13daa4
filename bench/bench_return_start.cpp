// How long a return run takes from its start to its first picture in the
// window. Each run starts this program again as geomenu (the same entry and
// libraries) in a scratch game folder, with SDL's texture upload and present
// wrapped so that the run reports when it hands the display its first
// graphics frame; meanwhile the display itself is watched for the first
// coloured pixel, which is when the player sees something.
//
//   bench_return_start [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#if defined(__linux__)

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/return_run_folder.h"
#include "platform/pc.h"
#include "shell/shell.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define BENCH_WATCHES_SCREEN 1
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr double kGiveUpMs = 20000.0;
constexpr char kReportFdVariable[] = "BENCH_FIRST_FRAME_FD";
// A mode 4 frame is 320 pixels of 4 bytes a row; the text screen is 640.
constexpr int kGraphicsFramePitch = 320 * 4;

enum Mark : int32_t { kMainEntered, kRendererMade, kFirstPresent, kFirstGraphicsPresent, kMarks };

struct Report {
  int32_t mark;
  int64_t ns;
};

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---------------------------------------------------------------------------
// The run's side: marks go down a pipe that the bench left open.

int report_fd = -1;
bool marked[kMarks] = {};
bool graphics_uploaded = false;

void report(Mark mark) {
  if (report_fd < 0 || marked[mark]) return;
  marked[mark] = true;
  const Report r{mark, monotonic_ns()};
  if (write(report_fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) report_fd = -1;
}

template <typename F>
F real_sdl(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "bench_return_start: no %s in SDL\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(symbol);
}

}  // namespace

// The window backend's calls land here first; the executable's definitions
// win over the shared library's.
extern "C" {
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Window;

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, uint32_t flags) {
  using Create = SDL_Renderer* (*)(SDL_Window*, int, uint32_t);
  static const Create real = real_sdl<Create>("SDL_CreateRenderer");
  SDL_Renderer* renderer = real(window, index, flags);
  report(kRendererMade);
  return renderer;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  using Update = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
  static const Update real = real_sdl<Update>("SDL_UpdateTexture");
  if (report_fd >= 0 && pitch == kGraphicsFramePitch && !graphics_uploaded) {
    const auto* p = static_cast<const uint32_t*>(pixels);
    graphics_uploaded =
        std::any_of(p, p + 320 * 200, [](uint32_t c) { return (c & 0xFFFFFF) != 0; });
  }
  return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const Present real = real_sdl<Present>("SDL_RenderPresent");
  real(renderer);
  report(kFirstPresent);
  if (graphics_uploaded) report(kFirstGraphicsPresent);
}
}

namespace {

int run_as_geomenu(int argc, char** argv) {
  report_fd = std::atoi(std::getenv(kReportFdVariable));
  report(kMainEntered);
  return pc::run_program(argc, argv, run_geomenu);
}

// ---------------------------------------------------------------------------
// The bench's side

#if BENCH_WATCHES_SCREEN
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
#endif

bool make_scratch_game(const fs::path& game, fs::path& scratch) {
  return bench_support::make_return_run_folder(game, "bench_return_start", scratch);
}

struct Run {
  double ms[kMarks] = {-1, -1, -1, -1};
  double screen_ms = -1;
  double look_ms = 0;  // the longest look at the screen
};

bool time_one_run(const fs::path& scratch, Run& run, void* screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(stdout);  // or the run would print it again
  const int64_t start = monotonic_ns();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    if (chdir(scratch.c_str()) != 0) _exit(127);
    setenv(kReportFdVariable, std::to_string(fds[1]).c_str(), 1);
    unsetenv("ZUN_HEADLESS");
    unsetenv("ZUN_KEYS");
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout); quiet == nullptr) _exit(127);
    execl("/proc/self/exe", "geomenu", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);

  auto elapsed_ms = [start] { return (monotonic_ns() - start) / 1e6; };
  bool pipe_open = true;
  for (;;) {
    const bool presented = run.ms[kFirstGraphicsPresent] >= 0;
    const bool seen = screen == nullptr || run.screen_ms >= 0;
    if ((presented && seen) || elapsed_ms() > kGiveUpMs) break;
    if (pipe_open) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 1) > 0) {
        Report r{};
        if (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r) && r.mark >= 0 &&
            r.mark < kMarks) {
          run.ms[r.mark] = (r.ns - start) / 1e6;
        } else {
          pipe_open = false;  // the run has ended
        }
      }
    } else if (screen == nullptr) {
      break;
    }
#if BENCH_WATCHES_SCREEN
    if (screen != nullptr && run.screen_ms < 0) {
      // The picture came between the last look that missed it and the
      // answer of the look that found it; take the answer, the later.
      const double before = elapsed_ms();
      const bool found = screen_has_colour(*static_cast<Screen*>(screen));
      const double after = elapsed_ms();
      run.look_ms = std::max(run.look_ms, after - before);
      if (found) run.screen_ms = after;
    }
#endif
    if (!pipe_open && waitpid(child, nullptr, WNOHANG) == child) {
      close(fds[0]);
      std::fprintf(stderr, "bench_return_start: the run ended before its first picture\n");
      return false;
    }
  }
  close(fds[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return run.ms[kFirstGraphicsPresent] >= 0;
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
  if (!make_scratch_game(game, scratch)) {
    std::fprintf(stderr, "bench_return_start: no game data in %s\n", game.c_str());
    return 2;
  }
  void* screen = nullptr;
#if BENCH_WATCHES_SCREEN
  Screen x;
  if (open_screen(x)) {
    screen = &x;
  } else {
    std::fprintf(stderr, "bench_return_start: cannot read the screen; present times only\n");
  }
#endif

  Figure figures[kMarks];
  Figure on_screen;
  int failures = 0;
  for (int i = 0; i < kRuns; ++i) {
    Run run;
    if (!time_one_run(scratch, run, screen)) {
      ++failures;
      continue;
    }
    std::printf("run %d: main %.1f, renderer %.1f, first present %.1f, first mode 4 present %.1f",
                i + 1, run.ms[kMainEntered], run.ms[kRendererMade], run.ms[kFirstPresent],
                run.ms[kFirstGraphicsPresent]);
    if (screen != nullptr) {
      std::printf(", on screen %.1f ms (looks take up to %.1f ms)", run.screen_ms, run.look_ms);
    }
    std::printf("\n");
    for (int m = 0; m < kMarks; ++m) figures[m].add(run.ms[m]);
    on_screen.add(run.screen_ms);
  }
  fs::remove_all(scratch);

  std::printf("return run (geomenu 1), from fork to:\n");
  figures[kMainEntered].print("  main entered");
  figures[kRendererMade].print("  window and renderer made");
  figures[kFirstPresent].print("  first present (any screen)");
  figures[kFirstGraphicsPresent].print("  first mode 4 present");
  if (screen != nullptr) on_screen.print("  first coloured pixel on the display");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kReportFdVariable) != nullptr) return run_as_geomenu(argc, argv);
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "bench_return_start: measures the window; unset ZUN_HEADLESS\n");
    return 2;
  }
  return bench(argc, argv);
}

#else

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_return_start: needs Linux (/proc, fork, symbol wrapping)\n");
  return 2;
}

#endif
