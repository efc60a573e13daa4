// The shape table and the whole family of shape draws. Every draw is clipped
// to the 200 rows and 80 byte columns of its target and reads only the bytes
// that its shape holds, so a stray coordinate or handle costs a picture, never
// memory.
#include <algorithm>
#include <new>
#include <vector>

#include "picture/picture.h"
#include "platform/pc.h"

namespace picture {

namespace {

// Shapes are blocks of packed pixel bytes kept in one shared table, and a handle is an index into
// it. Cutting or mirroring a shape takes the next entry; freeing one closes the gap, so later
// handles change. Most draws look up the handle, describe the rectangle as a Block and let
// walk_block clip it while a visitor mixes or masks each byte, whereas the doubled and dissolving
// draws run their own clipped loops. A dissolve also needs an order array, made beforehand from a
// shape of the same size and released by the caller afterwards.
struct Shape {
  std::vector<uint8_t> pixels;  // height rows of width bytes, then 2 spare bytes
  int16_t height = 0;
  int16_t width = 0;
};

Shape shape_table[kShapeTableSize];
// Entries 0 to shape_total - 1 are live and the rest are blank. Both freeing functions keep the
// live ones packed, which is why live_shape needs only a range check.
int16_t shape_total = 0;
int orders_outstanding = 0;
testing::cut_observer observe_cut = nullptr;

// A 16-bit machine cannot hand out a larger block.
constexpr long kLargestBlock = 65535;

// The pointer refers to a table slot, not to a lasting shape: after free_shape the same slot may
// hold the next shape or none.
const Shape* live_shape(shape_handle handle) {
  if (handle < 0 || handle >= shape_total) return nullptr;
  return &shape_table[handle];
}

long pixel_count(const Shape& shape) { return long{shape.width} * shape.height; }

// Byte i of the shape's rows, or false when the shape holds no such byte.
bool shape_byte(const Shape& shape, long i, uint8_t& byte) {
  // The limit is height x width, not pixels.size(), so the spare bytes behind the rows are never
  // drawn.
  if (i < 0 || i >= pixel_count(shape)) return false;
  byte = shape.pixels[i];
  return true;
}

// A row of the screen (buffer null) or of a picture buffer; nullptr off it.
uint8_t* target_row(uint8_t* buffer, long y) {
  // This test must come before the table lookups, since y is used directly as their index.
  if (y < 0 || y >= kScreenRows) return nullptr;
  return buffer != nullptr ? buffer + picture_row_table[y] : screen_row_table[y];
}

bool on_row(long column) { return column >= 0 && column < kRowBytes; }

void charge_dissolve_step(int16_t delay) {
  pc::spend_micros(pc::kDissolveStepMicros);
  if (delay > 0) pc::spend_loop_iterations(delay);
}

// xor_in undoes itself when the same bytes are drawn twice at the same place; and_in can only
// clear bits.
enum class Mix { copy, xor_in, and_in };

void mix_into(uint8_t& target, uint8_t byte, Mix mix) {
  if (mix == Mix::copy) target = byte;
  if (mix == Mix::xor_in) target ^= byte;
  if (mix == Mix::and_in) target &= byte;
}

// Where a block of shape bytes comes from and goes to. Row r reads from shape
// byte first + r x stride and lands on row y + r (or y + rows - 1 - r when
// flipped) from byte column `column`.
struct Block {
  long first;
  // Stride is the distance between rows in the shape and width the number of bytes drawn from
  // each. They differ when only part of a shape is drawn.
  long stride;
  long width;
  long rows;
  // Column and y may be negative or beyond the target; walk_block does the clipping.
  long column;
  long y;
  bool flipped;
};

Block whole_shape(const Shape& shape, int16_t x, int16_t y, bool flipped) {
  // A byte holds four pixels, so x >> 2 turns a pixel position into a byte column and drops the
  // low two bits: x = 5, 6 and 7 all draw at column 1. A negative x rounds down, so x = -1 gives
  // column -1 and the first byte is clipped.
  return {0, shape.width, shape.width, shape.height, x >> 2, y, flipped};
}

// Wide draws move width / 4 units of 4 bytes a row and read the shape's bytes
// straight on, so a width that is no multiple of 4 shears the picture.
Block wide_shape(const Shape& shape, int16_t x, int16_t y, bool flipped) {
  // Width 6 gives 4 bytes a row, and row 1 then starts at shape byte 4 instead of 6. A width below
  // 4 gives 0, and walk_block draws nothing.
  const long bytes = shape.width / 4 * 4;
  return {0, bytes, bytes, shape.height, x >> 2, y, flipped};
}

long target_y(const Block& block, long r) {
  // Flipping reverses the row order inside the same rectangle. With y = 10 and 3 rows, r = 0 lands
  // on row 12 and r = 2 on row 10.
  return block.flipped ? block.y + block.rows - 1 - r : block.y + r;
}

// Calls visit(target byte, shape byte index, offset in the interlaced layout)
// for every byte of the block that lands on its target.
template <typename Visit>
void walk_block(uint8_t* buffer, const Block& block, Visit visit) {
  if (block.width <= 0 || block.rows <= 0) return;
  // Columns are clipped once for all rows. Column -3 starts at j = 3; column 78 with width 5 stops
  // before j = 2, leaving only byte columns 78 and 79.
  const long first_j = std::max(0L, -block.column);
  const long last_j = std::min(block.width, kRowBytes - block.column);
  for (long r = 0; r < block.rows; ++r) {
    const long y = target_y(block, r);
    uint8_t* row = target_row(buffer, y);
    // Skip rather than stop: a block that starts above the target may still reach it, and a
    // flipped one runs from the bottom up.
    if (row == nullptr) continue;
    for (long j = first_j; j < last_j; ++j)
      visit(row[block.column + j], block.first + r * block.stride + j,
            picture_row_table[y] + block.column + j);
  }
}

void draw_block(uint8_t* buffer, const Shape& shape, const Block& block, Mix mix) {
  // The walk clips against the target and shape_byte against the shape, so a block may ask for
  // bytes past the shape's end and those targets stay unchanged.
  walk_block(buffer, block, [&](uint8_t& target, long i, long) {
    uint8_t byte;
    if (shape_byte(shape, i, byte)) mix_into(target, byte, mix);
  });
}

void draw(shape_handle handle, int16_t x, int16_t y, bool flipped, Mix mix) {
  const Shape* shape = live_shape(handle);
  if (shape != nullptr) draw_block(nullptr, *shape, whole_shape(*shape, x, y, flipped), mix);
}

void draw_to_picture(uint8_t* buffer, shape_handle handle, int16_t x, int16_t y, bool flipped,
                     Mix mix) {
  const Shape* shape = live_shape(handle);
  // A null buffer has to be refused here, because target_row takes null to mean the screen and the
  // draw would land there.
  if (shape != nullptr && buffer != nullptr)
    draw_block(buffer, *shape, whole_shape(*shape, x, y, flipped), mix);
}

void draw_wide(shape_handle handle, int16_t x, int16_t y, bool flipped, Mix mix) {
  const Shape* shape = live_shape(handle);
  if (shape != nullptr) draw_block(nullptr, *shape, wide_shape(*shape, x, y, flipped), mix);
}

// (background AND mask) XOR image, the background read from `background`
// (null: the target byte itself). A byte that the mask lacks is not drawn.
void draw_masked(const Shape& mask, const Shape& image, const Block& block,
                 const uint8_t* background) {
  // The block is measured from the image, and the same index reads the mask, so the two line up
  // only when their rows are equally long.
  walk_block(nullptr, block, [&](uint8_t& target, long i, long offset) {
    uint8_t mask_byte, image_byte;
    if (!shape_byte(mask, i, mask_byte) || !shape_byte(image, i, image_byte)) return;
    const uint8_t under = background != nullptr ? background[offset] : target;
    // Mask bits that are 1 keep the background and 0 bits clear it before the image goes in.
    // Background 0xE4, mask 0x0F and image 0x50 give 0x04 ^ 0x50 = 0x54.
    target = (under & mask_byte) ^ image_byte;
  });
}

[[noreturn]] void fail_for_memory(const char* message) {
  pc::console_printf("%s", message);
  pc::exit_program(0);
}

// Takes the next entry of the table for a block of `bytes` bytes.
shape_handle add_shape(long bytes, int16_t width, int16_t height, const char* no_memory) {
  if (shape_total >= kShapeTableSize) {
    pc::console_printf("ERROR: NO MORE ROOM IN SHP TBLS!\n");
    pc::exit_program(1);
  }
  // Reaching exactly 65535 bytes is allowed. This cap also keeps every byte index within the
  // uint16_t entries of a dissolve order.
  if (bytes > kLargestBlock) fail_for_memory(no_memory);
  Shape& shape = shape_table[shape_total];
  try {
    // The zero fill matters: callers leave bytes they have no source for untouched, and those must
    // read as 0.
    shape.pixels.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    fail_for_memory(no_memory);
  }
  shape.width = width;
  shape.height = height;
  // The count goes up last, so the entry becomes live only once its pixels and size are set.
  return shape_total++;
}

uint8_t mirror_pixels(uint8_t byte) {
  // Reverses the four 2-bit pixels without reversing the bits inside them: 0x1B, pixels 0 1 2 3,
  // becomes 0xE4, pixels 3 2 1 0.
  return static_cast<uint8_t>((byte & 0x03) << 6 | (byte & 0x0C) << 2 | (byte & 0x30) >> 2 |
                              (byte & 0xC0) >> 6);
}

// One byte's four pixels each doubled: p0 p0 p1 p1, then p2 p2 p3 p3.
uint8_t double_pixels(uint8_t two_pixels) {
  // The argument is one nibble with the left pixel in its upper two bits. For 6, left is 1 and
  // right is 2, which gives 0x5A.
  const uint8_t left = (two_pixels >> 2) & 3;
  const uint8_t right = two_pixels & 3;
  return static_cast<uint8_t>(left << 6 | left << 4 | right << 2 | right);
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

shape_handle INIT_SHAPE(const uint8_t* buffer, int16_t x, int16_t y, int16_t width,
                        int16_t height) {
  // A negative size becomes 0, so the product stays non-negative and the entry is an empty shape
  // that still has a valid handle.
  const int16_t cut_width = std::max<int16_t>(width, 0);
  const int16_t cut_height = std::max<int16_t>(height, 0);
  const shape_handle handle = add_shape(long{cut_width} * cut_height + 2, cut_width, cut_height,
                                        "Error: INIT_SHAPE ( _fmalloc returned NULL )\n");
  // Without a buffer the caller still gets a shape of the requested size, all zero, and the
  // observer is not told.
  if (buffer == nullptr) return handle;
  uint8_t* pixels = shape_table[handle].pixels.data();
  const long column = x >> 2;
  for (long r = 0; r < cut_height; ++r) {
    const long row = long{y} + r;
    // Parts of the rectangle outside the picture keep the zeros from add_shape, so the shape keeps
    // its full size.
    if (row < 0 || row >= kScreenRows) continue;
    for (long j = 0; j < cut_width; ++j)
      if (on_row(column + j))
        pixels[r * cut_width + j] = buffer[picture_row_table[row] + column + j];
  }
  // The observer receives the width and height as asked for, before negative values were raised to
  // 0.
  if (observe_cut != nullptr) observe_cut(buffer, x, y, width, height);
  return handle;
}

void testing::set_cut_observer(testing::cut_observer observer) { observe_cut = observer; }

void free_shape(shape_handle handle) {
  if (live_shape(handle) == nullptr) return;
  // Every later shape moves down one place. After freeing handle 2 of 5, the old handles 3 and 4
  // are reached as 2 and 3, so callers must adjust the ones they hold.
  for (int i = handle; i < shape_total - 1; ++i) shape_table[i] = std::move(shape_table[i + 1]);
  // The moved-from last entry still carries its old width and height, so it is blanked. When the
  // freed shape is itself the last, this is what releases its pixels.
  shape_table[shape_total - 1] = Shape{};
  --shape_total;
}

void free_all_shapes() {
  for (Shape& shape : shape_table) shape = Shape{};
  shape_total = 0;
  // -1 is a handle that live_shape refuses, so a draw with the old font shape does nothing until a
  // new one is set.
  font_shape = -1;
}

// Width and height describe the source's layout as well as the result, so width should be the
// source's own. Unlike INIT_SHAPE, this allocates no spare bytes.
shape_handle mirror_shape(shape_handle source, int16_t width, int16_t height) {
  const int16_t mirror_width = std::max<int16_t>(width, 0);
  const int16_t mirror_height = std::max<int16_t>(height, 0);
  const shape_handle handle =
      add_shape(long{mirror_width} * mirror_height, mirror_width, mirror_height,
                "Error: mirror_shape ( no memory for the shape )\n");
  const Shape* from = live_shape(source);
  if (from == nullptr) return handle;
  Shape& to = shape_table[handle];
  for (long r = 0; r < mirror_height; ++r)
    for (long j = 0; j < mirror_width; ++j) {
      uint8_t byte;
      // Mirroring takes two steps: bytes are read from the row's right end, and the pixels within
      // each byte are reversed. A row A B C becomes C B A with each byte mirrored. Source bytes
      // that do not exist leave 0.
      if (shape_byte(*from, r * mirror_width + mirror_width - 1 - j, byte))
        to.pixels[r * mirror_width + j] = mirror_pixels(byte);
    }
  return handle;
}

int16_t shape_count() { return shape_total; }

int16_t shape_width(shape_handle handle) {
  const Shape* shape = live_shape(handle);
  return shape != nullptr ? shape->width : 0;
}

int16_t shape_height(shape_handle handle) {
  const Shape* shape = live_shape(handle);
  return shape != nullptr ? shape->height : 0;
}

// The table keeps ownership, and the pointer is good only until that shape is freed.
const uint8_t* shape_pixels(shape_handle handle) {
  const Shape* shape = live_shape(handle);
  return shape != nullptr ? shape->pixels.data() : nullptr;
}

// ---------------------------------------------------------------------------
// Draws

void put_shape(shape_handle h, int16_t x, int16_t y) { draw(h, x, y, false, Mix::copy); }
void put_shape_xor(shape_handle h, int16_t x, int16_t y) { draw(h, x, y, false, Mix::xor_in); }
void put_shape_and(shape_handle h, int16_t x, int16_t y) { draw(h, x, y, false, Mix::and_in); }
void put_shape_flipped(shape_handle h, int16_t x, int16_t y) { draw(h, x, y, true, Mix::copy); }
void put_shape_flipped_xor(shape_handle h, int16_t x, int16_t y) {
  draw(h, x, y, true, Mix::xor_in);
}
void put_shape_flipped_and(shape_handle h, int16_t x, int16_t y) {
  draw(h, x, y, true, Mix::and_in);
}

void put_shape_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y) {
  draw_to_picture(buffer, h, x, y, false, Mix::copy);
}
void put_shape_flipped_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y) {
  draw_to_picture(buffer, h, x, y, true, Mix::copy);
}
void put_shape_xor_to_picture(uint8_t* buffer, shape_handle h, int16_t x, int16_t y) {
  draw_to_picture(buffer, h, x, y, false, Mix::xor_in);
}

void put_shape_masked(shape_handle mask, shape_handle image, int16_t x, int16_t y) {
  const Shape* mask_shape = live_shape(mask);
  const Shape* image_shape = live_shape(image);
  if (mask_shape != nullptr && image_shape != nullptr)
    draw_masked(*mask_shape, *image_shape, whole_shape(*image_shape, x, y, false), nullptr);
}

void put_shape_wide(shape_handle h, int16_t x, int16_t y) { draw_wide(h, x, y, false, Mix::copy); }
void put_shape_xor_wide(shape_handle h, int16_t x, int16_t y) {
  draw_wide(h, x, y, false, Mix::xor_in);
}
void put_shape_flipped_xor_wide(shape_handle h, int16_t x, int16_t y) {
  draw_wide(h, x, y, true, Mix::xor_in);
}

void put_shape_masked_wide(shape_handle mask, shape_handle image, int16_t x, int16_t y) {
  const Shape* mask_shape = live_shape(mask);
  const Shape* image_shape = live_shape(image);
  if (mask_shape != nullptr && image_shape != nullptr)
    draw_masked(*mask_shape, *image_shape, wide_shape(*image_shape, x, y, false), nullptr);
}

// The background comes from the buffer at the same position, not from the screen, so whatever the
// screen showed under the shape is replaced.
void put_shape_masked_over_picture(const uint8_t* buffer, shape_handle mask, shape_handle image,
                                   int16_t x, int16_t y) {
  const Shape* mask_shape = live_shape(mask);
  const Shape* image_shape = live_shape(image);
  if (buffer != nullptr && mask_shape != nullptr && image_shape != nullptr)
    draw_masked(*mask_shape, *image_shape, wide_shape(*image_shape, x, y, false), buffer);
}

void put_shape_double(uint8_t* target_base, shape_handle h, int16_t x, int16_t y) {
  const Shape* shape = live_shape(h);
  if (shape == nullptr || target_base == nullptr) return;
  const long column = x >> 2;
  for (long r = 0; r < shape->height; ++r)
    for (long copy = 0; copy < 2; ++copy) {
      // Each shape row fills two target rows, clipped separately. With y = -1, the first copy of
      // row 0 is skipped and the second lands on row 0.
      const long row_y = long{y} + 2 * r + copy;
      if (row_y < 0 || row_y >= kScreenRows) continue;
      uint8_t* row = target_base + picture_row_table[row_y];
      for (long j = 0; j < shape->width; ++j) {
        const uint8_t byte = shape->pixels[r * shape->width + j];
        // Shape byte j spreads over target columns column + 2j and column + 2j + 1, the high
        // nibble going left. Each half has its own edge test, since one can be on the row while
        // the other is off.
        if (on_row(column + 2 * j)) row[column + 2 * j] = double_pixels(byte >> 4);
        if (on_row(column + 2 * j + 1)) row[column + 2 * j + 1] = double_pixels(byte & 0x0F);
      }
    }
}

namespace {

void draw_part(shape_handle h, int16_t source_x, int16_t source_row, int16_t width, int16_t rows,
               int16_t x, int16_t y, Mix mix) {
  const Shape* shape = live_shape(h);
  if (shape == nullptr) return;
  // source_x and x are in pixels but width is in bytes. For a shape 10 bytes wide, source_x 8 and
  // source_row 3 start at byte 3 x 10 + 2 = 32.
  const Block block{long{source_row} * shape->width + (source_x >> 2),
                    shape->width,
                    width,
                    rows,
                    x >> 2,
                    y,
                    false};
  draw_block(nullptr, *shape, block, mix);
}

}  // namespace

void put_shape_part(shape_handle h, int16_t source_x, int16_t source_row, int16_t width,
                    int16_t rows, int16_t x, int16_t y) {
  draw_part(h, source_x, source_row, width, rows, x, y, Mix::copy);
}

void put_shape_part_xor(shape_handle h, int16_t source_x, int16_t source_row, int16_t width,
                        int16_t rows, int16_t x, int16_t y) {
  draw_part(h, source_x, source_row, width, rows, x, y, Mix::xor_in);
}

// ---------------------------------------------------------------------------
// Dissolving a shape in

uint16_t* make_shape_order(shape_handle h) {
  // The caller owns the returned array and gives it back through free_shape_order. An empty shape
  // still gets an array that must be freed.
  const Shape* shape = live_shape(h);
  if (shape == nullptr) return nullptr;
  const long count = pixel_count(*shape);
  uint16_t* order = new (std::nothrow) uint16_t[count];
  if (order == nullptr) fail_for_memory("Error: make_shape_order ( no memory for the order )\n");
  long taken = 0;
  // Keeps the entries that fall inside the shape, in their shuffled sequence. Drawing each byte
  // once relies on dissolve_order naming every number below 8000 once.
  for (int i = 0; i < 8000 && taken < count; ++i)
    if (dissolve_order[i] < count) order[taken++] = dissolve_order[i];
  // The dissolve order names only 8000 bytes; a larger shape gets the rest in
  // reading order so that every byte is still drawn once.
  for (long v = 8000; taken < count; ++v) order[taken++] = static_cast<uint16_t>(v);
  ++orders_outstanding;
  return order;
}

void free_shape_order(uint16_t* order) {
  if (order == nullptr) return;
  --orders_outstanding;
  delete[] order;
}

int shape_orders_outstanding() { return orders_outstanding; }

void dissolve_shape(shape_handle h, const uint16_t* order, int16_t delay, int16_t x, int16_t y) {
  const Shape* shape = live_shape(h);
  // A width of 0 would divide by zero below. The order must hold at least as many entries as this
  // shape has bytes.
  if (shape == nullptr || order == nullptr || shape->width == 0) return;
  const long column = x >> 2;
  for (long i = 0; i < pixel_count(*shape); ++i) {
    const long v = order[i];
    uint8_t byte;
    // An entry v is an index into the shape's rows: with width 10, v = 37 is row 3, byte 7.
    uint8_t* row = target_row(nullptr, long{y} + v / shape->width);
    if (row != nullptr && on_row(column + v % shape->width) && shape_byte(*shape, v, byte))
      row[column + v % shape->width] = byte;
    // Clipped bytes are charged too, so a dissolve takes the same time wherever the shape lies.
    charge_dissolve_step(delay);
  }
}

void dissolve_shape_masked(shape_handle mask, shape_handle image, const uint16_t* order,
                           int16_t delay, int16_t x, int16_t y) {
  const Shape* mask_shape = live_shape(mask);
  const Shape* image_shape = live_shape(image);
  if (mask_shape == nullptr || image_shape == nullptr || order == nullptr ||
      image_shape->width == 0)
    return;
  const long width = image_shape->width;
  const long column = x >> 2;
  for (long i = 0; i < pixel_count(*image_shape); ++i) {
    const long v = order[i];
    uint8_t mask_byte, image_byte;
    uint8_t* row = target_row(nullptr, long{y} + v / width);
    if (row != nullptr && on_row(column + v % width) && shape_byte(*mask_shape, v, mask_byte) &&
        shape_byte(*image_shape, v, image_byte)) {
      uint8_t& target = row[column + v % width];
      // The target is its own background here, so each byte must be visited only once; a second
      // visit would mask and XOR the result again.
      target = (target & mask_byte) ^ image_byte;
    }
    charge_dissolve_step(delay);
  }
}

}  // namespace picture
