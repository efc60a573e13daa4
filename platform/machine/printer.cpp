// DOS handle 4: the printer's byte stream goes to a host file, and the
// virtual printer puts each printout on paper as soon as it is complete.
#include "platform/machine/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/machine/machine.h"

namespace pc {
namespace {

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
std::string new_printout_stem_in(const std::string& folder) {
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
  explicit PrintoutsLock(const std::string& folder) {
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

}  // namespace

Printer::~Printer() {
  if (raw_) std::fclose(raw_);
}

// The machine's choice, else printouts in the play folder.
std::string Printer::printouts_folder() const {
  return files_.in_play_folder(printouts_folder_.empty() ? kPrintoutFolderName : printouts_folder_);
}

std::string Printer::new_printout_stem() const { return new_printout_stem_in(printouts_folder()); }

std::FILE* Printer::raw_file() {
  if (raw_ || failed_) return raw_;
  const bool own = destination_.empty();
  std::optional<PrintoutsLock> lock;
  if (own) lock.emplace(printouts_folder());
  const std::string stem = own ? new_printout_stem() : "";
  const std::string path = own ? (stem.empty() ? printouts_folder() : stem + ".prn") : destination_;
  if (own && !stem.empty()) raw_path_ = path;
  if (!own) raw_ = open_raw_file(files_.in_play_folder(destination_), false);
  if (own && !stem.empty()) raw_ = open_raw_file(path, true);
  if (!raw_) {
    failed_ = true;
    std::fprintf(stderr, "zun: cannot write to the printer file %s: %s\n", path.c_str(),
                 file_error_text(errno).c_str());
  }
  return raw_;
}

bool Printer::write_raw(const uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;
  std::FILE* file = raw_file();
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  return std::fflush(file) == 0 && written;
}

// The first printout of a run is named after its raw file; later ones of the
// same run get names of their own.
std::string Printer::next_page_stem() {
  const bool first = printouts_this_run_++ == 0;
  if (first && !raw_path_.empty()) return raw_path_.substr(0, raw_path_.size() - 4);
  return new_printout_stem();
}

void Printer::put_on_paper() {
  const bool wanted = printout_has_content_;
  std::vector<uint8_t> stream;
  stream.swap(printout_bytes_);
  printout_has_content_ = false;
  if (!wanted) return;
  const PrintoutsLock lock(printouts_folder());
  const std::string stem = next_page_stem();
  std::string error;
  if (!write_printout(lay_out_printout(stream), stem + ".pdf", stem, error, raw_path_)) {
    std::fprintf(stderr, "zun: the printout could not be saved: %s\n", error.c_str());
    return;
  }
  std::error_code ignored;
  const std::filesystem::path made = std::filesystem::absolute(printout_file(stem), ignored);
  made_.push_back(made.empty() ? printout_file(stem) : made.string());
  if (watcher_) watcher_(made_.back());
}

bool Printer::write(const uint8_t* bytes, std::size_t count) {
  if (count == 0) return true;
  if (!bytes) return false;
  if (!destination_.empty()) return write_raw(bytes, count);
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PrinterAction action = read_printer_byte(reader_, bytes[i]).action;
    if (action != PrinterAction::none && action != PrinterAction::reset)
      printout_has_content_ = true;
    if (!ends_printout(action) || !printout_has_content_) continue;
    // The raw bytes are safe on disk before their page is made.
    if (!write_raw(bytes + sent, i + 1 - sent)) return false;
    printout_bytes_.insert(printout_bytes_.end(), bytes + sent, bytes + i + 1);
    sent = i + 1;
    put_on_paper();
  }
  if (!write_raw(bytes + sent, count - sent)) return false;
  printout_bytes_.insert(printout_bytes_.end(), bytes + sent, bytes + count);
  return true;
}

void Printer::end_program() {
  if (raw_ != nullptr && !raw_path_.empty()) put_on_paper();
  if (raw_) std::fclose(raw_);
  raw_ = nullptr;
  failed_ = false;
  raw_path_.clear();
  reader_ = PrinterReader{};
  printout_bytes_.clear();
  printout_has_content_ = false;
  printouts_this_run_ = 0;
}

// ---------------------------------------------------------------------------
// The printer calls, on the machine's printer

bool printer_write(const uint8_t* bytes, std::size_t count) {
  return machine().printer.write(bytes, count);
}

void set_printout_folder(const std::string& folder) {
  machine().printer.set_printouts_folder(folder);
}

std::vector<std::string> printouts_made() { return machine().printer.printouts_made(); }

void watch_printouts(PrintoutWatcher watcher) { machine().printer.watch(std::move(watcher)); }

}  // namespace pc
