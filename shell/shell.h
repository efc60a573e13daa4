// geomenu, the menu shell: start-up, the scenes, the activity menu and the
// hand-off, the certificate and its printout, timer ticks and tones.
#pragma once

#include <cstdint>

#include "handoff/handoff.h"
#include "picture/picture.h"

namespace shell {

// Entry of the program: no argument is a first run, any other count a return
// run. Returns the exit code.
int run_geomenu(int argc, char** argv);
// The activity menu at once, for the names that out.dat holds: where a game
// that was cut off during an activity picks up again.
int resume_geomenu(int argc, char** argv);

// ---------------------------------------------------------------------------
// Run state shared by the scenes

constexpr int kNameLength = 10;
extern char first_name[kNameLength + 1];
extern char last_name[kNameLength + 1];
extern uint8_t* picture_a;
extern uint8_t* picture_b;
extern picture::shape_handle title_figure;
extern picture::shape_handle title_figure_2;

// The activities of the menu's items as the certificate names them.
extern const char* const certificate_label[handoff::kActivityItems];

// ---------------------------------------------------------------------------
// Scenes

void run_title();
void enter_names();
void greet_player();
[[noreturn]] void run_menu();
[[noreturn]] void show_certificate();
[[noreturn]] void say_goodbye();

// ---------------------------------------------------------------------------
// Scene helpers

// Loads a picture file into a picture buffer: load_file, UNCOMPRESS, free.
void load_picture(const char* name, uint8_t* buffer);

// 1 when the file opens for reading (it is closed again at once), else 0.
int16_t file_exists(const char* name);
// Left x of a text of `length` characters centred in a column `width`
// characters wide that starts at `left_x`.
int16_t centre_x(int16_t length, int16_t width, int16_t left_x);
// The text centred on `centre` at y, in font band 2: XOR and opaque.
void draw_centred(int16_t centre, int16_t y, const char* text);
void draw_centred_opaque(int16_t centre, int16_t y, const char* text);

// ---------------------------------------------------------------------------
// Certificate printout on an Epson printer (DOS handle 4)

void print_certificate(int16_t item);
// Sends the graphics screen as bit-image bands. Returns false, having stopped
// sending, when the printer cannot be written.
bool print_screen();
// Returns false when the printer cannot be written; a count of 0 writes
// nothing and succeeds.
bool prn_write(const uint8_t* buffer, uint16_t count);

// ---------------------------------------------------------------------------
// Tick timer, delays and speaker tones

extern volatile uint16_t tick_flag;
extern uint16_t hook_installed;
extern const float note_table[8][12];

void tick_handler();
void install_tick_hook();
void remove_tick_hook();
void wait_ticks(int16_t n);
void play_note(int16_t semitone, int16_t octave, int16_t duration);
void speaker_on(uint16_t divisor);
void speaker_off();
void busy_wait(int16_t n);
void sweep_tone(int32_t start, int32_t end, int32_t step, int16_t passes);

}  // namespace shell
