// The emulated PC: everything the programs expect of DOS, the BIOS and the
// PC hardware. It is the only code that knows about windows, audio devices,
// host files and real time. Programs call these procedures the way they would
// call DOS and BIOS services; the PC decides whether time is real (window) or
// virtual (headless) and the programs cannot tell the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// ---------------------------------------------------------------------------
// Running a program

// Thrown by exit_program and caught by run_program: ending a program unwinds
// to its entry so that one process can run several programs in turn.
struct ProgramExit {
  int code;
};

using ProgramEntry = int (*)(int argc, char** argv);

// Sets up the machine from the environment (ZUN_HEADLESS and friends) if it is
// not set up yet, resets the per-program state (video mode 3, interrupt
// vectors, keyboard buffer, speaker), runs entry and returns its exit code.
int run_program(int argc, char** argv, ProgramEntry entry);

// Ends the running program at once with the given code.
[[noreturn]] void exit_program(int code);

// The exit code of a program whose window was closed by the player.
constexpr int kExitWindowClosed = 130;
// The exit code of a headless run whose key script was used up.
constexpr int kExitScriptUsedUp = 124;

// ---------------------------------------------------------------------------
// Video adapter (interrupt 10h and the screen memory at B800h)

constexpr int kScreenMemoryBytes = 16384;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kGraphicsColumns = 40;  // console cells in mode 4

// The screen-image file: this header, then the screen memory. The header is
// the kind byte and three little-endian words: segment, offset and length.
constexpr int kScreenSegment = 0xB800;
constexpr uint8_t kScreenImageKind = 0xFD;
constexpr int kScreenImageHeaderBytes = 7;
constexpr int kScreenImageLengthByte = 5;
inline constexpr uint8_t kScreenImageHeader[kScreenImageHeaderBytes] = {
    kScreenImageKind,          kScreenSegment & 0xFF,  kScreenSegment >> 8, 0, 0,
    kScreenMemoryBytes & 0xFF, kScreenMemoryBytes >> 8};

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenRowBytes = 80;
constexpr int kOddRowsOffset = 8192;

// Screen memory of the graphics mode, interlaced: even rows from offset 0,
// odd rows from 8192, 80 bytes a row, four pixels a byte, leftmost pixel in
// the two high bits.
uint8_t* screen_memory();

// Where pixel row y (0 to 199) starts in the interlaced layout. The one place
// that knows it: pictures, the console, the window and the printer use it.
constexpr int screen_row_offset(int y) {
  return (y & 1) * kOddRowsOffset + (y >> 1) * kScreenRowBytes;
}
// Pixel value 0 to 3 at (x, y) of an interlaced image; 0 outside the screen.
int image_pixel(const uint8_t* image, int x, int y);
// Sets pixel (x, y) of an interlaced image to colour & 3; nothing outside.
void set_image_pixel(uint8_t* image, int x, int y, int colour);
// The same on the screen memory.
inline int read_pixel(int x, int y) { return image_pixel(screen_memory(), x, y); }
inline void write_pixel(int x, int y, int colour) {
  set_image_pixel(screen_memory(), x, y, colour);
}

// Mode 3: 80x25 text. Mode 4: 320x200 four colours. Any other mode number is
// taken as mode 3. Setting a mode clears the screen and homes the cursor.
void set_video_mode(int mode);
int video_mode();
// BH = 1: palette 0 (green, red, brown) or 1 (cyan, magenta, white).
void set_palette(int palette);
int palette();
// BH = 0: background and border colour, 0 to 15.
void set_background(int colour);
int background();
void set_cursor(int row, int column);  // 0-based, as the BIOS takes them
int cursor_row();
int cursor_column();

// Text mode buffer: character and attribute byte of each of the 80x25 cells.
uint16_t text_cell(int row, int column);  // attribute << 8 | character

// The PC's own 8x8 character set (256 glyphs, 8 rows each, high bit left).
const uint8_t* character_glyph(uint8_t code);
// What the glyph of a code shows, as UTF-8 text: the character itself for
// 32-126, the symbol drawn for 1-31 and 127, U+FFFD for the codes drawn as
// a hollow box (128-255), nothing for 0.
std::string character_as_text(uint8_t code);

// The 16 colours of the adapter as 0xRRGGBB, and the colour that a pixel
// value 0 to 3 shows with the current palette and background.
uint32_t cga_colour(int index);
uint32_t graphics_pixel_colour(int pixel_value);

// ---------------------------------------------------------------------------
// Console (DOS standard output and input)

