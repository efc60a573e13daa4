// DOS handle 4: the printer's byte stream goes to a host file.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/epson.h"
#include "platform/machine_state.h"

namespace pc {
namespace {

// printouts/YYYY-MM-DD_HH-MM-SS.prn, one new file for each program run.
std::string new_printout_path() {
  // With an error code these calls do not throw; if the directory cannot be made, the failure
  // surfaces when printer_file opens the path.
  std::error_code ignored;
  std::filesystem::create_directories("printouts", ignored);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = std::string("printouts/") + stamp + ".prn";
  // A second run within the same second finds the name taken and gets "-2" before the extension,
  // the next one "-3".
  for (int n = 2; std::filesystem::exists(path, ignored); ++n) {
    path = std::string("printouts/") + stamp + "-" + std::to_string(n) + ".prn";
  }
  return path;
}

std::FILE* printer_file() {
  Machine& m = machine();
  // The file is opened on the first write that has bytes. A failed open is remembered, so the
  // message appears once and later writes fail quietly until close_printer clears the flag.
  if (m.printer_file || m.printer_failed) return m.printer_file;
  const std::string path = m.printer_env_path.empty() ? new_printout_path() : m.printer_env_path;
  // Set only for a generated name. close_printer takes an empty printout_path to mean that no
  // pages are to be laid out, so a file named by printer_env_path receives the raw bytes alone.
  if (m.printer_env_path.empty()) m.printout_path = path;
  // Append mode keeps what a file named by printer_env_path already holds.
  m.printer_file = std::fopen(path.c_str(), "ab");
  if (!m.printer_file) {
    m.printer_failed = true;
    std::fprintf(stderr, "zun: cannot write to the printer file %s\n", path.c_str());
  }
  return m.printer_file;
}

}  // namespace

bool printer_write(const uint8_t* bytes, std::size_t count) {
  // Tested before printer_file is called, so a run that writes no bytes creates no file.
  if (count == 0) return true;
  if (!bytes) return false;
  std::FILE* file = printer_file();
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  // The flush runs even after a short write, and both must succeed for the call to report true.
  return std::fflush(file) == 0 && written;
}

namespace {

// The virtual printer puts this run's stream on paper beside the raw bytes:
// printouts/NAME.prn gives NAME.pdf and NAME.png.
void print_pages(const std::string& raw_path) {
  std::ifstream raw(raw_path, std::ios::binary);
  const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(raw),
                                    std::istreambuf_iterator<char>()};
  // Cuts the four characters of ".prn", which new_printout_path puts at the end of every path it
  // returns.
  const std::string base = raw_path.substr(0, raw_path.size() - 4);
  std::string error;
  if (!write_printout(lay_out_printout(stream), base + ".pdf", base, error))
    std::fprintf(stderr, "zun: the printout could not be saved: %s\n", error.c_str());
}

}  // namespace

void close_printer() {
  Machine& m = machine();
  // Worked out before the fields below are cleared. The file must be closed before print_pages
  // reads it back by name, and clearing the fields afterwards lets a later write open a new
  // printout.
  const bool printed = m.printer_file != nullptr && !m.printout_path.empty();
  if (m.printer_file) std::fclose(m.printer_file);
  if (printed) print_pages(m.printout_path);
  m.printer_file = nullptr;
  m.printer_failed = false;
  m.printout_path.clear();
}

}  // namespace pc
