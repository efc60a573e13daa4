// DOS handle 4: the printer's byte stream goes to a host file, and the
// virtual printer puts each printout on paper as soon as it is complete.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/machine/epson.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// The printouts folder: the machine's choice, else printouts in the current folder.
std::string printout_folder() {
  const std::string& chosen = machine().printouts_dir;
  return chosen.empty() ? kPrintoutFolderName : chosen;
}

bool stem_taken(const std::string& stem) {
  std::error_code ignored;
  for (const char* extension : {".prn", ".pdf", ".png"})
    if (std::filesystem::exists(std::filesystem::symlink_status(stem + extension, ignored)))
      return true;
  return false;
}

// printouts/YYYY-MM-DD_HH-MM-SS, with "-2", "-3" ... when that is taken by a
// raw file or a page of an earlier printout (whose second page is NAME-2.png).
// Empty, with errno, when the folder is not one of the player's own: a link
// there would send the pages wherever it points.
std::string new_printout_stem() {
  const std::string folder = printout_folder();
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::symlink_status(folder, ignored);
  if (!std::filesystem::is_directory(status)) {
    errno = std::filesystem::is_symlink(status) ? ELOOP : ENOTDIR;
    return "";
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  const std::string base = folder + "/" + stamp;
  std::string stem = base;
  for (int n = 2; stem_taken(stem); ++n) stem = base + "-" + std::to_string(n);
  return stem;
}

// Held while a game picks a printout's name and makes its files: two games
// sharing the folder never pick the same name. Without the lock (a folder
// that refuses it) a game prints all the same.
class PrintoutsLock {
 public:
  PrintoutsLock() {
    const std::string folder = printout_folder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) return;
    fd_ = open_regular_file(folder + "/.lock", O_RDWR | O_CREAT, false);
    if (fd_ >= 0) lock_for_a_while(fd_);
  }
  ~PrintoutsLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  PrintoutsLock(const PrintoutsLock&) = delete;
  PrintoutsLock& operator=(const PrintoutsLock&) = delete;

 private:
  int fd_ = -1;
};

// The raw file of a printout of our own is a new file, made afresh (never
// through a link); the player's own destination is opened as given.
std::FILE* open_raw_file(const std::string& path, bool own) {
  if (!own) return std::fopen(path.c_str(), "ab");
  return stream_of(open_regular_file(path, O_WRONLY | O_CREAT | O_EXCL, false), "ab");
}

std::FILE* printer_file() {
  Machine& m = machine();
  if (m.printer_file || m.printer_failed) return m.printer_file;
  const bool own = m.printer_env_path.empty();
  std::optional<PrintoutsLock> lock;
  if (own) lock.emplace();
  const std::string stem = own ? new_printout_stem() : "";
  const std::string path =
      own ? (stem.empty() ? printout_folder() : stem + ".prn") : m.printer_env_path;
  if (own && !stem.empty()) m.printout_path = path;
  m.printer_file = own && stem.empty() ? nullptr : open_raw_file(path, own);
  if (!m.printer_file) {
    m.printer_failed = true;
    std::fprintf(stderr, "zun: cannot write to the printer file %s: %s\n", path.c_str(),
                 file_error_text(errno).c_str());
  }
  return m.printer_file;
}

bool write_raw(const uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;
  std::FILE* file = printer_file();
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  return std::fflush(file) == 0 && written;
}

// The first printout of a run is named after its raw file; later ones of the
// same run get names of their own.
std::string next_page_stem() {
  Machine& m = machine();
  const bool first = m.printouts_this_run++ == 0;
  if (first && !m.printout_path.empty())
    return m.printout_path.substr(0, m.printout_path.size() - 4);
  return new_printout_stem();
}

void put_on_paper() {
  Machine& m = machine();
  const bool wanted = m.printout_has_content;
  std::vector<uint8_t> stream;
  stream.swap(m.printout_bytes);
  m.printout_has_content = false;
  if (!wanted) return;
  const PrintoutsLock lock;
  const std::string stem = next_page_stem();
  std::string error;
  if (!write_printout(lay_out_printout(stream), stem + ".pdf", stem, error)) {
    std::fprintf(stderr, "zun: the printout could not be saved: %s\n", error.c_str());
    return;
  }
  std::error_code ignored;
  const std::filesystem::path made = std::filesystem::absolute(printout_file(stem), ignored);
  m.printouts_made.push_back(made.empty() ? printout_file(stem) : made.string());
}

}  // namespace

bool printer_write(const uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;
  if (!bytes) return false;
  Machine& m = machine();
  // A printer destination of the player's own gets the bytes and nothing else.
  if (!m.printer_env_path.empty()) return write_raw(bytes, count);
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PrinterAction action = read_printer_byte(m.printer_reader, bytes[i]).action;
    if (action != PrinterAction::none && action != PrinterAction::reset)
      m.printout_has_content = true;
    if (!ends_printout(action) || !m.printout_has_content) continue;
    // The raw bytes are safe on disk before their page is made.
    if (!write_raw(bytes + sent, i + 1 - sent)) return false;
    m.printout_bytes.insert(m.printout_bytes.end(), bytes + sent, bytes + i + 1);
    sent = i + 1;
    put_on_paper();
  }
  if (!write_raw(bytes + sent, count - sent)) return false;
  m.printout_bytes.insert(m.printout_bytes.end(), bytes + sent, bytes + count);
  return true;
}

void set_printout_folder(const std::string& folder) { machine().printouts_dir = folder; }

std::vector<std::string> printouts_made() { return machine().printouts_made; }

void close_printer() {
  Machine& m = machine();
  // What a program sent without ending it is put on paper when it ends.
  if (m.printer_file != nullptr && !m.printout_path.empty()) put_on_paper();
  if (m.printer_file) std::fclose(m.printer_file);
  m.printer_file = nullptr;
  m.printer_failed = false;
  m.printout_path.clear();
  m.printer_reader = PrinterReader{};
  m.printout_bytes.clear();
  m.printout_has_content = false;
  m.printouts_this_run = 0;
}

}  // namespace pc
