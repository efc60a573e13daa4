// The virtual 8-needle dot-matrix printer: turns the byte stream a program
// sent to the printer into pages. Private to platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// One printed dot, in inches from the top left corner of its page.
struct PrintedDot {
  int page;
  double x;
  double y;
};

struct PrintedPages {
  int page_count = 0;
  std::vector<PrintedDot> dots;
};

// Reads a printer stream one byte at a time, as the printer's own decoder
// does: what each byte makes the head or the paper do. Bytes inside a bit
// image are always image columns, whatever their value.
struct PrinterReader {
  enum class State { text, escape, spacing, count_low, count_high, image };
  State state = State::text;
  uint8_t command = 0;  // 'K' or 'L' while a bit image is read
  std::size_t columns_left = 0;
};

enum class PrinterAction {
  none,  // a byte of a command that is not complete yet, or one that is ignored
  character,
  image_column,
  carriage_return,
  line_feed,
  form_feed,
  reset,
  line_spacing,
};

struct PrinterStep {
  PrinterAction action = PrinterAction::none;
  uint8_t value = 0;   // the character, the column's needles or the spacing in 1/216 inch
  bool dense = false;  // an image column of ESC L (120 an inch) rather than ESC K (60)
};

PrinterStep read_printer_byte(PrinterReader& reader, uint8_t byte);

// Where a printout is complete: a form feed or a reset ends the page.
inline bool ends_printout(PrinterAction action) {
  return action == PrinterAction::form_feed || action == PrinterAction::reset;
}

// Lays the stream out on US letter pages the way the printer's head and
// paper feed would move: bit images at 60 (ESC K) or 120 (ESC L) dots an
// inch along the line, needles 1/72 inch apart, line feeds by the spacing
// that ESC 3 n sets (n/216 inch), form feeds, ESC @ resets. Plain text is
// printed with the PC's character set at 10 characters an inch.
PrintedPages lay_out_printout(const std::vector<uint8_t>& stream);

#ifndef __EMSCRIPTEN__
// One page as its PNG shows it: 0x00RRGGBB pixels, row by row; empty when
// there is no memory for it.
struct PagePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
PagePicture draw_page_picture(const PrintedPages& pages, int page);
#endif

// Writes the pages as a PDF and each page as a PNG (base.png, base-2.png ...).
// Returns false with a one-line reason in `error` when a file can't be written.
// In a browser there is no PDF: the page draws each page, writes its PNG and
// shows it to the player beside the raw file (raw_path, when there is one),
// and false means the page could not.
bool write_printout(const PrintedPages& pages, const std::string& pdf_path,
                    const std::string& png_base, std::string& error,
                    const std::string& raw_path = "");

// The file a printout written from stem is known by: its PDF, or in a
// browser its first page's PNG.
inline std::string printout_file(const std::string& stem) {
#ifdef __EMSCRIPTEN__
  return stem + ".png";
#else
  return stem + ".pdf";
#endif
}

}  // namespace pc
