// Files of the current directory with DOS's names: case is ignored, and a
// program file name ending in .exe names the host program. Files opened for
// reading are also found in the data folder when the current one lacks them.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/machine/machine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pc {
namespace {

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, web_keep_record, (const char* name), {
  if (typeof zunWeb != "undefined" && zunWeb.keepRecord) zunWeb.keepRecord(UTF8ToString(name));
});
// clang-format on
#endif

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The entry of folder whose name equals name ignoring case: the exact one if
// it exists, else the first in byte order. Empty when there is none.
std::string find_entry(const std::string& folder, const std::string& name, bool files_only) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return "";
  std::string found;
  for (const auto& entry : entries) {
    const std::string candidate = entry.path().filename().string();
    if (!same_ignoring_case(candidate, name)) continue;
    std::error_code type_error;
    if (files_only && entry.is_directory(type_error)) continue;
    if (candidate == name) return candidate;
    if (found.empty() || candidate < found) found = candidate;
  }
  return found;
}

bool ends_with_exe(const std::string& name) {
  return name.size() > 4 && same_ignoring_case(name.substr(name.size() - 4), ".exe");
}

}  // namespace

namespace {

// The host path of a DOS name inside root ("" for the current folder), or
// empty when nothing there has that name. Only the last part of the name
// ignores case.
std::string find_in(const std::string& root, const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return "";
  const std::string prefix = root.empty() ? folder : root + "/" + folder;
  if (std::string found = find_entry(prefix, base, false); !found.empty()) return prefix + found;
  if (ends_with_exe(base)) {
    const std::string program = find_entry(prefix, base.substr(0, base.size() - 4), true);
    if (!program.empty()) return prefix + program;
  }
  return "";
}

// The host path in the current folder; a name that names nothing yet is
// returned as given, so that writing creates it there.
std::string written_path_of(const std::string& name) {
  std::string found = find_in("", name);
  return found.empty() ? name : found;
}

bool opens_for_reading(const char* mode) {
  return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

}  // namespace

std::string written_path(const char* dos_name) { return dos_name ? written_path_of(dos_name) : ""; }

// What the current folder lacks is looked for in the data folder, except
// for names of their own folder (absolute ones).
std::string host_path(const char* dos_name) {
  if (!dos_name) return "";
  const std::string name(dos_name);
  if (std::string found = find_in("", name); !found.empty()) return found;
  const std::string& data_folder = machine().data_folder;
  if (!data_folder.empty() && !name.empty() && name[0] != '/' && name[0] != '\\') {
    if (std::string found = find_in(data_folder, name); !found.empty()) return found;
  }
  return name;
}

DosFile dos_open(const char* dos_name, const char* mode) {
  if (!dos_name || !mode) return DosFile();
  if (opens_for_reading(mode)) {
    return DosFile(stream_of(open_regular_file(host_path(dos_name), O_RDONLY, true), mode));
  }
  // Writing never reaches into the data folder: the game's own files stay as they are.
  const std::string path = written_path_of(dos_name);
  // A folder is no file, as on DOS, and one of the player's is never replaced.
  std::error_code ignored;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored))) {
    errno = EISDIR;
    return DosFile();
  }
  if (mode[0] != 'w' || std::strchr(mode, '+') != nullptr) {
    // Appending and updating keep the file itself, so only a plain one will do.
    const bool update = std::strchr(mode, '+') != nullptr;
    const int flags = (update ? O_RDWR : O_WRONLY) | (mode[0] == 'a' ? O_APPEND | O_CREAT : 0) |
                      (mode[0] == 'w' ? O_CREAT | O_TRUNC : 0);
    return DosFile(stream_of(open_regular_file(path, flags, false), mode));
  }
  WholeFile whole;
  if (!begin_whole_file(path, whole)) return DosFile();
  std::FILE* file = ::fdopen(whole.fd, mode);
  if (!file) {
    abandon_whole_file(whole);
    return DosFile();
  }
  machine().files_being_written.emplace_back(file, whole);
  return DosFile(file);
}

namespace {

// The file's place among those being written, or nullopt for a file read.
std::optional<WholeFile> take_file_being_written(std::FILE* file) {
  auto& written = machine().files_being_written;
  for (auto it = written.begin(); it != written.end(); ++it) {
    if (it->first != file) continue;
    WholeFile whole = it->second;
    written.erase(it);
    return whole;
  }
  return std::nullopt;
}

}  // namespace

bool dos_close(std::FILE* file) {
  if (!file) return false;
  std::optional<WholeFile> whole = take_file_being_written(file);
  if (!whole) return std::fclose(file) == 0;
  if (whole->fd < 0) {
    // Dropped when its program ended: nothing of it was put in place.
    std::fclose(file);
    errno = ECANCELED;
    return false;
  }
  // The stream's bytes reach the file first; the descriptor is then the
  // whole file's to close.
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const int reason = errno ? errno : EIO;
  const int fd = ::dup(whole->fd);
  std::fclose(file);
  if (!flushed || fd < 0) {
    ::unlink(whole->temporary.c_str());
    if (fd >= 0) ::close(fd);
    errno = reason;
    return false;
  }
  whole->fd = fd;
  return finish_whole_file(*whole);
}

void dos_discard(std::FILE* file) {
  if (!file) return;
  std::optional<WholeFile> whole = take_file_being_written(file);
  // Unlinked before the stream closes: nothing it still holds is put anywhere.
  if (whole && whole->fd >= 0) ::unlink(whole->temporary.c_str());
  std::fclose(file);
}

void discard_open_files() {
  // The streams stay their holders' to close; what they wrote goes nowhere.
  for (auto& [file, whole] : machine().files_being_written) {
    if (whole.fd < 0) continue;
    ::unlink(whole.temporary.c_str());
    whole.fd = -1;
  }
}

std::FILE* stream_of(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

bool dos_delete(const char* dos_name) {
  if (!dos_name) return false;
  // As on DOS, a folder is never deleted in place of a file.
  return ::unlink(written_path_of(dos_name).c_str()) == 0;
}

void set_data_folder(const std::string& folder) { machine().data_folder = folder; }

void keep_as_record(const char* name) {
#ifdef __EMSCRIPTEN__
  web_keep_record(name);
#else
  (void)name;
#endif
}

}  // namespace pc
