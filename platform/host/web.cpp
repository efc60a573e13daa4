// The PC in a web browser: its screen on the page's canvas, its keyboard from
// the page's keys and its speaker through Web Audio. A halt hands the browser
// its turn until the next frame, key or deadline.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_loop.h"
#include "platform/pc.h"

namespace pc {
namespace {

constexpr int kBufferSamples = 1024;
// Changes are played this long after their time, so that a whole buffer's
// worth of them is known when it is filled.
// (A page's audio callbacks come less evenly than a window's.)
constexpr double kExtraLagMs = 10.0;

// The feed the audio context plays, while there is one.
SpeakerFeed* g_feed = nullptr;
double g_start_ms = 0;

double page_now_ms() { return emscripten_get_now() - g_start_ms; }

// Named keys by position (the page's key codes), so they work on every layout.
struct NamedKey {
  const char* code;
  HostKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", HostKey::enter},
    {"Escape", HostKey::escape},
    {"Backspace", HostKey::backspace},
    {"Tab", HostKey::tab},
    {"ArrowUp", HostKey::up},
    {"ArrowDown", HostKey::down},
    {"ArrowLeft", HostKey::left},
    {"ArrowRight", HostKey::right},
    {"Delete", HostKey::del},
    {"Insert", HostKey::insert},
    {"Home", HostKey::home},
    {"End", HostKey::end},
    {"PageUp", HostKey::page_up},
    {"PageDown", HostKey::page_down},
    {"F1", HostKey::f1},
    {"F2", HostKey::f2},
    {"F3", HostKey::f3},
    {"F4", HostKey::f4},
    {"F5", HostKey::f5},
    {"F6", HostKey::f6},
    {"F7", HostKey::f7},
    {"F8", HostKey::f8},
    {"F9", HostKey::f9},
    {"F10", HostKey::f10},
    {"Numpad0", HostKey::keypad_0},
    {"Numpad1", HostKey::keypad_1},
    {"Numpad2", HostKey::keypad_2},
    {"Numpad3", HostKey::keypad_3},
    {"Numpad4", HostKey::keypad_4},
    {"Numpad5", HostKey::keypad_5},
    {"Numpad6", HostKey::keypad_6},
    {"Numpad7", HostKey::keypad_7},
    {"Numpad8", HostKey::keypad_8},
    {"Numpad9", HostKey::keypad_9},
    {"NumpadDecimal", HostKey::keypad_period},
    {"NumpadEnter", HostKey::keypad_enter},
    {"NumpadAdd", HostKey::keypad_plus},
    {"NumpadSubtract", HostKey::keypad_minus},
    {"NumpadMultiply", HostKey::keypad_multiply},
    {"NumpadDivide", HostKey::keypad_divide},
};

constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8;

// The next key from the page: its code and what it types, or -1 for none;
// -2 for script text first in line (web_take_script takes it).
EM_JS(int, web_take_key, (char* code, int code_size, char* key, int key_size), {
  var next = zunWeb.keys[0];
  if (!next) return -1;
  if (typeof next.script == "string") return -2;
  zunWeb.keys.shift();
  stringToUTF8(next.code, code, code_size);
  stringToUTF8(next.key, key, key_size);
  return next.flags;
});

// What the program waits for, for the page's on-screen keys.
EM_JS(void, web_expect, (const char* kind, const char* characters, const char* named), {
  zunWeb.expect(UTF8ToString(kind), UTF8ToString(characters), UTF8ToString(named));
});

void show_expected_keys(const ExpectedKeys& expected) {
  web_expect(wait_kind_name(expected.kind), expected.characters.c_str(), expected.named.c_str());
}

// The script text first in the page's key queue, taken.
EM_JS(int, web_script_bytes, (), { return lengthBytesUTF8(zunWeb.keys[0].script) + 1; });
EM_JS(void, web_take_script, (char* text, int size),
      { stringToUTF8(zunWeb.keys.shift().script, text, size); });

// Whether the page's headless PC goes on with the page's own keys once its
// key script is used up (?taps).
EM_JS(int, web_takes_taps, (), { return zunWeb.taps ? 1 : 0; });

// Hands the browser its turn until the page has a key or script text;
// zunWeb.waitingForTaps meanwhile.
EM_ASYNC_JS(void, web_wait_for_page_keys, (), {
  zunWeb.collectShots();
  if (zunWeb.keys.length) return;
  zunWeb.waitingForTaps = true;
  await new Promise(function(resolve) { zunWeb.wake = resolve; });
  zunWeb.waitingForTaps = false;
});

EM_JS(int, web_take_resized, (), {
  var resized = zunWeb.resized;
  zunWeb.resized = false;
  return resized ? 1 : 0;
});

// The player's choices in the page when they changed since the last look:
// the colour set's name ("" for none chosen), mute (1, 0, or -1 for none
// chosen) and the volume (below 0 for none chosen); 0 when nothing changed.
EM_JS(int, web_take_settings, (char* colours, int colours_size, int* mute, int* volume), {
  if (!zunWeb.settingsChanged) return 0;
  zunWeb.settingsChanged = false;
  var s = zunWeb.settings;
  stringToUTF8(typeof s.colours == "string" ? s.colours : "", colours, colours_size);
  HEAP32[mute >> 2] = typeof s.mute == "boolean" ? (s.mute ? 1 : 0) : -1;
  HEAP32[volume >> 2] = Number.isInteger(s.volume) ? s.volume : -1;
  return 1;
});

// Tells the page the colour sets (names one a line) and what is in use.
EM_JS(void, web_offer_settings, (const char* names, int colour_set, int mute, int volume), {
  var list = UTF8ToString(names).split('\n');
  zunWeb.offerSettings(list, list[colour_set] || list[0], !!mute, volume);
});

// Hands width x height RGBA pixels to the page, which places and scales
// them (the picture is 4:3 in units of unit_w x unit_h). Unless whole, only
// the part_w x part_h rectangle at part_x, part_y changed since the last
// show: the page copies and draws just that when it can, else the whole.
// choices: [page-part-copied]
EM_JS(void, web_show,
      (const uint8_t* rgba, int width, int height, int unit_w, int unit_h, int whole, int part_x,
       int part_y, int part_w, int part_h),
      {
        var drawn = false;
        if (!whole && Module['showPicturePart']) {
          var part = null;
          if (part_w > 0 && part_h > 0) {
            part = new ImageData(part_w, part_h);
            for (var row = 0; row < part_h; ++row) {
              var from = rgba + ((part_y + row) * width + part_x) * 4;
              part.data.set(HEAPU8.subarray(from, from + part_w * 4), row * part_w * 4);
            }
          }
          drawn = Module['showPicturePart'](part, part_x, part_y, width, height, unit_w, unit_h);
        }
        if (!drawn && Module['showPicture']) {
          var pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
          Module['showPicture'](new ImageData(pixels, width, height), unit_w, unit_h);
        }
        if (!zunWeb.firstFrameMs) zunWeb.firstFrameMs = performance.now();
        zunWeb.collectShots();
      });

EM_JS(void, web_program_started, (), {
  if (Module['programStarted']) Module['programStarted']();
});

// A console line to the page, its bytes as characters (the game's text is ASCII).
EM_JS(void, web_console_line, (const char* line, int length), {
  if (!Module['consoleLine']) return;
  var text = '';
  for (var i = 0; i < length; ++i) text += String.fromCharCode(HEAPU8[line + i]);
  Module['consoleLine'](text);
});

// Hands the browser its turn until until_ms on the page clock or a key.
EM_ASYNC_JS(void, web_rest, (double until_ms), {
  await new Promise(function(resolve) {
    zunWeb.wake = resolve;
    // Timers count whole milliseconds; one that woke early would cost a
    // second wake-up.
    setTimeout(zunWeb.wakeUp, Math.max(0, Math.ceil(until_ms - performance.now())));
  });
});

// The audio context, fed by zun_web_fill in blocks of block_samples; its
// sample rate, or 0 without one.
EM_JS(int, web_open_audio, (int block_samples), { return zunWeb.openAudio(block_samples); });

EM_JS(void, web_run_audio, (int run), { zunWeb.runAudio(run); });

// The page's copy of the screen: the last frame shown, and its RGBA bytes.
struct PageScreen {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

void to_rgba(const std::vector<uint32_t>& pixels, size_t from, size_t to,
             std::vector<uint8_t>& rgba) {
  for (size_t i = from; i < to; ++i) {
    const uint32_t pixel = pixels[i];
    rgba[i * 4] = static_cast<uint8_t>(pixel >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(pixel >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(pixel);
    rgba[i * 4 + 3] = 255;
  }
}

// Hands the screen to the page: whole, or the rectangle that changed since
// the last show, which alone is converted and copied.
void show_on_page(const Adapter& adapter, const WindowOptions& options, PageScreen& screen,
                  bool whole) {
  Frame frame = render_frame(adapter, options.colour_set);
  const size_t count = static_cast<size_t>(frame.width) * frame.height;
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) return;
  frame.pixels.resize(count);
  whole = whole || frame.width != screen.width || frame.height != screen.height;
  int left = 0, top = 0, right = frame.width, bottom = frame.height;
  if (whole) {
    screen.width = frame.width;
    screen.height = frame.height;
    screen.rgba.resize(count * 4);
    to_rgba(frame.pixels, 0, count, screen.rgba);
  } else {
    const auto row_differs = [&](int y) {
      const size_t at = static_cast<size_t>(y) * frame.width;
      return !std::equal(frame.pixels.begin() + at, frame.pixels.begin() + at + frame.width,
                         screen.pixels.begin() + at);
    };
    while (top < bottom && !row_differs(top)) ++top;
    while (bottom > top && !row_differs(bottom - 1)) --bottom;
    left = frame.width;
    right = 0;
    for (int y = top; y < bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * frame.width;
      for (int x = 0; x < left; ++x) {
        if (frame.pixels[at + x] != screen.pixels[at + x]) left = x;
      }
      for (int x = frame.width; x > right; --x) {
        if (frame.pixels[at + x - 1] != screen.pixels[at + x - 1]) right = x;
      }
    }
    if (right < left) right = left;
    for (int y = top; y < bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * frame.width;
      to_rgba(frame.pixels, at + left, at + right, screen.rgba);
    }
  }
  screen.pixels = std::move(frame.pixels);
  web_show(screen.rgba.data(), screen.width, screen.height, kWindowUnitWidth, kWindowUnitHeight,
           whole ? 1 : 0, left, top, right - left, bottom - top);
}

class WebBackend : public HostLoop {
 public:
  explicit WebBackend(const WindowOptions& options) : options_(options) {
    g_start_ms = emscripten_get_now();
    take_settings();
    if (!options_.mute) open_audio();
    std::string names;
    for (const std::string& name : colour_set_names()) names += (names.empty() ? "" : "\n") + name;
    web_offer_settings(names.c_str(), options_.colour_set, options_.mute ? 1 : 0, options_.volume);
  }
  ~WebBackend() override {
    g_feed = nullptr;
    show_undrawn();
  }

  double now_ms() override { return page_now_ms(); }

  void program_started() override { web_program_started(); }
  void console_line(const std::string& line) override {
    web_console_line(line.data(), static_cast<int>(line.size()));
  }

 private:
  bool take_events(bool) override {
    if (web_take_resized()) redraw();
    take_settings();
    bool any = false;
    char code[32];
    char key[32];
    for (int flags; (flags = web_take_key(code, sizeof code, key, sizeof key)) >= 0;) {
      any = push_host_key(page_key(code, key, flags)) || any;
    }
    return any;
  }

  bool wait_for(double until_ms) override {
    web_rest(g_start_ms + until_ms);
    return false;
  }

  void show(const Adapter& adapter, bool whole) override {
    show_on_page(adapter, options_, screen_, whole);
  }

  // A suspended audio context costs nothing, so it is never closed.
  void run_sound(bool run) override { web_run_audio(run ? 1 : 0); }

 public:
  // The PC key a page key types (its code, what it types, its flags); 0 for none.
  static uint16_t page_key(const char* code, const char* key, int flags) {
    const bool shift = (flags & kShift) != 0;
    const bool ctrl = (flags & kCtrl) != 0;
    const bool alt = (flags & kAlt) != 0;
    for (const NamedKey& named : kNamedKeys) {
      if (std::strcmp(named.code, code) != 0) continue;
      // A keypad key types its digit exactly when Num Lock is on.
      const bool keypad = std::strncmp(code, "Numpad", 6) == 0;
      const bool num_lock = keypad ? std::strlen(key) == 1 : (flags & kNumLock) != 0;
      return translate_host_key(named.key, 0, shift, ctrl, num_lock);
    }
    // Control characters type nothing, so Ctrl+letter goes by the letter.
    if (ctrl && !alt && std::strncmp(code, "Key", 3) == 0 && code[3] != 0 && code[4] == 0) {
      const char letter = static_cast<char>(code[3] - 'A' + 'a');
      return translate_host_key(HostKey::character, letter, shift, true, false);
    }
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (key[1] != 0 || c < 0x20 || c >= 0x7F || ctrl || alt) return 0;  // ASCII only
    return translate_host_key(HostKey::character, static_cast<char>(c), shift, false,
                              (flags & kNumLock) != 0);
  }

 private:
  void open_audio() {
    if (!audio_) {
      const int rate = web_open_audio(kBufferSamples);
      if (rate <= 0) return;
      feed().set_output(rate, kBufferSamples * 1000.0 / rate + kExtraLagMs, options_.volume);
      audio_ = true;
      g_feed = &feed();
    }
    sound_ready();
  }

  // The page's choices take effect at once; a name or number the page got
  // wrong changes nothing.
  void take_settings() {
    char colours[32];
    int mute = -1;
    int volume = -1;
    if (!web_take_settings(colours, sizeof colours, &mute, &volume)) return;
    const int set = colours[0] != 0 ? find_colour_set(colours) : -1;
    if (set >= 0 && set != options_.colour_set) {
      options_.colour_set = set;
      redraw();
    }
    if (volume >= 0 && volume <= 100 && volume != options_.volume) {
      options_.volume = volume;
      feed().set_volume(volume);
    }
    if (mute == 1 && !options_.mute) {
      options_.mute = true;
      // What was sounding stops, and the audio context rests while muted.
      sound_gone();
    } else if (mute == 0 && options_.mute) {
      options_.mute = false;
      open_audio();
    }
  }

  WindowOptions options_;
  PageScreen screen_;
  bool audio_ = false;
};

// The headless PC in a page: its clock is virtual, as headless everywhere,
// so a key script plays exactly as natively, while the page still shows the
// screen and gets its turn once a frame's worth of real time has gone.
class HeadlessPageBackend : public HostLoop {
 public:
  explicit HeadlessPageBackend(const WindowOptions& options) : HostLoop(true), options_(options) {}
  ~HeadlessPageBackend() override { show_undrawn(); }

  double now_ms() override { return now_; }

 private:
  // The script types; the page's own keys are dropped, or kept for the
  // script's end with ?taps.
  bool take_events(bool) override {
    if (web_take_resized()) redraw();
    if (taps_) return false;
    char code[32];
    char key[32];
    while (web_take_key(code, sizeof code, key, sizeof key) >= 0) {
    }
    return false;
  }

  bool wait_for(double until_ms) override {
    if (until_ms > now_) now_ = until_ms;
    const double real = emscripten_get_now();
    if (real - last_turn_ms_ < kFrameMs) return false;
    last_turn_ms_ = real;
    web_rest(real);
    return false;
  }

  void show(const Adapter& adapter, bool whole) override {
    show_on_page(adapter, options_, screen_, whole);
  }
  double frame_clock_ms() override { return emscripten_get_now(); }

  // The page's taps (and keys) go on with the script where it ends, each
  // arriving as the script's next key would, so that a player by touch
  // plays exactly as a key script of the same keys. choices: [page-taps-script]
  bool continue_script() override {
    if (!taps_) return false;
    for (;;) {
      if (web_take_resized()) redraw();
      show_undrawn();
      if (take_page_keys()) return true;
      web_wait_for_page_keys();
    }
  }

  bool take_page_keys() {
    bool any = false;
    char code[32];
    char key[32];
    for (int flags; (flags = web_take_key(code, sizeof code, key, sizeof key)) != -1;) {
      if (flags == -2) {
        std::string text(static_cast<size_t>(web_script_bytes()), '\0');
        web_take_script(text.data(), static_cast<int>(text.size()));
        text.resize(std::strlen(text.c_str()));
        std::string error;
        if (append_script_text(text, error)) {
          any = true;
        } else {
          std::fprintf(stderr, "zun: the page's key script: %s\n", error.c_str());
        }
      } else if (const uint16_t typed = WebBackend::page_key(code, key, flags)) {
        append_script_key(typed);
        any = true;
      }
    }
    return any;
  }

  void program_started() override { web_program_started(); }
  void console_line(const std::string& line) override {
    web_console_line(line.data(), static_cast<int>(line.size()));
  }

  WindowOptions options_;
  PageScreen screen_;
  double now_ = 0;
  double last_turn_ms_ = -kFrameMs;
  const bool taps_ = web_takes_taps() != 0;
};

}  // namespace

// The page makes the page's window; it is always there.
std::unique_ptr<Backend> make_window_backend(const WindowOptions& options) {
  set_expected_keys_listener(show_expected_keys);
  return std::make_unique<WebBackend>(options);
}

std::unique_ptr<Backend> make_headless_page_backend(const WindowOptions& options) {
  set_expected_keys_listener(show_expected_keys);
  return std::make_unique<HeadlessPageBackend>(options);
}

}  // namespace pc

// The audio context's buffer: the samples from where the program clock
// stood a buffer's length ago.
extern "C" EMSCRIPTEN_KEEPALIVE void zun_web_fill(float* out, int count) {
  if (pc::g_feed == nullptr) {
    std::fill(out, out + count, 0.0f);
    return;
  }
  pc::g_feed->fill(pc::page_now_ms(), out, count);
}