// Teletype output at the cursor in the current mode; 7 beeps, 8 and 29 move
// one cell left (never past column 0) and draw nothing, 10 moves down
// (scrolling at the bottom), 13 returns to column 0. Also written to the
// transcript on standard output.
void console_put_char(char c);
// Standard output as C's text mode gives it: "\n" ends a line (carriage
// return and line feed).
void console_write(const char* text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// DOS function 8: waits for a key and returns its character code without
// echo; an extended key gives 0 first and its scan code on the next call.
int console_read_key();

// Reads one blank-delimited word from standard input the way "%s" does: DOS
// line input with echo and Backspace fills a line buffer, blanks and line ends
// before the word are skipped, and what the line holds after the word is kept
// for the next read. The whole word is returned; callers keep what fits.
std::string console_read_word();
// The same for an integer the way "%i" does (decimal, 0x hex, 0 octal, sign).
// Returns false, consuming nothing but blanks, when no number stands there.
bool console_read_int(int& value);

// ---------------------------------------------------------------------------
// Keyboard (interrupt 16h)

constexpr int kKeyboardBufferSize = 15;

// Function 1: is a key waiting? Does not remove it. Looking at the keyboard
// lets the PC deliver scripted keys and window events.
bool bios_key_waiting();
// Function 0: waits for a key (halting, not spinning) and removes it.
// Returns scan code << 8 | character code.
uint16_t bios_read_key();

// Puts a key into the BIOS buffer as the keyboard interrupt would; a full
// buffer drops the key and beeps. Returns false when dropped.
bool push_key(uint16_t key);

// What the program waits for: each waiting routine says which keys it takes,
// until it ends, so that a host without a keyboard (a touch screen) can offer
// just those. The keys offered are ordinary PC keys; natively nothing shows.
enum class WaitKind { none, typing, choice, menu, any_key };
struct ExpectedKeys {
  WaitKind kind = WaitKind::none;
  std::string characters;  // the printable characters it takes
  std::string named;       // the named keys it takes as the key script names them: "enter esc"
};
class ExpectingKeys {
 public:
  ExpectingKeys(WaitKind kind, std::string characters, std::string named);
  ~ExpectingKeys();
  ExpectingKeys(const ExpectingKeys&) = delete;
  ExpectingKeys& operator=(const ExpectingKeys&) = delete;

 private:
  ExpectedKeys outer_;  // a wait around this one, declared again at its end
};
const ExpectedKeys& expected_keys();

// ---------------------------------------------------------------------------
// Interrupts, timer and speaker

using InterruptHandler = void (*)();

// Interrupt 1Ch is called by the timer about 18.2065 times a second; its
// default handler does nothing.
constexpr int kUserTimerVector = 0x1C;
constexpr double kTimerInputHz = 1193180.0;  // the clock that drives every timer channel
constexpr double kTimerHz = kTimerInputHz / 65536.0;
constexpr uint16_t kPortTimer2Data = 0x42;
constexpr uint16_t kPortTimerMode = 0x43;
constexpr uint16_t kPortSpeakerGate = 0x61;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerGateBits = 0x03;   // gate of channel 2 and speaker data
InterruptHandler get_interrupt_vector(int number);
void set_interrupt_vector(int number, InterruptHandler handler);
InterruptHandler bios_default_handler(int number);

// Halts the processor until the next interrupt (timer tick or key), while the
// window goes on showing frames.
void halt();

// Port I/O: 0x42 timer channel 2 data, 0x43 timer mode, 0x61 speaker gate.
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// The divisor the speaker is sounding now, or 0 when silent.
int speaker_divisor();

// Background tones: played one after another on the machine's clock while the
// program goes on, through the same channel 2 and gate as port writes (so the
// sound log and the window hear them alike). Divisor 0 is a rest.
void queue_tone(int divisor, double ms);
// Milliseconds of queued tones still to play (0 when the queue is empty).
double queued_tones_ms();
// Halts until every queued tone has played.
void wait_for_queued_tones();

// Modelled time of empty counted loops, as on an XT-class PC.
constexpr double kEmptyLoopIterationMicros = 10.0;
constexpr double kDissolveStepMicros = 60.0;
// Charges the time that n empty loop iterations would take.
void spend_loop_iterations(long n);
// Charges a modelled amount of processor time.
void spend_micros(double micros);

// ---------------------------------------------------------------------------
// Clocks: one source, real in a window and virtual headless.

// Milliseconds since the program started (the processor clock). Reading it
// lets no time pass: a loop that waits on it must halt() between reads.
long milliseconds_since_start();
// Seconds since midnight, with fraction (the time of day). A read that
// follows the previous one with nothing in between that let time pass (a
// charge, a keyboard look, a halt) is a polling loop: it halts until the next
// interrupt first, so pauses by the clock end headless too and idle in a window.
double seconds_since_midnight();
// The same time read once, never halting: where a wait starts. The polling
// reads that follow it halt as above.
double seconds_since_midnight_at_start();

// ---------------------------------------------------------------------------
// Files in the play folder

// The folder that the programs' DOS file names are found and made in, and
// where the PC's own relative paths (its ZUN_ files, the screenshots, the
// printouts) lie, in place of the process's current folder, which the PC
// never changes. Empty, as at the start: the current folder.
void set_play_folder(const std::string& folder);
// A host path of the PC's as the process opens it: a relative one lies in
// the play folder.
std::string in_play_folder(const std::string& path);

// The host path that a DOS file name means: names ignore case, so an existing
// file of any case is found; a name ending in ".exe" names the host program
// file without the suffix. A name that names nothing yet is returned as given,
// in the play folder.
std::string host_path(const char* dos_name);
// The host path that a program writing the DOS name writes: in the play
// folder only, never the data folder.
std::string written_path(const char* dos_name);
// Closes a file of dos_open; false when what was written could not be put
// in place (errno says why). A file still open when its program ends is
// dropped as by dos_discard.
bool dos_close(std::FILE* file);
// Closes a file of dos_open without putting what was written in place.
void dos_discard(std::FILE* file);

// A file that dos_open opened. One that goes without close() is dropped:
// a file being written then leaves the old one in place.
class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(std::FILE* file) : file_(file) {}
  DosFile(DosFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  DosFile& operator=(DosFile&& other) noexcept {
    if (this != &other) {
      discard();
      file_ = other.file_;
      other.file_ = nullptr;
    }
    return *this;
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { discard(); }

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes it; a file written takes its place now. False when that failed.
  bool close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return dos_close(file);
  }
  // Closes it without putting anything written in place.
  void discard() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (file) dos_discard(file);
  }

 private:
  std::FILE* file_ = nullptr;
};

