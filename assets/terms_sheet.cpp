// The contact sheet of Zun's word book: every term's picture drawn by the
// run-time on the PC's screen, labelled with its number and word, scaled up.
//
//   zun_terms_sheet OUTDIR [--scale N]
//
// writes OUTDIR/terms.png. A tool of its own beside the asset compiler: the
// run-time that draws the pictures is built from the compiler's host
// pictures, so the compiler cannot link it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "assets/assets.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"

using namespace quizkit;

namespace {

// The four colours of palette 0, as the window shows them.
constexpr uint32_t kPalette[4] = {0x000000, 0x00AA00, 0xAA0000, 0xAA5500};
constexpr uint32_t kPaper = 0x202020;
constexpr int kAcross = 4;
constexpr int kGap = 8;
constexpr int kLabelRow = 10;  // the label's text row below a picture drawn at the top left
constexpr int kCellHeight = 8 * kLabelRow;

std::string out_dir;
int scale = 3;
bool written = false;

int draw_sheet(int, char**) {
  using namespace terms;
  reset_runtime();
  set_screen();
  const int down = (kTermCount + kAcross - 1) / kAcross;
  const int cell_w = kPictureWidth * scale + kGap;
  const int cell_h = kCellHeight * scale + kGap;
  const int width = kAcross * cell_w + kGap;
  const int height = down * cell_h + kGap;
  std::vector<uint32_t> rgb(static_cast<std::size_t>(width) * height, kPaper);
  for (int i = 0; i < kTermCount; ++i) {
    clear_screen();
    draw_term_picture(i, 0, 0);
    move_cursor(kLabelRow, 1);
    print_text(std::to_string(i + 1) + " " + kTerms[i].word);
    const int left = kGap + (i % kAcross) * cell_w;
    const int top = kGap + (i / kAcross) * cell_h;
    for (int y = 0; y < kCellHeight * scale; ++y) {
      for (int x = 0; x < kPictureWidth * scale; ++x) {
        rgb[static_cast<std::size_t>(top + y) * width + left + x] =
            kPalette[pc::read_pixel(x / scale, y / scale)];
      }
    }
  }
  written = assets::write_png_file(out_dir + "/terms.png", width, height, rgb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--scale" && i + 1 < argc) {
      scale = std::atoi(argv[++i]);
    } else if (out_dir.empty() && option.rfind("--", 0) != 0) {
      out_dir = option;
    } else {
      out_dir.clear();
      break;
    }
  }
  if (out_dir.empty() || scale < 1 || scale > 8) {
    std::fprintf(stderr, "usage: zun_terms_sheet OUTDIR [--scale N] (N from 1 to 8)\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    std::fprintf(stderr, "zun_terms_sheet: %s cannot be made: %s\n", out_dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  pc::MachineOptions options;
  options.headless = true;
  std::string why;
  if (!pc::set_machine_options(options, &why)) {
    std::fprintf(stderr, "zun_terms_sheet: %s\n", why.c_str());
    return 1;
  }
  char name[] = "zun_terms_sheet";
  char* program[] = {name, nullptr};
  pc::run_program(1, program, draw_sheet);
  if (!written) {
    std::fprintf(stderr, "zun_terms_sheet: %s/terms.png cannot be written\n", out_dir.c_str());
    return 1;
  }
  std::printf("zun_terms_sheet: %d pictures in %s/terms.png\n", terms::kTermCount, out_dir.c_str());
  return 0;
}
