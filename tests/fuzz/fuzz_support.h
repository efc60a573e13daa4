// What every fuzz target shares: a scratch folder as the current directory,
// the fuzzed bytes written there as a file, and a run that tolerates a
// reader ending the program.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pc.h"

namespace fuzz_support {

// Made once per process and entered; every run's files live here.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zun-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("zun-fuzz: cannot make a scratch folder");
      std::abort();
    }
    std::filesystem::current_path(pattern);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void write_file(const std::filesystem::path& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

// The exit code with which f ended the program, or -1 when it returned.
template <typename F>
int exit_code_of(F f) {
  try {
    f();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

// A fresh headless machine in the scratch folder.
inline void fresh_machine() {
  scratch_folder();
  pc::testing::reset();
}

}  // namespace fuzz_support
