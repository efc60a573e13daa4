// The PC on a desktop: its screen in a window, its keyboard from the window's
// keys and its speaker through the sound card. The only place that knows SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_loop.h"
#include "platform/pc.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Zun's USA Geography";
// The window opens at three units of 320x240 unless asked otherwise.
constexpr int kStartUnits = 3;
// A program that polls the keyboard in a tight loop should not pay for a
// round trip to the display server on every poll.
constexpr double kPumpIntervalMs = 1.0;

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 480;  // 10 ms
// Changes are played this long after their time on the program clock, so that
// a whole buffer's worth of them is known when the buffer is filled.
constexpr double kExtraLagMs = 6.0;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Set by Xlib's handlers when the connection to the display breaks; Xlib
// would otherwise end the process on the spot, without its normal end.
std::atomic<bool> g_display_lost{false};

int note_display_lost(Display*) {
  g_display_lost = true;
  return 0;
}

void note_display_lost_exit(Display*, void*) { g_display_lost = true; }

// SDL loads Xlib itself, so its handlers are set through the library SDL
// loaded; an Xlib without the exit handler (before 1.7) keeps its own end.
void watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoHandler = int (*)(Display*);
  using ExitHandler = void (*)(Display*, void*);
  auto set_io = reinterpret_cast<IoHandler (*)(IoHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  auto set_exit = reinterpret_cast<void (*)(Display*, ExitHandler, void*)>(
      dlsym(xlib, "XSetIOErrorExitHandler"));
  if (set_io != nullptr && set_exit != nullptr) {
    set_io(note_display_lost);
    set_exit(info.info.x11.display, note_display_lost_exit, nullptr);
  }
  dlclose(xlib);
}

// ALSA's library tells of every step of a failed open on standard error (a
// machine without a sound card gets eight lines); the one line the window
// gives says it all. The library is loaded here, before SDL loads it, so that
// its first messages are caught too; a machine without it has nothing to say.
void quiet_alsa_messages(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(quiet_alsa_messages);
}

