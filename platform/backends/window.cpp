// The PC on a desktop: its screen in a window, its keyboard from the window's
// keys and its speaker through the sound card. The only place that knows SDL.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/speaker_model.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Zun's USA Geography";
// The picture is 4:3 in units of 320x240; the window opens at three units.
constexpr int kUnitWidth = 320;
constexpr int kUnitHeight = 240;
constexpr int kStartUnits = 3;
constexpr double kIntegerFitShare = 0.85;
constexpr double kFrameMs = 1000.0 / 60.0;
// A program that polls the keyboard in a tight loop should not pay for a
// round trip to the display server on every poll.
constexpr double kPumpIntervalMs = 1.0;

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 480;  // 10 ms
// Changes are played this long after their time on the program clock, so that
// a whole buffer's worth of them is known when the buffer is filled.
constexpr double kExtraLagMs = 6.0;
// The sound card's clock and ours drift apart; beyond this the sound jumps.
constexpr double kResyncMs = 40.0;
// Events beyond this are a sound card that has stopped taking samples.
constexpr size_t kMaxPendingChanges = 1 << 16;

bool same_screen(const Adapter& a, const Adapter& b) {
  return a.mode == b.mode && a.palette == b.palette && a.background == b.background &&
         a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column && a.page == b.page &&
         std::memcmp(a.graphics, b.graphics, sizeof a.graphics) == 0 &&
         std::memcmp(a.text, b.text, sizeof a.text) == 0;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Everything the audio callback touches. `changes` is shared with the
// program thread and guarded by the audio device lock; the rest belongs to
// the callback.
struct Speaker {
  Clock::time_point start;
  SDL_AudioDeviceID device = 0;
  double lag_ms = 0;
  std::vector<SpeakerChange> changes;

  bool synced = false;
  double next_sample_ms = 0;
  double smoothed_error_ms = 0;
  SpeakerModel model = make_speaker_model(kSampleRate);
};

void fill_audio(void* userdata, Uint8* stream, int len) {
  Speaker& s = *static_cast<Speaker*>(userdata);
  float* out = reinterpret_cast<float*>(stream);
  const int count = len / static_cast<int>(sizeof(float));
  const double sample_ms = 1000.0 / s.model.rate;

  // Where on the program clock this buffer should start. Callbacks come with
  // jitter, so the running position follows the wanted one only gently.
  const double wanted = ms_between(s.start, Clock::now()) - s.lag_ms;
  if (!s.synced) {
    s.next_sample_ms = wanted;
    s.synced = true;
  } else {
    const double error = wanted - s.next_sample_ms;
    if (std::fabs(error) > kResyncMs) {
      s.next_sample_ms = wanted;
      s.smoothed_error_ms = 0;
    } else {
      s.smoothed_error_ms += 0.1 * (error - s.smoothed_error_ms);
      s.next_sample_ms += 0.02 * s.smoothed_error_ms;
    }
  }

  const size_t used = render_speaker(s.model, s.changes, s.next_sample_ms, out, count);
  s.next_sample_ms += count * sample_ms;
  s.changes.erase(s.changes.begin(), s.changes.begin() + static_cast<std::ptrdiff_t>(used));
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

class WindowBackend : public Backend {
 public:
  WindowBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    speaker_.start = start_;
  }

  ~WindowBackend() override {
    if (speaker_.device != 0) SDL_CloseAudioDevice(speaker_.device);
    if (audio_ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "zun: no sound: %s\n", SDL_GetError());
      return;
    }
    audio_ready_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = fill_audio;
    want.userdata = &speaker_;
    SDL_AudioSpec have{};
    // SDL rebuffers to our buffer size itself; letting the driver choose it
    // makes the dummy driver overrun the buffer it hands us.
    speaker_.device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (speaker_.device == 0) {
      std::fprintf(stderr, "zun: no sound: %s\n", SDL_GetError());
      return;
    }
    speaker_.model = make_speaker_model(have.freq);
    speaker_.lag_ms = have.samples * 1000.0 / have.freq + kExtraLagMs;
    SDL_PauseAudioDevice(speaker_.device, 0);
  }

  double now_ms() override { return ms_between(start_, Clock::now()); }

  void wait_until(double ms, bool wake_on_input) override {
    for (;;) {
      if (pump_events(true) && wake_on_input) return;
      show_frame_if_due();
      const double now = now_ms();
      if (now >= ms) return;
      double until = ms;
      if (dirty_) until = std::min(until, last_frame_ms_ + kFrameMs);
      const double remaining = until - now;
      if (remaining < 1.0) {
        // Finer than the event wait can time; too short to miss a key.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
        continue;
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(remaining)) != 0) {
        last_pump_ms_ = now_ms();
        if (handle_event(event) && wake_on_input) return;
      }
    }
  }

  void poll_events() override {
    pump_events(false);
    show_frame_if_due();
  }

  void present(const Adapter& adapter) override {
    // The machine presents at every halt; only a change is worth a frame.
    if (same_screen(adapter, adapter_)) return;
    adapter_ = adapter;
    dirty_ = true;
  }

  void speaker(double ms, int divisor) override {
    if (speaker_.device == 0) return;
    SDL_LockAudioDevice(speaker_.device);
    if (speaker_.changes.size() >= kMaxPendingChanges) speaker_.changes.clear();
    speaker_.changes.push_back({ms, divisor});
    SDL_UnlockAudioDevice(speaker_.device);
  }

 private:
  // Takes the waiting events; true when a key went into the keyboard buffer.
  bool pump_events(bool always) {
    if (closed_) exit_program(kExitWindowClosed);
    const double now = now_ms();
    if (!always && now - last_pump_ms_ < kPumpIntervalMs) return false;
    last_pump_ms_ = now;
    bool key = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) key = handle_event(event) || key;
    return key;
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
          dirty_ = true;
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

  bool key_down(const SDL_Keysym& keysym) {
    ignored_text_ = 0;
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
      return push(translate_host_key(named.key, 0, shift, ctrl, keypad_num_lock));
    }
    // Control characters type no text, so Ctrl+letter comes from here, by the
    // letter the layout puts on the key.
    if (ctrl && !alt && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
      const char letter = static_cast<char>('a' + (keysym.sym - SDLK_a));
      return push(translate_host_key(HostKey::character, letter, shift, true, num_lock));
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
      key = push(translate_host_key(HostKey::character, static_cast<char>(c),
                                    (mod & KMOD_SHIFT) != 0, false, (mod & KMOD_NUM) != 0)) ||
            key;
    }
    return key;
  }

  static bool push(uint16_t key) {
    if (key == 0) return false;
    push_key(key);
    return true;
  }

  void show_frame_if_due() {
    if (!dirty_) return;
    const double now = now_ms();
    if (now - last_frame_ms_ < kFrameMs) return;
    last_frame_ms_ = now;
    dirty_ = false;
    draw();
  }

  void draw() {
    const Frame frame = render_frame(adapter_);
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
      return;
    }
    if (texture_ == nullptr || texture_width_ != frame.width || texture_height_ != frame.height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   frame.width, frame.height);
      if (texture_ == nullptr) return;
      texture_width_ = frame.width;
      texture_height_ = frame.height;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(),
                      frame.width * static_cast<int>(sizeof(uint32_t)));

    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Rect place{0, 0, width, height};
    if (width * 3 > height * 4) {
      place.w = height * 4 / 3;
    } else {
      place.h = width * 3 / 4;
    }
    // Whole multiples keep the pixels even, unless that shrinks the picture
    // much below what the window could hold.
    const int units = std::min(width / kUnitWidth, height / kUnitHeight);
    if (units >= 1 && units * kUnitWidth >= kIntegerFitShare * place.w) {
      place.w = units * kUnitWidth;
      place.h = units * kUnitHeight;
    }
    place.x = (width - place.w) / 2;
    place.y = (height - place.h) / 2;

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    SDL_RenderPresent(renderer_);
  }

  const Clock::time_point start_ = Clock::now();
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  Adapter adapter_;
  bool dirty_ = true;
  double last_frame_ms_ = -kFrameMs;
  double last_pump_ms_ = -kPumpIntervalMs;
  bool closed_ = false;
  char ignored_text_ = 0;
  bool audio_ready_ = false;
  Speaker speaker_;
};

}  // namespace

std::unique_ptr<Backend> make_window_backend() {
#if defined(__unix__) && !defined(__APPLE__)
  // Asking SDL when there is plainly no display only adds its own complaints.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::fprintf(stderr, "zun: cannot open a window: no display\n");
    return nullptr;
  }
#endif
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kStartUnits * kUnitWidth, kStartUnits * kUnitHeight,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    std::fprintf(stderr, "zun: cannot open a window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    std::fprintf(stderr, "zun: cannot draw in the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_StartTextInput();
  auto backend = std::make_unique<WindowBackend>(window, renderer);
  backend->open_audio();
  return backend;
}

}  // namespace pc
