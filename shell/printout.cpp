// The printable certificate and its printout on an Epson printer as
// bit-image bands, the screen turned a quarter turn.
#include <cstdio>

#include "platform/pc.h"
#include "shell/scene_support.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr int kPrintableLabels = 4;  // item 4 prints none
const char* const printable_label[kPrintableLabels] = {"Geo 1", "Geo 2", "Geo 3", "Geo 4"};

constexpr int kBandBytes = 2 * picture::kScreenRows;
uint8_t band_buffer[kBandBytes];
uint16_t band_count = 0;

const uint8_t start_sequence[] = {0x1B, 0x33, 0x18};  // ESC 3 24: bands that touch
const uint8_t band_end[] = {0x0D, 0x0A};
const uint8_t finish_sequence[] = {0x1B, 0x40};  // ESC @: reset

// Column c of the screen from the bottom row up, every byte twice.
void fill_band(int column) {
  const uint8_t* screen = pc::screen_memory();
  band_count = 0;
  for (int row = 0; row < picture::kScreenRows; ++row) {
    const uint8_t byte = screen[pc::screen_row_offset(row) + column];
    const int at = 2 * (picture::kScreenRows - 1 - row);
    band_buffer[at] = byte;
    band_buffer[at + 1] = byte;
  }
  for (int at = kBandBytes; at > 0; --at) {
    if (band_buffer[at - 1] != 0) {
      band_count = static_cast<uint16_t>(at);
      break;
    }
  }
}

bool send_band() {
  const uint8_t header[] = {0x1B, 0x4B, static_cast<uint8_t>(band_count & 0xFF),
                            static_cast<uint8_t>(band_count >> 8)};
  return prn_write(header, sizeof header) && prn_write(band_buffer, band_count) &&
         prn_write(band_end, sizeof band_end);
}

}  // namespace

bool prn_write(const uint8_t* buffer, uint16_t count) {
  if (count == 0) return true;
  return pc::printer_write(buffer, count);
}

bool print_screen() {
  if (!prn_write(start_sequence, sizeof start_sequence)) return false;
  for (int column = 0; column < picture::kRowBytes; ++column) {
    fill_band(column);
    if (!send_band()) return false;
  }
  return prn_write(finish_sequence, sizeof finish_sequence);
}

void print_certificate(int16_t item) {
  load_picture("zun_cpt.cpr", picture_b);
  picture::set_video_mode(3);
  pc::console_write("When Printer is Ready <type a key>. ");
  read_key_no_echo();
  picture::set_video_mode(4);
  picture::set_palette(0);
  picture::show_picture(picture_b);
  draw_name_line(picture::draw_text_opaque);
  if (item >= 0 && item < kPrintableLabels) draw_centred_opaque(160, 126, printable_label[item]);
  // Read again, so the printout shows what in.dat holds now.
  draw_scores(picture::draw_text_opaque);
  const bool printed = print_screen();
  picture::set_video_mode(3);
  if (!printed) {
    pc::console_write("Printer not ready: the printout could not be saved. <type a key>");
    read_key_no_echo();
  }
}

}  // namespace shell
