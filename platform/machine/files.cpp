// Files of the play folder with DOS's names: case is ignored, and a program
// file name ending in .exe names the host program. Files opened for reading
// are also found in the data folder when the play folder lacks them.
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
// The page's listener never stops the game.
EM_JS(void, web_round_recorded, (const char* answers, const char* result), {
  if (!Module['roundRecorded']) return;
  try {
    Module['roundRecorded'](UTF8ToString(answers), UTF8ToString(result));
  } catch (e) {
    console.error('zun: the page could not pass the round on: ' + e);
  }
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

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A DOS name from the root, which no play folder comes before.
bool names_from_root(const std::string& name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

bool opens_for_reading(const char* mode) {
  return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

}  // namespace

std::string Files::in_play_folder(const std::string& path) const {
  if (path.empty() || path[0] == '/') return path;
  return joined(play_folder_, path);
}

// Only the last part of the name ignores case.
std::string Files::find_in(const std::string& root, const std::string& name) const {
  const std::size_t slash = name.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return "";
  const std::string prefix = joined(root, folder);
  if (std::string found = find_entry(prefix, base, false); !found.empty()) return prefix + found;
  if (ends_with_exe(base)) {
    const std::string program = find_entry(prefix, base.substr(0, base.size() - 4), true);
    if (!program.empty()) return prefix + program;
  }
  return "";
}

// A name that names nothing yet is given in the play folder as it stands,
// so that writing creates it there.
std::string Files::write_path(const std::string& name) const {
  const bool from_root = names_from_root(name);
  std::string found = find_in(from_root ? "" : play_folder_, name);
  if (!found.empty()) return found;
  return from_root ? name : in_play_folder(name);
}

// What the play folder lacks is looked for in the data folder, except for
// names from the root.
std::string Files::read_path(const std::string& name) const {
  if (names_from_root(name)) {
    std::string found = find_in("", name);
    return found.empty() ? name : found;
  }
  if (std::string found = find_in(play_folder_, name); !found.empty()) return found;
  if (!data_folder_.empty() && !name.empty()) {
    if (std::string found = find_in(in_play_folder(data_folder_), name); !found.empty())
      return found;
  }
  return in_play_folder(name);
}

DosFile Files::open(const char* dos_name, const char* mode) {
  if (!dos_name || !mode) return DosFile();
  if (opens_for_reading(mode)) {
    return DosFile(stream_of(open_regular_file(read_path(dos_name), O_RDONLY, true), mode));
  }
  // Writing never reaches into the data folder: the game's own files stay as they are.
  const std::string path = write_path(dos_name);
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
  being_written_.emplace_back(file, whole);
  return DosFile(file);
}

std::optional<WholeFile> Files::take_file_being_written(std::FILE* file) {
  for (auto it = being_written_.begin(); it != being_written_.end(); ++it) {
    if (it->first != file) continue;
    WholeFile whole = it->second;
    being_written_.erase(it);
    return whole;
  }
  return std::nullopt;
}

bool Files::close(std::FILE* file) {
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

void Files::discard(std::FILE* file) {
  if (!file) return;
  std::optional<WholeFile> whole = take_file_being_written(file);
  // Unlinked before the stream closes: nothing it still holds is put anywhere.
  if (whole && whole->fd >= 0) ::unlink(whole->temporary.c_str());
  std::fclose(file);
}

void Files::drop_open_files() {
  for (auto& [file, whole] : being_written_) {
    if (whole.fd < 0) continue;
    ::unlink(whole.temporary.c_str());
    whole.fd = -1;
  }
}

bool Files::remove(const char* dos_name) const {
  if (!dos_name) return false;
  // As on DOS, a folder is never deleted in place of a file.
  return ::unlink(write_path(dos_name).c_str()) == 0;
}

std::FILE* stream_of(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

// ---------------------------------------------------------------------------
// The DOS file calls, on the machine's files

std::string host_path(const char* dos_name) {
  return dos_name ? machine().files.read_path(dos_name) : "";
}

std::string written_path(const char* dos_name) {
  return dos_name ? machine().files.write_path(dos_name) : "";
}

DosFile dos_open(const char* dos_name, const char* mode) {
  return machine().files.open(dos_name, mode);
}

bool dos_close(std::FILE* file) { return machine().files.close(file); }

void dos_discard(std::FILE* file) { machine().files.discard(file); }

bool dos_delete(const char* dos_name) { return machine().files.remove(dos_name); }

void set_play_folder(const std::string& folder) { machine().files.set_play_folder(folder); }

std::string in_play_folder(const std::string& path) { return machine().files.in_play_folder(path); }

void set_data_folder(const std::string& folder) { machine().files.set_data_folder(folder); }

void keep_as_record(const char* name) {
#ifdef __EMSCRIPTEN__
  web_keep_record(in_play_folder(name ? name : "").c_str());
#else
  (void)name;
#endif
}

void tell_round_recorded(const std::string& answers_csv, const std::string& result_csv) {
#ifdef __EMSCRIPTEN__
  web_round_recorded(answers_csv.c_str(), result_csv.c_str());
#else
  (void)answers_csv;
  (void)result_csv;
#endif
}

}  // namespace pc
