// The virtual printer on any byte stream: the byte reader, the page layout
// and, for short streams, the PDF and PNG pages.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/epson.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A page takes tens of milliseconds to draw, so only one short stream in 32
// (by its bytes' sum) is drawn; short streams reach every command.
constexpr std::size_t kLongestDrawn = 48;
constexpr int kPagesDrawn = 2;

bool drawn(const uint8_t* data, std::size_t size) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += data[i];
  return size <= kLongestDrawn && sum % 32 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::scratch_folder();
  const std::vector<uint8_t> stream(data, data + size);
  pc::PrinterReader reader;
  for (const uint8_t byte : stream) {
    const pc::PrinterStep step = pc::read_printer_byte(reader, byte);
    if (step.dense && step.action != pc::PrinterAction::image_column) std::abort();
  }
  const pc::PrintedPages pages = pc::lay_out_printout(stream);
  if (pages.page_count < 0) std::abort();
  for (const pc::PrintedDot& dot : pages.dots) {
    if (dot.page < 0 || dot.page >= std::max(1, pages.page_count)) std::abort();
    if (!std::isfinite(dot.x) || !std::isfinite(dot.y) || dot.x < 0 || dot.y < 0) std::abort();
  }
  if (drawn(data, size) && pages.page_count <= kPagesDrawn) {
    std::string error;
    if (!pc::write_printout(pages, "page.pdf", "page", error)) std::abort();
  }
  return 0;
}