// fopen through host_path; modes as for fopen ("rb", "w", ...). Only a
// regular file opens, and opening never waits (a named pipe is refused).
// A file opened for writing is a new one: it takes the place of the file of
// its name, whole, at close(), and a link of that name is replaced, never
// written through. Until then the old file stands.
DosFile dos_open(const char* dos_name, const char* mode);
bool dos_delete(const char* dos_name);
// Marks a host file (a path, absolute or from the play folder) as a
// record that only ever grows by whole lines added at its end. Where copies
// of the folder share one storage (a page open in two tabs), each copy's
// saves then add its new lines to the stored ones instead of replacing
// them; elsewhere nothing changes.
void keep_as_record(const char* name);
// Hands the page what one round added to the records: the answer record's
// lines and the results line as written there, each as CSV text with its
// header line first, so that a learning platform the page was started from
// hears of the round. Elsewhere nothing.
void tell_round_recorded(const std::string& answers_csv, const std::string& result_csv);

// ---------------------------------------------------------------------------
// Host files that players share: used by the files above, the printer and
// the driver's records.

// open(2) of a regular file only, never waiting on a pipe or a device:
// errno EISDIR for a folder, EINVAL for anything else that is not a
// regular file, ELOOP for a link when follow_link is false.
int open_regular_file(const std::string& path, int flags, bool follow_link);
// A player's words for an errno of the calls here.
std::string file_error_text(int error);
// Writes all the bytes, going on after short writes and signals; false with
// errno when it could not. `written`, when given, gets how many reached the
// file either way.
bool write_all(int fd, const void* bytes, std::size_t count, std::size_t* written = nullptr);
// Reads at most limit bytes of a regular file; false with the reason.
bool read_host_file(const std::string& path, std::size_t limit, std::string& bytes,
                    std::string& error);

// A file written under a hidden name beside its final one, which it takes
// in one step when whole: a game cut off meanwhile leaves the old file (or
// none) under the final name, never a cut one. Calls set errno on failure.
struct WholeFile {
  int fd = -1;
  int failed = 0;  // the errno of a write that failed
  std::string temporary, final_path;
};
bool begin_whole_file(const std::string& path, WholeFile& file);
bool write_whole_file(WholeFile& file, const void* bytes, std::size_t count);
bool finish_whole_file(WholeFile& file);
void abandon_whole_file(WholeFile& file);
bool save_whole_file(const std::string& path, const std::string& bytes);

