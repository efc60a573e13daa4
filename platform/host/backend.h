// What the machine model needs from a host: a clock, a way to let time pass,
// a place to show the screen and a speaker. Private to platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace pc {

// The state of the video adapter that a backend shows.
struct Adapter {
  uint8_t graphics[kScreenMemoryBytes] = {};
  uint16_t text[kTextRows][kTextColumns] = {};  // attribute << 8 | character
  int mode = 3;
  int palette = 0;
  int background = 0;
  int cursor_row = 0;
  int cursor_column = 0;
};

// The picture of the screen as 0xRRGGBB pixels: mode 4 is 320x200, text mode
// 640x200 (8x8 cells). Shared by the window and by headless screenshots.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
// colour_set picks the colours the 16 adapter colours show as (0: the
// adapter's own); only the window ever asks for another.
Frame render_frame(const Adapter& adapter, int colour_set = 0);
// Draws a notice over a frame (never into the screen memory): a few lines
// of the PC's character set, white on blue in a box near the bottom, the
// text wrapped at blanks and slashes. Non-ASCII characters show as "?".
void draw_notice(Frame& frame, const std::string& text);
// Whether two adapter states show the same screen: a backend draws a frame
// only when it changed.
bool same_screen(const Adapter& a, const Adapter& b);

// The window's colour sets, by number (0, the default, is the adapter's own
// colours); the names are colour_set_names() in that order. Below 0 when
// name names none; names ignore case.
int find_colour_set(const std::string& name);
// Adapter colour index (0 to 15) as 0xRRGGBB in colour set `set`.
uint32_t colour_in_set(int set, int index);

// The picture is 4:3 in units of 320x240 window pixels.
constexpr int kWindowUnitWidth = 320;
constexpr int kWindowUnitHeight = 240;
// Where the picture goes in a window of width x height: 4:3, in whole
// multiples of 320x240 when one fits unless fill asks for the largest 4:3
// picture, centred.
struct Place {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Place picture_place(int width, int height, bool fill);

// What the player chose for the window (pc::MachineOptions, checked).
struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the default
  bool fill = false;
  int colour_set = 0;
  bool mute = false;
  int volume = 100;
  std::string shots_dir = ".";  // where F12 saves
};
constexpr int kLargestWindowScale = 12;

// The process's stop signal (SIGTERM, SIGINT or SIGHUP) once one has come,
// else 0. Installed by the machine when it is set up for programs.
int stop_signal();
void catch_stop_signals();

// Writes a frame as an RGB PNG. Returns false when the file cannot be written.
bool write_png(const std::string& path, const Frame& frame);

// Host keys, independent of any window library; the translation to PC keys
// is the machine's own (keys.cpp).
enum class HostKey {
  character,  // a printable ASCII character, given separately
  enter,
  escape,
  backspace,
  tab,
  up,
  down,
  left,
  right,
  del,
  insert,
  home,
  end,
  page_up,
  page_down,
  // clang-format off
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  keypad_0, keypad_1, keypad_2, keypad_3, keypad_4,
  keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
  keypad_period, keypad_enter, keypad_plus, keypad_minus, keypad_multiply,
  keypad_divide,
  // clang-format on
};

// Scan code << 8 | character code, as interrupt 16h gives the key; 0 for a
// key the PC keyboard does not have. For HostKey::character, c is the ASCII
// character as typed (its case already shows Shift); ctrl gives control codes
// for letters.
uint16_t translate_host_key(HostKey key, char c, bool shift, bool ctrl, bool num_lock);
// Puts a translated key into the keyboard buffer; false for a key the PC
// keyboard does not have (0), which types nothing.
bool push_host_key(uint16_t key);
// A host that shows what the program waits for is told at each change.
using ExpectedKeysListener = void (*)(const ExpectedKeys& expected);
void set_expected_keys_listener(ExpectedKeysListener listener);
// "none", "typing", "choice", "menu" or "any_key".
const char* wait_kind_name(WaitKind kind);

class Backend {
 public:
  virtual ~Backend() = default;
  // Milliseconds since the program started, real or virtual.
  virtual double now_ms() = 0;
  // Lets time pass until ms: sleeps (window) or jumps (headless). A window
  // backend returns early when input arrives and wake_on_input is set, and
  // shows frames and takes events meanwhile, and returns early when a stop
  // signal has come.
  virtual void wait_until(double ms, bool wake_on_input) = 0;
  // Takes pending host events: keys go to the keyboard buffer through
  // push_key; a closed window or a lost display ends the program
  // (exit_program).
  virtual void poll_events() = 0;
  // The screen has changed; a window shows it at its next frame.
  virtual void present(const Adapter& adapter) = 0;
  // The speaker starts sounding at the timer divisor at time ms, or stops
  // (divisor 0).
  virtual void speaker(double ms, int divisor) = 0;
  // Shows the player a notice over the picture (pc::tell_player); a backend
  // without a window shows nothing.
  virtual void tell_player(const std::string&) {}
  // A program starts: a page closes what the one before left open (a printout).
  virtual void program_started() {}
  // A line the console printed, as the transcript has it (a page reads it out).
  virtual void console_line(const std::string& line) { static_cast<void>(line); }
  // Headless, the key script is used up and the program looks at an empty
  // keyboard: a host that goes on with keys of its own (a page's taps) waits
  // for some, the clock standing still, and appends them to the script
  // (append_script_key, append_script_text), so that they arrive as the
  // script's keys would. false: it has none, and the script ends as usual.
  virtual bool continue_script() { return false; }
  // Nothing waits for the host's turn: adapter is the screen on show, and no
  // notice or sound output needs time to pass. The machine may then pass a
  // halt without waiting (only a window, whose host loop says so).
  virtual bool at_rest(const Adapter& adapter) {
    static_cast<void>(adapter);
    return false;
  }
};
void append_script_key(uint16_t key);
// false with a one-line reason in error for text that is no key script.
bool append_script_text(const std::string& text, std::string& error);

std::unique_ptr<Backend> make_headless_backend(double start_ms);
// Returns nullptr (with a one-line reason on standard error) when no window
// can be opened.
std::unique_ptr<Backend> make_window_backend(const WindowOptions& options);
// In a web page, a headless machine's backend that shows its screen on the
// page: virtual time, no sound. nullptr off the web.
std::unique_ptr<Backend> make_headless_page_backend(const WindowOptions& options);
// The exit code of a program whose window lost its display: as a hang-up.
constexpr int kExitDisplayLost = 129;

namespace testing {
// For tests: after pc::testing::reset(), the machine halts and shows its
// screen through this backend as it would through a window.
void use_window_backend(std::unique_ptr<Backend> backend);
// The same for a headless backend: the machine stays headless.
void use_headless_backend(std::unique_ptr<Backend> backend);
}  // namespace testing

}  // namespace pc
