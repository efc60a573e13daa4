// DOS handle 4: the printer's byte stream goes to a host file.
#include <ctime>
#include <filesystem>

#include "platform/machine_state.h"

namespace pc {
namespace {

// printouts/YYYY-MM-DD_HH-MM-SS.prn, one new file for each program run.
std::string new_printout_path() {
  std::error_code ignored;
  std::filesystem::create_directories("printouts", ignored);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = std::string("printouts/") + stamp + ".prn";
  for (int n = 2; std::filesystem::exists(path, ignored); ++n) {
    path = std::string("printouts/") + stamp + "-" + std::to_string(n) + ".prn";
  }
  return path;
}

std::FILE* printer_file() {
  Machine& m = machine();
  if (m.printer_file || m.printer_failed) return m.printer_file;
  const std::string path = m.printer_env_path.empty() ? new_printout_path() : m.printer_env_path;
  m.printer_file = std::fopen(path.c_str(), "ab");
  if (!m.printer_file) {
    m.printer_failed = true;
    std::fprintf(stderr, "zun: cannot write to the printer file %s\n", path.c_str());
  }
  return m.printer_file;
}

}  // namespace

bool printer_write(const uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;
  if (!bytes) return false;
  std::FILE* file = printer_file();
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  return std::fflush(file) == 0 && written;
}

void close_printer() {
  Machine& m = machine();
  if (m.printer_file) std::fclose(m.printer_file);
  m.printer_file = nullptr;
  m.printer_failed = false;
}

}  // namespace pc
