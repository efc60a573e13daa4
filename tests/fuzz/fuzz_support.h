// What every fuzz target shares: a scratch folder as the current directory,
// the fuzzed bytes written there as a file, and a run that tolerates a
// reader ending the program.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pc.h"

namespace fuzz_support {

inline const std::string kScratchPrefix = "zun-fuzz-";

// The folders of fuzzing processes that ended without their own clean-up
// (killed, or stopped by the fuzzer's own _Exit); their names hold the pid.
inline void remove_folders_of_ended_processes() {
  std::error_code failed;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), failed)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kScratchPrefix.size(), nullptr, 10);
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// Made once per process and entered; every run's files live here, and the
// folder goes when the process ends, so a long fuzzing run leaves nothing.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    remove_folders_of_ended_processes();
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (kScratchPrefix + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("zun-fuzz: cannot make a scratch folder");
      std::abort();
    }
    std::filesystem::current_path(pattern);
    return std::filesystem::path(pattern);
  }();
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::current_path(folder.parent_path(), ignored);
             std::filesystem::remove_all(folder, ignored);
           }) == 0;
  }();
  (void)removed_at_exit;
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
