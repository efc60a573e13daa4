// Files of the current directory with DOS's names: case is ignored, and a
// program file name ending in .exe names the host program.
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/machine_state.h"

namespace pc {
namespace {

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

std::string host_path(const char* dos_name) {
  if (!dos_name) return "";
  const std::string name(dos_name);
  const std::size_t slash = name.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return name;
  if (std::string found = find_entry(folder, base, false); !found.empty()) return folder + found;
  if (ends_with_exe(base)) {
    const std::string program = find_entry(folder, base.substr(0, base.size() - 4), true);
    if (!program.empty()) return folder + program;
  }
  return name;
}

std::FILE* dos_open(const char* dos_name, const char* mode) {
  if (!dos_name || !mode) return nullptr;
  return std::fopen(host_path(dos_name).c_str(), mode);
}

bool dos_delete(const char* dos_name) {
  if (!dos_name) return false;
  return std::remove(host_path(dos_name).c_str()) == 0;
}

}  // namespace pc
