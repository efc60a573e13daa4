// Temporary first cut: every procedure of the PC, simple, so that others can link.
#include <cstdarg>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/pc.h"

namespace pc {
namespace {
Adapter adapter;
InterruptHandler vectors[256];
uint16_t keys[kKeyboardBufferSize];
// The waiting keys stand in keys[0] up to keys[key_count - 1], oldest first, so the count doubles
// as the index of the next free slot.
int key_count = 0;
// Virtual time in milliseconds. It moves only through halt and the two spend functions, so a
// program that does none of these sees time stand still.
double clock_ms = 0;
uint8_t port61 = 0x30;
void do_nothing() {}
}  // namespace

// A program ends either by returning from entry or by exit_program, whose exception unwinds from
// any call depth to the catch here. Both ways give the caller an exit code; other exceptions pass
// through.
int run_program(int argc, char** argv, ProgramEntry entry) {
  try {
    return entry(argc, argv);
  } catch (const ProgramExit& e) {
    return e.code;
  }
}
void exit_program(int code) { throw ProgramExit{code}; }
uint8_t* screen_memory() { return adapter.graphics; }
void set_video_mode(int mode) {
  // A fresh Adapter drops the old screen contents, cursor, palette and background together. Modes
  // other than 4 are then recorded as 3.
  adapter = Adapter{};
  adapter.mode = mode == 4 ? 4 : 3;
}
int video_mode() { return adapter.mode; }
void set_palette(int p) { adapter.palette = p & 1; }
int palette() { return adapter.palette; }
void set_background(int c) { adapter.background = c & 15; }
int background() { return adapter.background; }
void set_cursor(int r, int c) {
  adapter.cursor_row = r;
  adapter.cursor_column = c;
}
int cursor_row() { return adapter.cursor_row; }
int cursor_column() { return adapter.cursor_column; }
int active_page() { return adapter.page; }
uint16_t text_cell(int r, int c) {
  return (r >= 0 && r < 25 && c >= 0 && c < 80) ? adapter.text[r][c] : 0;
}
uint32_t cga_colour(int i) {
  static const uint32_t table[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return table[i & 15];
}
uint32_t graphics_pixel_colour(int v) { return v == 0 ? cga_colour(adapter.background) : 0; }
void console_write(const char* t) {
  while (*t) console_put_char(*t++);
}
void console_put_char(char c) { std::fputc(c, stdout); }
void console_printf(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  // vsnprintf cuts longer output to 1023 characters and still ends it with a null, which
  // console_write relies on to stop.
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  console_write(buf);
}
int console_read_key() { return bios_read_key() & 0xFF; }
std::string console_read_word() { return ""; }
bool console_read_int(int& value) {
  value = 0;
  return false;
}
bool bios_key_waiting() { return key_count > 0; }
uint16_t bios_read_key() {
  // An empty queue does not block: exit_program throws, so the lines below run with at least one
  // key present.
  if (key_count == 0) exit_program(kExitScriptUsedUp);
  uint16_t k = keys[0];
  for (int i = 1; i < key_count; ++i) keys[i - 1] = keys[i];
  --key_count;
  return k;
}
bool push_key(uint16_t key) {
  if (key_count == kKeyboardBufferSize) return false;
  keys[key_count++] = key;
  return true;
}
InterruptHandler get_interrupt_vector(int n) {
  // An unset vector reads as do_nothing, so a caller may save, call or chain to the result without
  // a null check.
  return vectors[n & 255] ? vectors[n & 255] : do_nothing;
}
void set_interrupt_vector(int n, InterruptHandler h) { vectors[n & 255] = h; }
InterruptHandler bios_default_handler(int) { return do_nothing; }
void halt() { clock_ms += 54.9254; }
void port_out(uint16_t port, uint8_t value) {
  if (port == 0x61) port61 = value;
}
uint8_t port_in(uint16_t port) { return port == 0x61 ? port61 : 0xFF; }
int speaker_divisor() { return 0; }
void spend_loop_iterations(long n) { clock_ms += n * kEmptyLoopIterationMicros / 1000.0; }
void spend_micros(double us) { clock_ms += us / 1000.0; }
long milliseconds_since_start() { return static_cast<long>(clock_ms); }
// The day starts at noon, 43200 seconds: with clock_ms at 1500 this gives 43201.5.
double seconds_since_midnight() { return 12 * 3600 + clock_ms / 1000.0; }
std::string host_path(const char* name) { return name; }
std::FILE* dos_open(const char* name, const char* mode) { return std::fopen(name, mode); }
bool dos_delete(const char* name) { return std::remove(name) == 0; }
bool printer_write(const uint8_t*, std::size_t) { return false; }

Frame render_frame(const Adapter& a) {
  Frame f;
  f.width = a.mode == 4 ? 320 : 640;
  f.height = 200;
  f.pixels.assign(f.width * f.height, 0);
  return f;
}
bool write_png(const std::string&, const Frame&) { return false; }
// The cast through uint8_t stops a negative char from spreading its sign: 0xE9 becomes 0x00E9, not
// 0xFFE9.
uint16_t translate_host_key(HostKey, char c, bool, bool, bool) { return static_cast<uint8_t>(c); }

}  // namespace pc