// A file name for a player's screenshot that names no file yet.
std::filesystem::path new_shot_path(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zun-%Y%m%d-%H%M%S", &local);
  const std::filesystem::path base = folder.empty() ? "." : folder;
  std::filesystem::path path = base / (std::string(stamp) + ".png");
  std::error_code error;
  for (int n = 2; std::filesystem::exists(in_play_folder(path.string()), error) && n < 1000; ++n) {
    path = base / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  return path;
}

// The screen row or column that each of `to` window rows or columns shows:
// as the window drew them when they were drawn from a line of this length,
// else the nearest.
std::vector<int> shown_indices(const std::vector<int>& drawn, int from, int to) {
  // Drawn from a line as long, the last place shows its last pixel; a
  // screen of another mode since then is as wide no more.
  if (static_cast<int>(drawn.size()) == to && !drawn.empty() && drawn.back() == from - 1)
    return drawn;
  std::vector<int> indices(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) indices[static_cast<size_t>(i)] = i * from / to;
  return indices;
}

// Named keys by position, so that they work on every layout.
struct NamedKey {
  SDL_Scancode scancode;
  HostKey key;
  char keypad_text;  // what the same press also types, to be ignored
};

constexpr NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, HostKey::enter, 0},
    {SDL_SCANCODE_ESCAPE, HostKey::escape, 0},
    {SDL_SCANCODE_BACKSPACE, HostKey::backspace, 0},
    {SDL_SCANCODE_TAB, HostKey::tab, 0},
    {SDL_SCANCODE_UP, HostKey::up, 0},
    {SDL_SCANCODE_DOWN, HostKey::down, 0},
    {SDL_SCANCODE_LEFT, HostKey::left, 0},
    {SDL_SCANCODE_RIGHT, HostKey::right, 0},
    {SDL_SCANCODE_DELETE, HostKey::del, 0},
    {SDL_SCANCODE_INSERT, HostKey::insert, 0},
    {SDL_SCANCODE_HOME, HostKey::home, 0},
    {SDL_SCANCODE_END, HostKey::end, 0},
    {SDL_SCANCODE_PAGEUP, HostKey::page_up, 0},
    {SDL_SCANCODE_PAGEDOWN, HostKey::page_down, 0},
    {SDL_SCANCODE_F1, HostKey::f1, 0},
    {SDL_SCANCODE_F2, HostKey::f2, 0},
    {SDL_SCANCODE_F3, HostKey::f3, 0},
    {SDL_SCANCODE_F4, HostKey::f4, 0},
    {SDL_SCANCODE_F5, HostKey::f5, 0},
    {SDL_SCANCODE_F6, HostKey::f6, 0},
    {SDL_SCANCODE_F7, HostKey::f7, 0},
    {SDL_SCANCODE_F8, HostKey::f8, 0},
    {SDL_SCANCODE_F9, HostKey::f9, 0},
    {SDL_SCANCODE_F10, HostKey::f10, 0},
    {SDL_SCANCODE_KP_0, HostKey::keypad_0, '0'},
    {SDL_SCANCODE_KP_1, HostKey::keypad_1, '1'},
    {SDL_SCANCODE_KP_2, HostKey::keypad_2, '2'},
    {SDL_SCANCODE_KP_3, HostKey::keypad_3, '3'},
    {SDL_SCANCODE_KP_4, HostKey::keypad_4, '4'},
    {SDL_SCANCODE_KP_5, HostKey::keypad_5, '5'},
    {SDL_SCANCODE_KP_6, HostKey::keypad_6, '6'},
    {SDL_SCANCODE_KP_7, HostKey::keypad_7, '7'},
    {SDL_SCANCODE_KP_8, HostKey::keypad_8, '8'},
    {SDL_SCANCODE_KP_9, HostKey::keypad_9, '9'},
    {SDL_SCANCODE_KP_PERIOD, HostKey::keypad_period, '.'},
    {SDL_SCANCODE_KP_ENTER, HostKey::keypad_enter, 0},
    {SDL_SCANCODE_KP_PLUS, HostKey::keypad_plus, '+'},
    {SDL_SCANCODE_KP_MINUS, HostKey::keypad_minus, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, HostKey::keypad_multiply, '*'},
    {SDL_SCANCODE_KP_DIVIDE, HostKey::keypad_divide, '/'},
};

class WindowBackend : public HostLoop {
 public:
  WindowBackend(SDL_Window* window, const WindowOptions& options)
      : window_(window), options_(options) {}

