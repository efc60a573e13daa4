// How long a key takes to show in the window: from an arrow key sent through
// the X server, as a player's would come, to the first frame on the display
// in which geomenu's garage menu has moved its blinking highlight to the
// next item. The menu reads keys only between blinks, so the figure is
// mostly its own wait; the time to the first frame that changes at all is
// printed beside it. The keys go down and up by turns, each at a different
// point of the blink, so that the figures cover the whole of it.
//
//   bench_key_latency [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "bench/window_idle.h"

#if defined(__linux__)

namespace {

using bench_support::idle_detail::Clock;
using bench_support::idle_detail::seconds_since;

constexpr char kBench[] = "bench_key_latency";
constexpr int kKeys = 20;
// Long enough to see the highlight go on and off a few times.
constexpr double kLearnSeconds = 2.5;
constexpr double kGiveUpSeconds = 5.0;
constexpr double kSettleSeconds = 0.1;

// A rectangle of the window, right and bottom exclusive; empty when right <= left.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  double middle_y() const { return (top + bottom) / 2.0; }
  bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// One look at the window's pixels, 32 bits each.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Frame&) const = default;
};

std::optional<Frame> grab(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  std::optional<Frame> frame;
  if (image->bits_per_pixel == 32) {
    frame.emplace();
    frame->width = width;
    frame->height = height;
    frame->pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&frame->pixels[static_cast<std::size_t>(y) * width],
                  image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                  static_cast<std::size_t>(width) * 4);
    }
  }
  XDestroyImage(image);
  return frame;
}

