// The virtual 8-needle dot-matrix printer: turns the byte stream a program
// sent to the printer into pages. Private to platform/.
#pragma once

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

// Lays the stream out on US letter pages the way the printer's head and
// paper feed would move: bit images at 60 (ESC K) or 120 (ESC L) dots an
// inch along the line, needles 1/72 inch apart, line feeds by the spacing
// that ESC 3 n sets (n/216 inch), form feeds, ESC @ resets. Plain text is
// printed with the PC's character set at 10 characters an inch.
PrintedPages lay_out_printout(const std::vector<uint8_t>& stream);

// Writes the pages as a PDF and each page as a PNG (base.png, base-2.png ...).
// Returns false with a one-line reason in `error` when a file can't be written.
bool write_printout(const PrintedPages& pages, const std::string& pdf_path,
                    const std::string& png_base, std::string& error);

}  // namespace pc