// A picture for a PNG file: rows of 0xAARRGGBB pixels, `stride` pixels from
// one row's start to the next; the alpha byte is written only with_alpha.
// A background (0xRRGGBB) is the colour the file asks a viewer to show
// around it.
struct PngPicture {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
  std::size_t stride = 0;
  bool with_alpha = false;
  std::optional<uint32_t> background;
};
// Takes the next bytes of a file; false when they cannot be written.
using PngSink = std::function<bool(const void* bytes, std::size_t count)>;
// The one PNG encoder of the build (libpng natively, the browser's own in a
// page; choices: [web-shot-png]): hands the file's bytes to `write` as they
// come. False when the picture is empty, cannot be encoded or a write fails.
bool encode_png(const PngPicture& picture, const PngSink& write);
#ifndef __EMSCRIPTEN__
// Writes the picture into a file begun with begin_whole_file; the caller
// finishes or abandons it.
bool write_png(WholeFile& file, const PngPicture& picture);
// Saves the picture as a whole file at path; false (errno set when the file
// system refused) when it cannot.
bool save_png_file(const std::string& path, const PngPicture& picture);
#endif
// Takes an exclusive lock on the open file, waiting a few seconds at most
// for another game to let go: a lock held for ever never hangs the game.
// False when the wait ran out or the file system has no locks.
bool lock_for_a_while(int fd);
// Removes the unfinished files that games cut off in folder left behind,
// leaving those that a running game is still writing.
void sweep_unfinished_files(const std::string& folder);

// ---------------------------------------------------------------------------
// Printer: DOS handle 4

// Sends bytes to the printer destination exactly as given. Returns false
// when the destination cannot be written.
bool printer_write(const uint8_t* bytes, std::size_t count);

// ---------------------------------------------------------------------------
// A driver that runs a cycle of programs in one process sets the machine up
// once, before the first program runs; its choices take the place of the
// environment's ZUN_ variables where they are given.

struct MachineOptions {
  bool headless = false;     // no window even where one could open
  std::string keys_file;     // a key script for the whole cycle
  std::string printer_path;  // the printer's raw bytes go here: a file or a device
  std::string shots_dir;     // screenshots ({shot}, and F12 in a window) go here
  bool fullscreen = false;
  int scale = 0;        // the window's size in whole multiples of 320x240; 0: the default
  bool fill = false;    // the picture fills the window instead of whole multiples
  std::string colours;  // the window's colour set by name; empty: the true CGA colours
  bool mute = false;
  int volume = -1;  // 0 to 100; below 0: the default
};
// False, with the reason in error, when an option cannot be taken.
bool set_machine_options(const MachineOptions& options, std::string* error = nullptr);
// The names of the window's colour sets, the default first.
std::vector<std::string> colour_set_names();

// A folder where files that a program opens for reading are also found when
// the play folder lacks them: the game's own data, read-only, beside a play
// folder that holds only the player's files. Empty for none.
void set_data_folder(const std::string& folder);
// Where the virtual printer puts its pages; empty for the folder of this
// name in the play folder.
constexpr const char* kPrintoutFolderName = "printouts";
void set_printout_folder(const std::string& folder);

// The pages the virtual printer has made since the machine was set up
// (their PDF paths; in a browser, their first pages' PNGs), oldest first.
std::vector<std::string> printouts_made();
// Called with each page the virtual printer makes, named as printouts_made()
// names it, the moment it is made; none by default.
using PrintoutWatcher = std::function<void(const std::string& page)>;
void watch_printouts(PrintoutWatcher watcher);

// ---------------------------------------------------------------------------
// Telling the player

// Tells the player something in a few words: a window shows it over the
// picture for a few seconds or until a key, never in the screen memory, so
// the programs' screens stay as they are. Headless and in a page: nothing.
void tell_player(const std::string& text);
// A host path as a player reads it: from their home folder when it lies
// there ("Pictures/Zun Geography/..."), else whole.
std::string path_for_player(const std::string& path);

// ---------------------------------------------------------------------------
// For tests: a fresh machine without reading the environment.

namespace testing {

// A fresh headless machine with defaults: clock 12:00:00 at 0 ms, no key
// script, mode 3. The transcript and the sound log are kept in memory (read
// them below) and run_program does not read the environment.
void reset();
// The same, set up from the ZUN_ variables as run_program would but never
// with a window; false when a program would not start (status 2).
bool reset_from_environment();
// Gives the machine a key script as ZUN_KEYS would, starting now. False with
// the reason in error when the script is bad.
bool set_key_script(const std::string& script, std::string* error = nullptr);
std::string transcript();
std::string sound_log();
// What the program said it waited for when it took each key, one line a
// key: kind, characters and named keys, separated by "|".
std::vector<std::string> keys_expected_at_reads();

}  // namespace testing

}  // namespace pc
