// What the scenes of the shell share besides the chief header: the hand-off
// files, key reads and the release of a scene's shapes. Private to shell/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "picture/picture.h"

// One key read without echo. An extended key (character code 0) is taken
// whole, so it counts as one key; returns its character code, 0 for those.
int read_key_no_echo();

// Releases the shapes first to last, newest first.
void release_shapes(shape_handle first, shape_handle last);

// A scene's shape order, freed where the scene frees it (reset()) or, when
// the program ends in the middle of the scene, as its end unwinds.
struct ShapeOrderRelease {
  void operator()(uint16_t* order) const { free_shape_order(order); }
};
using ShapeOrder = std::unique_ptr<uint16_t[], ShapeOrderRelease>;

// Allocates picture_a and picture_b; ends the program with code 0 when they
// cannot be had.
void allocate_picture_buffers();
void free_picture_buffers();

// ---------------------------------------------------------------------------
// Hand-off files

// Deletes out.dat and writes the names and the item as three lines with DOS
// line ends. Ends the program with code 0 when it cannot be written.
void write_out_dat(int16_t item);

// Reads a whole small file; false when it cannot be opened or read.
bool read_small_file(const char* name, std::string& bytes);

// Readers over a file's bytes that take what "%s" and "%i" would, starting at
// pos and moving it on.
// A word: leading white space skipped, at most field_size - 1 characters kept
// (the rest of the word is read and dropped). False when no word is left.
bool scan_word(const std::string& bytes, std::size_t& pos, char* field, int field_size);
// An integer in decimal, 0x hex or 0 octal with an optional sign, clamped to
// the 16-bit range. False, consuming only white space, when none stands there.
bool scan_int16(const std::string& bytes, std::size_t& pos, int16_t& value);

// The names and the item of out.dat into first_name, last_name and item; a
// missing item number gives -1. Ends the program with code 0 when the file
// cannot be read or holds no two names.
void read_out_dat(int16_t& item);

// The two numbers of in.dat; a missing one is 0. Ends the program with code
// 0 when the file cannot be opened.
void read_in_dat(int16_t& right, int16_t& asked);

// draw_text or draw_text_opaque.
using TextDraw = void (*)(const char*, int16_t, int16_t, int16_t);

// The name line of the certificate at y 101, font band 2.
void draw_name_line(TextDraw draw);
// The two numbers of in.dat, read now, at their places of the certificate
// as "%2i", font band 2.
void draw_scores(TextDraw draw);