  ~WindowBackend() override {
    if (device_ != 0) {
      if (held_) SDL_UnlockAudioDevice(device_);  // else closing waits for the thread for ever
      SDL_CloseAudioDevice(device_);
    }
    if (audio_ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Without its display the window can't be taken down; the process is ending.
    if (g_display_lost) return;
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void open_audio() {
    if (options_.mute) return;
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      say_no_sound();
      return;
    }
    audio_ready_ = true;
    if (open_device()) sound_ready();
  }

  double now_ms() override { return ms_between(start_, Clock::now()); }

 private:
  // Opened paused: silent until the first note.
  bool open_device() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = fill_audio;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL rebuffers to our buffer size itself; letting the driver choose it
    // makes the dummy driver overrun the buffer it hands us.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      say_no_sound();
      return false;
    }
    feed().set_output(have.freq, have.samples * 1000.0 / have.freq + kExtraLagMs, options_.volume);
    return true;
  }

  static void say_no_sound() {
    std::fprintf(stderr, "zun: no sound (%s); the game plays on silently\n", SDL_GetError());
  }

  static void fill_audio(void* userdata, Uint8* stream, int len) {
    WindowBackend& self = *static_cast<WindowBackend*>(userdata);
    self.feed().fill(ms_between(self.start_, Clock::now()), reinterpret_cast<float*>(stream),
                     len / static_cast<int>(sizeof(float)));
  }

  void run_sound(bool run) override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, run ? 0 : 1);
  }

  // A paused device's thread still wakes for every buffer. Holding the
  // device's lock stops it where it takes the next one, until the next note:
  // closing the device instead would take PulseAudio up to 2 s, and opening
  // it again delays that note.
  void stop_sound() override {
    if (device_ == 0 || held_) return;
    SDL_LockAudioDevice(device_);
    held_ = true;
  }

  bool restart_sound() override {
    if (held_) SDL_UnlockAudioDevice(device_);
    held_ = false;
    return device_ != 0;
  }

  void tell_player(const std::string& text) override { put_notice(text); }

  bool take_events(bool program_look) override { return pump_events(!program_look); }

  bool wait_for(double until) override {
    const double remaining = until - now_ms();
    if (remaining <= 0) return false;
    if (remaining < 1.0) {
      // Finer than the event wait can time; too short to miss a key.
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
      return false;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(remaining)) == 0) return false;
    last_pump_ms_ = now_ms();
    return handle_event(event);
  }

  // Takes the waiting events; true when a key went into the keyboard buffer.
  bool pump_events(bool always) {
    if (closed_) exit_program(kExitWindowClosed);
    end_if_display_lost();
    const double now = now_ms();
    if (!always && now - last_pump_ms_ < kPumpIntervalMs) return false;
    last_pump_ms_ = now;
    bool key = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) key = handle_event(event) || key;
    end_if_display_lost();
    return key;
  }

  void end_if_display_lost() {
    if (!g_display_lost) return;
    if (!lost_said_) {
      lost_said_ = true;
      std::fprintf(stderr, "zun: the display has gone; ending with status %d\n", kExitDisplayLost);
    }
    exit_program(kExitDisplayLost);
  }

  bool handle_event(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        // Every later look at the window ends the next program too.
        closed_ = true;
        exit_program(kExitWindowClosed);
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw();
        }
        return false;
      case SDL_KEYDOWN:
        return key_down(event.key.keysym);
      case SDL_TEXTINPUT:
        return text_input(event.text.text);
      default:
        return false;
    }
  }

  // The window's own keys, which the PC never sees; true when it was one.
  bool window_key(const SDL_Keysym& keysym) {
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool enter =
        keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (keysym.scancode == SDL_SCANCODE_F11 || (alt && enter)) {
      toggle_fullscreen();
      return true;
    }
    if (keysym.scancode == SDL_SCANCODE_F12) {
      save_screenshot();
      return true;
    }
    return false;
  }

  void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "zun: cannot change to full screen: %s\n", SDL_GetError());
    }
    redraw();
  }

  // What the window shows of the screen, at the size it shows it, without
  // a notice; one window unit (320x240) before its first picture.
  Frame shot_frame() const {
    const Frame frame = render_frame(screen(), colour_set());
    const bool drawn = shown_place_.width > 0 && shown_place_.height > 0;
    Frame shot;
    shot.width = drawn ? shown_place_.width : kWindowUnitWidth;
    shot.height = drawn ? shown_place_.height : kWindowUnitHeight;
    const std::vector<int> rows = shown_indices(source_rows_, frame.height, shot.height);
    const std::vector<int> columns = shown_indices(source_columns_, frame.width, shot.width);
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
      const uint32_t* row = &frame.pixels[static_cast<size_t>(rows[y]) * frame.width];
      uint32_t* out = &shot.pixels[static_cast<size_t>(y) * shot.width];
      for (int x = 0; x < shot.width; ++x) out[x] = row[columns[x]];
    }
    return shot;
  }

  void save_screenshot() {
    const std::string path = in_play_folder(new_shot_path(options_.shots_dir).string());
    if (write_png(path, shot_frame())) {
      put_notice("Your screenshot is in " + path_for_player(path));
    } else {
      std::fprintf(stderr, "zun: cannot write the screenshot %s\n", path.c_str());
      put_notice("The screenshot could not be saved in " +
                 path_for_player(std::filesystem::path(path).parent_path().string()));
    }
  }

  int colour_set() const { return options_.colour_set; }

  bool key_down(const SDL_Keysym& keysym) {
    ignored_text_ = 0;
    if (window_key(keysym)) return false;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool num_lock = (keysym.mod & KMOD_NUM) != 0;
    for (const NamedKey& named : kNamedKeys) {
      if (named.scancode != keysym.scancode) continue;
      bool keypad_num_lock = num_lock;
      if (named.keypad_text != 0) {
        // The keypad also types its character, which is the surest sign of
        // Num Lock; the key itself says it all, so that text is dropped.
        ignored_text_ = named.keypad_text;
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT && next.text.text[0] == named.keypad_text &&
            next.text.text[1] == 0) {
          SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
          ignored_text_ = 0;
          keypad_num_lock = true;
        }
      }
      return push_host_key(translate_host_key(named.key, 0, shift, ctrl, keypad_num_lock));
    }
    // Control characters type no text, so Ctrl+letter comes from here, by the
    // letter the layout puts on the key.
    if (ctrl && !alt && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
      const char letter = static_cast<char>('a' + (keysym.sym - SDLK_a));
      return push_host_key(translate_host_key(HostKey::character, letter, shift, true, num_lock));
    }
    return false;
  }

  bool text_input(const char* text) {
    if (ignored_text_ != 0 && text[0] == ignored_text_ && text[1] == 0) {
      ignored_text_ = 0;
      return false;
    }
    ignored_text_ = 0;
    bool key = false;
    for (const char* p = text; *p != 0; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20 || c >= 0x7F) continue;  // the PC's keyboard types ASCII only
      const SDL_Keymod mod = SDL_GetModState();
      key = push_host_key(translate_host_key(HostKey::character, static_cast<char>(c),
                                             (mod & KMOD_SHIFT) != 0, false,
                                             (mod & KMOD_NUM) != 0)) ||
            key;
    }
    return key;
  }

  // Straight into the window's own pixels: a 320x200 picture needs no
  // graphics card, and a drawing context would cost tens of megabytes. Only
  // what changed is drawn and sent to the display when nothing else did: a
  // blinking box is a few hundred pixels, the whole window a million.
  void show(const Adapter& adapter, bool whole) override {
    Frame frame = render_frame(adapter, colour_set());
    if (!notice().empty()) draw_notice(frame, notice());
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
      return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) return;
    const Place place = picture_place(target->w, target->h, options_.fill);
    const bool same_layout = target == shown_target_ && target->w == shown_width_ &&
                             target->h == shown_height_ && place.x == shown_place_.x &&
                             place.y == shown_place_.y && place.width == shown_place_.width &&
                             place.height == shown_place_.height && frame.width == shown_.width &&
                             frame.height == shown_.height;
    if (whole || !same_layout || !draw_changes(frame, target, place)) {
      if (!draw_whole(frame, target, place)) return;
      shown_target_ = target;
      shown_width_ = target->w;
      shown_height_ = target->h;
      shown_place_ = place;
    }
    shown_ = std::move(frame);
  }

  bool draw_whole(Frame& frame, SDL_Surface* target, const Place& place) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        frame.pixels.data(), frame.width, frame.height, 32,
        frame.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return false;
    SDL_Rect rect{place.x, place.y, place.width, place.height};
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_BlitScaled(source, nullptr, target, &rect);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window_);
    // Which screen row and column each window row and column shows, as SDL's
    // scaling chose them, so that a part drawn later matches the whole.
    source_rows_ = scaled_indices(frame.height, place.height, true);
    source_columns_ = scaled_indices(frame.width, place.width, false);
    return true;
  }

  // The source index SDL's scaled blit takes for each of to places from a
  // line of from; empty when SDL cannot say.
  static std::vector<int> scaled_indices(int from, int to, bool vertical) {
    std::vector<int> indices;
    std::vector<uint32_t> line(static_cast<size_t>(from));
    for (int i = 0; i < from; ++i) line[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    const int from_w = vertical ? 1 : from, from_h = vertical ? from : 1;
    const int to_w = vertical ? 1 : to, to_h = vertical ? to : 1;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        line.data(), from_w, from_h, 32, from_w * static_cast<int>(sizeof(uint32_t)),
        SDL_PIXELFORMAT_RGB888);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, to_w, to_h, 32, SDL_PIXELFORMAT_RGB888);
    if (source != nullptr && scaled != nullptr &&
        SDL_BlitScaled(source, nullptr, scaled, nullptr) == 0) {
      for (int i = 0; i < to; ++i) {
        const auto* row = static_cast<const uint8_t*>(scaled->pixels) +
                          static_cast<ptrdiff_t>(vertical ? i : 0) * scaled->pitch;
        const int index =
            static_cast<int>(reinterpret_cast<const uint32_t*>(row)[vertical ? 0 : i] & 0xFFFFFF);
        if (index >= from) {
          indices.clear();
          break;
        }
        indices.push_back(index);
      }
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(scaled);
    return indices;
  }

  // Draws the screen's changed rectangle, as the whole blit would have drawn
  // it; false when it must be drawn whole.
  bool draw_changes(const Frame& frame, SDL_Surface* target, const Place& place) {
    if (target->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(target) ||
        static_cast<int>(source_rows_.size()) != place.height ||
        static_cast<int>(source_columns_.size()) != place.width) {
      return false;
    }
    int top = frame.height, bottom = -1, left = frame.width, right = -1;
    for (int y = 0; y < frame.height; ++y) {
      const uint32_t* now = &frame.pixels[static_cast<size_t>(y) * frame.width];
      const uint32_t* before = &shown_.pixels[static_cast<size_t>(y) * frame.width];
      for (int x = 0; x < frame.width; ++x) {
        if (now[x] == before[x]) continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (bottom < 0) return true;  // the same picture
    const auto first = [](const std::vector<int>& map, int index) {
      return static_cast<int>(std::lower_bound(map.begin(), map.end(), index) - map.begin());
    };
    const int row0 = first(source_rows_, top), row1 = first(source_rows_, bottom + 1);
    const int column0 = first(source_columns_, left), column1 = first(source_columns_, right + 1);
    for (int row = row0; row < row1; ++row) {
      auto* out =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                      static_cast<ptrdiff_t>(place.y + row) * target->pitch) +
          place.x;
      const uint32_t* in = &frame.pixels[static_cast<size_t>(source_rows_[row]) * frame.width];
      for (int column = column0; column < column1; ++column)
        out[column] = in[source_columns_[column]];
    }
    SDL_Rect rect{place.x + column0, place.y + row0, column1 - column0, row1 - row0};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    return true;
  }

  const Clock::time_point start_ = Clock::now();
  SDL_Window* window_;
  WindowOptions options_;
  double last_pump_ms_ = -kPumpIntervalMs;
  bool closed_ = false;
  bool lost_said_ = false;
  char ignored_text_ = 0;
  bool audio_ready_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool held_ = false;  // the device's thread stopped in a long silence
  // What the window shows: the screen's picture, where and on what surface,
  // and the screen row and column of each window row and column.
  Frame shown_;
  SDL_Surface* shown_target_ = nullptr;
  int shown_width_ = 0;
  int shown_height_ = 0;
  Place shown_place_;
  std::vector<int> source_rows_;
  std::vector<int> source_columns_;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(const WindowOptions& options) {
#if defined(__unix__) && !defined(__APPLE__)
  // Asking SDL when there is plainly no display only adds its own complaints.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::fprintf(stderr, "zun: cannot open a window: no display\n");
    return nullptr;
  }
#endif
  // The machine takes the stop signals itself and ends by its normal end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's pixels go to the display as they are (shared memory on X),
  // never through a drawing context that a software renderer would provide.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zun: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL settles for drivers that show nothing; a window
  // nobody can see is no window, unless someone asked for exactly that.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (wanted == nullptr || std::strcmp(wanted, driver) != 0)) {
    std::fprintf(stderr, "zun: cannot open a window: no display\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // As large as asked, but never larger than the screen can hold.
  int units = options.scale > 0 ? options.scale : kStartUnits;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    units =
        std::max(1, std::min({units, usable.w / kWindowUnitWidth, usable.h / kWindowUnitHeight}));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        units * kWindowUnitWidth, units * kWindowUnitHeight, flags);
  if (window == nullptr) {
    std::fprintf(stderr, "zun: cannot open a window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "zun: cannot draw in the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  watch_display(window);
  SDL_StartTextInput();
  auto backend = std::make_unique<WindowBackend>(window, options);
  backend->open_audio();
  return backend;
}

}  // namespace pc
