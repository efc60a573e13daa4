// What the scenes of the shell share besides the chief header: the hand-off
// files, key reads and the release of a scene's shapes. Private to shell/.
#pragma once

#include <cstdint>
#include <memory>

#include "picture/picture.h"

namespace shell {

// One key read without echo. An extended key (character code 0) is taken
// whole, so it counts as one key; returns its character code, 0 for those.
// Any key will do unless letters name the ones that mean something.
int read_key_no_echo(const char* letters = nullptr);

// Releases the shapes first to last, newest first.
void release_shapes(picture::shape_handle first, picture::shape_handle last);

// A scene's shape order, freed where the scene frees it (reset()) or, when
// the program ends in the middle of the scene, as its end unwinds.
struct ShapeOrderRelease {
  void operator()(uint16_t* order) const { picture::free_shape_order(order); }
};
using ShapeOrder = std::unique_ptr<uint16_t[], ShapeOrderRelease>;

// Allocates picture_a and picture_b; ends the program with code 0 when they
// cannot be had.
void allocate_picture_buffers();
void free_picture_buffers();

// ---------------------------------------------------------------------------
// Hand-off files

// Writes the names and the item into out.dat. Ends the program with code 0
// when it cannot be written.
void write_out_dat(int16_t item);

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

}  // namespace shell