// Where two frames of one size differ, leaving out what lies in `ignore`.
Box difference(const Frame& a, const Frame& b, const Box& ignore = {}) {
  Box box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    const uint32_t* row_a = &a.pixels[static_cast<std::size_t>(y) * a.width];
    const uint32_t* row_b = &b.pixels[static_cast<std::size_t>(y) * b.width];
    if (std::memcmp(row_a, row_b, static_cast<std::size_t>(a.width) * 4) == 0) continue;
    for (int x = 0; x < a.width; ++x) {
      if (row_a[x] == row_b[x] || ignore.holds(x, y)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// The top-level window of the process, once it is on the screen; there is
// no window manager under Xvfb, so it is a child of the root.
Window find_window(Display* display, pid_t pid) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return None;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return None;
  }
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &left, &data) == Success &&
        data != nullptr && format == 32 && items == 1) {
      XWindowAttributes attributes;
      if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
          XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct Figures {
  std::vector<double> to_next_item;
  std::vector<double> to_any_change;
  int polls = 0;
  double polling_seconds = 0;
};

void print_series(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const std::size_t n = ms.size();
  const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("%-34s min %6.1f  median %6.1f  mean %6.1f  worst %6.1f ms\n", what, ms.front(),
              median, sum / n, ms.back());
}

// A window gone between two looks is a failed look, not the end of the bench.
int note_x_error(Display*, XErrorEvent*) { return 0; }

// The menu in the window of `child`: learns its blink, then sends the keys
// and times them. The bench's exit status.
int measure(Display* display, pid_t child) {
  Window window = None;
  const Clock::time_point looked = Clock::now();
  while ((window = find_window(display, child)) == None && seconds_since(looked) < kGiveUpSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XWindowAttributes attributes;
  if (window == None || XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "%s: geomenu's window is not on the display\n", kBench);
    return 1;
  }
  const int width = attributes.width, height = attributes.height;
  // Keys go to the window with the focus, as a click on it would give.
  XTestFakeMotionEvent(display, DefaultScreen(display), attributes.x + width / 2,
                       attributes.y + height / 2, CurrentTime);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);

  auto look = [&]() -> std::optional<Frame> {
    return bench_support::idle_detail::alive(child) ? grab(display, window, width, height)
                                                    : std::nullopt;
  };

  // The highlight's box is where the blink changes the window; its cycle is
  // the time between its going on twice.
  std::optional<Frame> first = look();
  if (!first) {
    std::fprintf(stderr, "%s: cannot read the window's pixels (32 bits each)\n", kBench);
    return 1;
  }
  Box box;
  std::vector<double> changes;
  Frame last = *first;
  const Clock::time_point learning = Clock::now();
  while (seconds_since(learning) < kLearnSeconds) {
    std::optional<Frame> frame = look();
    if (!frame) {
      std::fprintf(stderr, "%s: geomenu ended in the menu\n", kBench);
      return 1;
    }
    if (*frame == last) continue;
    changes.push_back(seconds_since(learning));
    if (box.empty()) box = difference(*first, *frame);
    last = std::move(*frame);
  }
  if (changes.size() < 3 || box.empty()) {
    std::fprintf(stderr, "%s: the menu's highlight did not blink\n", kBench);
    return 1;
  }
  const double cycle = (changes.back() - changes.front()) / ((changes.size() - 1) / 2.0);

  // Outside the highlight's box, `reference` shows the menu as it is
  // without one; the next item's box shows up there.
  Frame reference = std::move(last);
  Figures figures;
  const KeyCode down = XKeysymToKeycode(display, XK_Down);
  const KeyCode up = XKeysymToKeycode(display, XK_Up);
  if (down == 0 || up == 0) {
    std::fprintf(stderr, "%s: the display's keyboard has no arrow keys\n", kBench);
    return 1;
  }
  for (int i = 0; i < kKeys; ++i) {
    const bool going_down = i % 2 == 0;
    // Each key at a point of the blink the others did not hit.
    const double phase = std::fmod(i * 0.6180339887, 1.0);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds + phase * cycle));
    std::optional<Frame> before = look();
    if (!before) break;
    const KeyCode key = going_down ? down : up;
    const Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    std::optional<double> any_change;
    std::optional<double> next_item;
    while (!next_item && seconds_since(sent) < kGiveUpSeconds) {
      const Clock::time_point polled = Clock::now();
      std::optional<Frame> frame = look();
      if (!frame) break;
      figures.polling_seconds += seconds_since(polled);
      ++figures.polls;
      const double at = seconds_since(sent);
      if (!any_change && !(*frame == *before)) any_change = at;
      const Box moved = difference(reference, *frame, box);
      if (moved.empty()) continue;
      if ((moved.middle_y() > box.middle_y()) != going_down) {
        std::fprintf(stderr, "%s: the highlight moved the wrong way after key %d\n", kBench, i + 1);
        return 1;
      }
      next_item = at;
      box = moved;
      reference = std::move(*frame);
    }
    if (!next_item) {
      std::fprintf(stderr, "%s: the highlight did not move within %.0f s of key %d\n", kBench,
                   kGiveUpSeconds, i + 1);
      return 1;
    }
    figures.to_next_item.push_back(*next_item * 1000);
    figures.to_any_change.push_back(*any_change * 1000);
  }
  if (figures.to_next_item.size() != kKeys) {
    std::fprintf(stderr, "%s: geomenu ended in the menu\n", kBench);
    return 1;
  }
  std::printf("geomenu's menu in a %dx%d window; the highlight blinks every %.0f ms\n", width,
              height, cycle * 1000);
  std::printf("%d arrow keys, down and up by turns; a look at the window took %.1f ms\n", kKeys,
              figures.polling_seconds * 1000 / std::max(1, figures.polls));
  print_series("key to the highlight on next item:", figures.to_next_item);
  print_series("key to the first changed frame:", figures.to_any_change);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUN_HEADLESS") != nullptr) {
    std::fprintf(stderr, "%s: measures the window; unset ZUN_HEADLESS\n", kBench);
    return 2;
  }
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    std::fprintf(stderr, "%s: needs a display (tools/xvfb-run-window.sh)\n", kBench);
    return 2;
  }
  XSetErrorHandler(note_x_error);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
    std::fprintf(stderr, "%s: the display cannot take sent keys (no XTEST)\n", kBench);
    return 2;
  }
  const bench_support::IdleRun run{.bench = kBench,
                                   .program = "geomenu",
                                   .args = {"1"},
                                   .needs = {"chrset.cpr"},
                                   .keys = "xn",
                                   .shot = "menu",
                                   .waiting = "in the menu"};
  const std::filesystem::path game = bench_support::game_folder(argc, argv);
  const std::filesystem::path program = game / run.program;
  std::error_code fs_error;
  std::filesystem::path scratch;
  if (!std::filesystem::exists(program, fs_error) ||
      !std::filesystem::exists(game / run.needs.front(), fs_error) ||
      !bench_support::make_return_run_folder(game, kBench, scratch)) {
    std::fprintf(stderr, "%s: no geomenu and its data in %s\n", kBench, game.c_str());
    return 2;
  }
  std::ofstream(scratch / "keys.txt", std::ios::binary) << run.keys << "{shot " << run.shot << "}";
  namespace idle = bench_support::idle_detail;
  const Clock::time_point started = Clock::now();
  const pid_t child = idle::start(run, program, scratch);
  int status = 2;
  if (child < 0) {
    std::fprintf(stderr, "%s: cannot start geomenu\n", kBench);
  } else if (!idle::wait_for_shot(child, scratch / (run.shot + ".png"), started)) {
    std::fprintf(stderr, "%s: geomenu never reached its menu (no shot %s)\n", kBench,
                 run.shot.c_str());
    status = 1;
  } else {
    status = measure(display.get(), child);
  }
  if (child > 0 && idle::alive(child)) idle::stop(child);
  std::filesystem::remove_all(scratch, fs_error);
  return status;
}

#else

int main() {
  std::fprintf(stderr, "bench_key_latency: needs Linux (/proc, fork)\n");
  return 2;
}

#endif
