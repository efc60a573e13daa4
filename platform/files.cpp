// Files of the current directory with DOS's names: case is ignored, and a
// program file name ending in .exe names the host program. Files opened for
// reading are also found in the data folder when the current one lacks them.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/machine_state.h"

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
std::string current_folder_path(const std::string& name) {
  std::string found = find_in("", name);
  return found.empty() ? name : found;
}

bool opens_for_reading(const char* mode) {
  return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

}  // namespace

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

std::FILE* dos_open(const char* dos_name, const char* mode) {
  if (!dos_name || !mode) return nullptr;
  // Writing never reaches into the data folder: the game's own files stay as they are.
  const std::string path =
      opens_for_reading(mode) ? host_path(dos_name) : current_folder_path(dos_name);
  // A folder is no file, as on DOS; the host would open it and then fail to read it.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    errno = EISDIR;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

bool dos_delete(const char* dos_name) {
  if (!dos_name) return false;
  // As on DOS, a folder is never deleted in place of a file.
  return ::unlink(current_folder_path(dos_name).c_str()) == 0;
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
