// The picture and shape library: the graphics screen and its interlaced
// layout, picture buffers, the compressed picture format, shapes cut from
// pictures and drawn in many ways, bitmap font text, and the writing side of
// the picture formats.
//
// Operations take 16-bit signed integers, buffer addresses and handles.
// Nothing is ever read or written outside the screen memory, a picture buffer,
// a loaded file or a shape, whatever the coordinates: rows outside 0 to 199
// and byte columns outside 0 to 79 are skipped.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace picture {

// ---------------------------------------------------------------------------
// Screen mode and picture buffers

constexpr int kPictureBufferBytes = 16392;                 // one picture buffer block
constexpr int kScreenImageBytes = pc::kScreenMemoryBytes;  // the interlaced image
constexpr int kScreenRows = pc::kScreenHeight;
constexpr int kRowBytes = pc::kScreenRowBytes;
constexpr int kPictureRowBytes = kScreenRows * kRowBytes;  // its rows without the gaps

extern uint8_t* screen_row_table[kScreenRows];
extern uint16_t picture_row_table[kScreenRows];

void set_video_mode(int16_t mode);
void set_palette(int16_t palette);
void set_background(int16_t colour);
void set_cursor(int16_t row, int16_t column);

void init_screen_tables();
void show_picture(const uint8_t* buffer);
void show_picture_raw(const uint8_t* buffer);

void seed_random();
void seed_random_with(uint32_t seed);
int16_t random_draw();  // 0 to 32767

extern uint16_t dissolve_order[8000];
void make_dissolve_order(int16_t swaps);
void dissolve_screen(int16_t delay);
void dissolve_picture(const uint8_t* buffer, int16_t delay);

void xor_box(uint8_t pattern, int16_t width, int16_t rows, int16_t x, int16_t y);
void clear_box(int16_t width, int16_t rows, int16_t x, int16_t y);
void clear_rect_wide(int16_t x, int16_t y, int16_t width, int16_t rows);
void scroll_left(int16_t x, int16_t y, int16_t width, int16_t rows);
void scroll_right(int16_t x, int16_t y, int16_t width, int16_t rows);
void scroll_up(int16_t x, int16_t y, int16_t width, int16_t rows, int16_t k);
void scroll_down(int16_t x, int16_t y, int16_t width, int16_t rows, int16_t k);
void busy_delay(int16_t n);

// ---------------------------------------------------------------------------
// Compressed picture files

// Reads the whole file into a new block of length + 2 bytes (the two extra
// bytes are zero) that the caller frees with free_loaded_file. A file that is
// missing, unreadable or longer than 65535 bytes prints one line naming it and
// ends the program with code 0.
uint16_t load_file(const char* name, uint8_t** block);
void free_loaded_file(uint8_t* block);

// Decodes one code stream of `length` bytes into the picture buffer; returns
// the number of picture bytes produced. Never reads past `length`: a stream
// that runs out ends like an end code.
int16_t UNCOMPRESS(const uint8_t* stream, uint16_t length, uint8_t* buffer);

// ---------------------------------------------------------------------------
// Shapes

constexpr int kShapeTableSize = 200;
using shape_handle = int16_t;

shape_handle INIT_SHAPE(const uint8_t* buffer, int16_t x, int16_t y, int16_t width, int16_t height);
void free_shape(shape_handle handle);
void free_all_shapes();
shape_handle mirror_shape(shape_handle source, int16_t width, int16_t height);

int16_t shape_count();
int16_t shape_width(shape_handle handle);
int16_t shape_height(shape_handle handle);
const uint8_t* shape_pixels(shape_handle handle);  // nullptr for a bad handle

// For tests: an observer that sees every rectangle INIT_SHAPE has just cut,
// with the buffer it was cut from (nullptr to stop observing).
namespace testing {
using cut_observer = void (*)(const uint8_t* buffer, int16_t x, int16_t y, int16_t width,
                              int16_t height);
void set_cut_observer(cut_observer observer);
}  // namespace testing

void put_shape(shape_handle h, int16_t x, int16_t y);
void put_shape_xor(shape_handle h, int16_t x, int16_t y);
void put_shape_and(shape_handle h, int16_t x, int16_t y);
void put_shape_flipped(shape_handle h, int16_t x, int16_t y);
void put_shape_flipped_xor(shape_handle h, int16_t x, int16_t y);
void put_shape_flipped_and(shape_handle h, int16_t x, int16_t y);
void put_shape_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y);
void put_shape_flipped_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y);
void put_shape_xor_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y);
void put_shape_masked(shape_handle mask, shape_handle image, int16_t x, int16_t y);
void put_shape_wide(shape_handle h, int16_t x, int16_t y);
void put_shape_xor_wide(shape_handle h, int16_t x, int16_t y);
void put_shape_flipped_xor_wide(shape_handle h, int16_t x, int16_t y);
void put_shape_masked_wide(shape_handle mask, shape_handle image, int16_t x, int16_t y);
void put_shape_masked_over_picture(const uint8_t* buffer, shape_handle mask, shape_handle image,
                                   int16_t x, int16_t y);
// target_base is a picture buffer or the screen memory itself.
void put_shape_double(uint8_t* target_base, shape_handle h, int16_t x, int16_t y);
void put_shape_part(shape_handle h, int16_t source_x, int16_t source_row, int16_t width,
                    int16_t rows, int16_t x, int16_t y);
void put_shape_part_xor(shape_handle h, int16_t source_x, int16_t source_row, int16_t width,
                        int16_t rows, int16_t x, int16_t y);

// A shape order lists width x height byte indexes; the caller frees it with
// free_shape_order.
uint16_t* make_shape_order(shape_handle h);
void free_shape_order(uint16_t* order);
// Shape orders made and not yet freed: none once a program has ended.
int shape_orders_outstanding();
void dissolve_shape(shape_handle h, const uint16_t* order, int16_t delay, int16_t x, int16_t y);
void dissolve_shape_masked(shape_handle mask, shape_handle image, const uint16_t* order,
                           int16_t delay, int16_t x, int16_t y);

// ---------------------------------------------------------------------------
// Bitmap font text

extern shape_handle font_shape;
void load_font();
void draw_text(const char* text, int16_t x, int16_t y, int16_t band);
void draw_text_opaque(const char* text, int16_t x, int16_t y, int16_t band);
void draw_char(int16_t code, int16_t x, int16_t y, int16_t band);

// ---------------------------------------------------------------------------
// Picture writer and compressor

// Worst-case size of a code stream written by compress_picture.
constexpr int kMaxCodeStreamBytes = kPictureRowBytes + 4 + 2 * kPictureRowBytes / 5 + 16;

int16_t count_repeats(const uint8_t* picture, int16_t position, int16_t length);
int compress_picture(const uint8_t* picture, uint8_t* output, int16_t longest);
void save_picture(const char* name, const uint8_t* source);
void load_screen_image(const char* name, uint8_t* buffer);

}  // namespace picture
