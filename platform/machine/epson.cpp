/*
 * Turns the bytes a program sent to its printer into inked dots on pages, and the pages into files
 * or a browser display. lay_out_printout feeds each byte to read_printer_byte, a state machine
 * that answers with one step, and applies that step to a Head that moves over the paper and leaves
 * dots. Dots are kept in inches from the page's top left corner, so the same layout serves every
 * output scale. write_printout then hands them to the web page under Emscripten, or else draws
 * them with cairo as one PDF and a PNG for each page.
 */
#include "platform/machine/epson.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <cairo-pdf.h>
#include <cairo.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pc.h"

namespace pc {

namespace {

constexpr double kPageWidth = 8.5;
constexpr double kPageHeight = 11.0;
constexpr double kMargin = 0.25;  // where the head's first column and the first line fall
constexpr double kNeedlePitch = 1.0 / 72.0;
// One sixth of an inch, the spacing until a line spacing command changes it and again after a
// reset.
constexpr double kDefaultLineSpacing = 36.0 / 216.0;
constexpr double kTextPitch = 1.0 / 10.0;
constexpr double kDotDiameter = 1.3 / 72.0;  // round dots overlap, as ink does
constexpr double kPngDotsPerInch = 150.0;
constexpr double kInk[3] = {0.08, 0.08, 0.1};  // red, green, blue on the paper
// 8.5 by 11 inches at 150 dots per inch gives 1275 by 1650 pixels.
constexpr int kPngWidth = static_cast<int>(kPageWidth * kPngDotsPerInch);
constexpr int kPngHeight = static_cast<int>(kPageHeight * kPngDotsPerInch);

// Where the next strike falls, in inches, with pages counted from 0. The margins are not included
// here; they are added when a dot is stored or a limit is tested.
struct Head {
  double x = 0;  // from the left margin
  double y = 0;  // from the top margin
  int page = 0;
  double line_spacing = kDefaultLineSpacing;
};

void new_page(Head& head) {
  ++head.page;
  head.y = 0;
}

// The page turns as soon as a full eight-needle line would cross the bottom margin, and the rest
// of the feed is dropped. At the default spacing, 62 feeds reach 10.33 inches and still fit; the
// 63rd starts a new page.
void feed(Head& head, double inches) {
  head.y += inches;
  if (kMargin + head.y + 8 * kNeedlePitch > kPageHeight - kMargin) new_page(head);
}

// The high bit is the top needle: 0x81 strikes at the head's height and again 7/72 inch below. The
// stored y is the top of the needle's step, and the drawing code adds half a step to reach the
// dot's centre.
void strike_column(PrintedPages& pages, const Head& head, uint8_t needles) {
  for (int needle = 0; needle < 8; ++needle)
    if (needles & (0x80 >> needle))
      pages.dots.push_back({head.page, kMargin + head.x, kMargin + head.y + needle * kNeedlePitch});
}

void print_character(PrintedPages& pages, Head& head, uint8_t code) {
  const uint8_t* glyph = character_glyph(code);
  for (int column = 0; column < 8; ++column) {
    uint8_t needles = 0;
    // Glyphs are stored by rows but the head strikes columns, so the bits are transposed: 0x80 in
    // glyph row 2 becomes needle bit 0x20 of column 0.
    for (int row = 0; row < 8; ++row)
      if (glyph[row] & (0x80 >> column)) needles |= 0x80 >> row;
    // The columns are struck from a copy, so the real head moves just once, by a whole character.
    // Eight columns a tenth of the pitch apart leave the remainder as the gap between letters.
    Head at = head;
    at.x += column * kTextPitch / 10.0;
    strike_column(pages, at, needles);
  }
  head.x += kTextPitch;
}

}  // namespace

// Takes one byte and keeps its place in the reader, so a command may be split across calls at any
// point. Bytes that merely advance a command return the step as it was made.
PrinterStep read_printer_byte(PrinterReader& reader, uint8_t byte) {
  using State = PrinterReader::State;
  PrinterStep step;
  switch (reader.state) {
    case State::text:
      if (byte == 0x1B) {
        reader.state = State::escape;
      } else if (byte == '\r') {
        step.action = PrinterAction::carriage_return;
      } else if (byte == '\n') {
        step.action = PrinterAction::line_feed;
      } else if (byte == 0x0C) {
        step.action = PrinterAction::form_feed;
      } else if (byte >= 32 && byte < 127) {
        step.action = PrinterAction::character;
        step.value = byte;
      }
      return step;
    case State::escape:
      // Going back to text first means that a command without parameters, known or not, ends at
      // this byte; the branches below override it for those that need more.
      reader.state = State::text;
      if (byte == '3') {
        reader.state = State::spacing;
      } else if (byte == 'K' || byte == 'L') {
        // Kept until the image bytes arrive, since the letter decides their column spacing.
        reader.command = byte;
        reader.state = State::count_low;
      } else if (byte == '@') {
        step.action = PrinterAction::reset;
      }
      // Other escape sequences are taken as two-byte commands and ignored.
      return step;
    case State::spacing:
      reader.state = State::text;
      step.action = PrinterAction::line_spacing;
      step.value = byte;
      return step;
    case State::count_low:
      reader.columns_left = byte;
      reader.state = State::count_high;
      return step;
    case State::count_high:
      // The count comes low byte first: 0x40 then 0x01 means 320 columns. A count of zero must
      // skip the image state, where the decrement would wrap round and swallow the rest of the
      // stream.
      reader.columns_left |= std::size_t{byte} << 8;
      reader.state = reader.columns_left > 0 ? State::image : State::text;
      return step;
    case State::image:
      // Inside an image each byte is a needle pattern, even 0x1B or 0x0A; the count alone ends it.
      step.action = PrinterAction::image_column;
      step.value = byte;
      step.dense = reader.command == 'L';
      if (--reader.columns_left == 0) reader.state = State::text;
      return step;
  }
  return step;
}

PrintedPages lay_out_printout(const std::vector<uint8_t>& stream) {
  PrintedPages pages;
  Head head;
  PrinterReader reader;
  for (const uint8_t byte : stream) {
    const PrinterStep step = read_printer_byte(reader, byte);
    switch (step.action) {
      case PrinterAction::none:
        break;
      case PrinterAction::character:
        // A character that would cross the right margin is dropped whole and the head stays put;
        // nothing wraps to the next line.
        if (kMargin + head.x + kTextPitch <= kPageWidth - kMargin)
          print_character(pages, head, step.value);
        break;
      case PrinterAction::image_column:
        if (kMargin + head.x <= kPageWidth - kMargin) strike_column(pages, head, step.value);
        // The head moves on even where nothing was struck. 480 columns span 8 inches at normal
        // density and 4 at dense.
        head.x += step.dense ? 1.0 / 120.0 : 1.0 / 60.0;
        break;
      case PrinterAction::carriage_return:
        head.x = 0;
        break;
      case PrinterAction::line_feed:
        head.x = 0;
        feed(head, head.line_spacing);
        break;
      case PrinterAction::form_feed:
        head.x = 0;
        new_page(head);
        break;
      case PrinterAction::reset:
        head.line_spacing = kDefaultLineSpacing;
        head.x = 0;
        break;
      case PrinterAction::line_spacing:
        // A value of 24 gives 1/9 inch, exactly the height of eight needles, so successive image
        // bands meet without a gap.
        head.line_spacing = step.value / 216.0;
        break;
    }
  }
  // Paper that was fed on past the last ink is not a page anyone wants.
  pages.page_count = 1;
  // Pages count from 0, hence the added one. Blank pages before the last inked one still count,
  // and a printout without ink has one page.
  for (const PrintedDot& dot : pages.dots)
    pages.page_count = std::max(pages.page_count, dot.page + 1);
  return pages;
}

#ifdef __EMSCRIPTEN__
namespace {

// The page draws the pages (dots as page, x, y of the dot's centre in
// inches) on canvases, writes them as base.png, base-2.png ... and shows
// them to the player with the raw file's bytes; 1 when it did.
// clang-format off
EM_JS(int, web_print_pages,
      (const float* dots, int dot_count, int page_count, int width, int height,
       double dots_per_inch, double diameter, double red, double green, double blue,
       const char* png_base, const char* raw_path), {
  if (typeof zunWeb == "undefined" || !zunWeb.printPages) return 0;
  var printout = {
    dots: HEAPF32.subarray(dots >> 2, (dots >> 2) + dot_count * 3),
    pageCount: page_count,
    width: width,
    height: height,
    dotsPerInch: dots_per_inch,
    diameter: diameter,
    ink: [red, green, blue],
    base: UTF8ToString(png_base),
    raw: UTF8ToString(raw_path)
  };
  return zunWeb.printPages(printout) ? 1 : 0;
});
// clang-format on

}  // namespace

// There is no PDF maker in a browser; the page's pictures are the printout.
bool write_printout(const PrintedPages& pages, const std::string&, const std::string& png_base,
                    std::string& error, const std::string& raw_path) {
  // Flat triples of page, x and y, the layout the script reads. It gets a view into this vector's
  // memory rather than a copy, so the data is good only until this function returns.
  std::vector<float> dots;
  dots.reserve(pages.dots.size() * 3);
  for (const PrintedDot& dot : pages.dots) {
    dots.push_back(static_cast<float>(dot.page));
    dots.push_back(static_cast<float>(dot.x));
    dots.push_back(static_cast<float>(dot.y + kNeedlePitch / 2));
  }
  if (!web_print_pages(dots.data(), static_cast<int>(pages.dots.size()),
                       std::max(1, pages.page_count), kPngWidth, kPngHeight, kPngDotsPerInch,
                       kDotDiameter, kInk[0], kInk[1], kInk[2], png_base.c_str(),
                       raw_path.c_str())) {
    error = "the page could not show the printed page";
    return false;
  }
  return true;
}
#else
namespace {

constexpr uint32_t kPaper = 0xFFFFFF;

// The scale is output units per inch: 72 for PDF points, 150 for PNG pixels.
void draw_page(cairo_t* cr, const PrintedPages& pages, int page, double scale) {
  cairo_set_source_rgb(cr, (kPaper >> 16 & 0xFF) / 255.0, (kPaper >> 8 & 0xFF) / 255.0,
                       (kPaper & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  const double radius = kDotDiameter * scale / 2;
  for (const PrintedDot& dot : pages.dots) {
    if (dot.page != page) continue;
    // Without a new sub-path, cairo would join each circle to the end of the one before with a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, dot.x * scale, (dot.y + kNeedlePitch / 2) * scale, radius, 0, 2 * M_PI);
  }
  // One fill covers all the circles. They run in the same direction, so under cairo's default
  // winding rule their overlaps stay inked.
  cairo_fill(cr);
}

}  // namespace

// If cairo cannot make the image, the picture is returned as it was default-made.
PagePicture draw_page_picture(const PrintedPages& pages, int page) {
  PagePicture picture;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPngWidth, kPngHeight);
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(image);
    draw_page(cr, pages, page, kPngDotsPerInch);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly. Rows are then found by the
    // stride, in bytes, which may exceed the width of the pixels.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    picture.width = kPngWidth;
    picture.height = kPngHeight;
    picture.pixels.resize(static_cast<std::size_t>(kPngWidth) * kPngHeight);
    for (int y = 0; y < kPngHeight; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      // The top byte of an RGB24 pixel is unused.
      for (int x = 0; x < kPngWidth; ++x)
        picture.pixels[static_cast<std::size_t>(y) * kPngWidth + x] = row[x] & 0xFFFFFFu;
    }
  }
  cairo_surface_destroy(image);
  return picture;
}

namespace {

// Cairo hands over the PDF in pieces through this callback; an error status returned here ends up
// in the surface's status.
cairo_status_t write_to_whole_file(void* closure, const unsigned char* bytes, unsigned int length) {
  return write_whole_file(*static_cast<WholeFile*>(closure), bytes, length)
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

// A page file is written whole under a hidden name and put in place when
// complete: a game cut off meanwhile leaves no cut page for a printout.
template <typename Write>
bool write_page_file(const std::string& path, Write write, std::string& error) {
  // The order is begin, write, then finish on success or abandon on failure.
  WholeFile file;
  if (!begin_whole_file(path, file)) {
    error = "cannot write " + path + ": " + file_error_text(errno);
    return false;
  }
  if (!write(file)) {
    abandon_whole_file(file);
    error = "cannot write " + path;
    return false;
  }
  if (!finish_whole_file(file)) {
    error = "cannot write " + path + ": " + file_error_text(errno);
    return false;
  }
  return true;
}

}  // namespace

bool write_printout(const PrintedPages& pages, const std::string& pdf_path,
                    const std::string& png_base, std::string& error, const std::string&) {
  const int page_count = std::max(1, pages.page_count);
  const bool pdf_written = write_page_file(
      pdf_path,
      [&](WholeFile& file) {
        // PDF surfaces are measured in points, so the page is 612 by 792.
        cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
            write_to_whole_file, &file, kPageWidth * 72, kPageHeight * 72);
        cairo_t* cr = cairo_create(pdf);
        for (int page = 0; page < page_count; ++page) {
          draw_page(cr, pages, page, 72.0);
          cairo_show_page(cr);
        }
        cairo_destroy(cr);
        // Finishing sends the last of the PDF through the callback, so it must come before the
        // status check and while the file is still open.
        cairo_surface_finish(pdf);
        const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf);
        return ok;
      },
      error);
  // The PDF comes first and its failure skips the pictures. A picture that fails later leaves the
  // files already finished in place.
  if (!pdf_written) return false;

  for (int page = 0; page < page_count; ++page) {
    // The first page has no number and the second is 2: base.png, base-2.png, base-3.png.
    const std::string path =
        page == 0 ? png_base + ".png" : png_base + "-" + std::to_string(page + 1) + ".png";
    const bool png_written = write_page_file(
        path,
        [&](WholeFile& file) {
          const PagePicture picture = draw_page_picture(pages, page);
          return write_png(file, {.width = picture.width,
                                  .height = picture.height,
                                  .pixels = picture.pixels.data(),
                                  .stride = static_cast<std::size_t>(picture.width),
                                  .with_alpha = false,
                                  .background = kPaper});
        },
        error);
    if (!png_written) return false;
  }
  return true;
}

#endif

}  // namespace pc
