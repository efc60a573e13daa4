// A scratch game folder in which geomenu makes a return run after the states
// quiz: the game's pictures, out.dat and in.dat. Shared by the window benches.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench_support {

// The game folder named on the command line, or the one beside bench/.
inline std::filesystem::path game_folder(int argc, char** argv) {
  if (argc > 1) return std::filesystem::absolute(argv[1]);
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

// Makes /tmp/<prefix>.XXXXXX; false when it can't or the game has no pictures.
inline bool make_return_run_folder(const std::filesystem::path& game, const std::string& prefix,
                                   std::filesystem::path& scratch) {
  std::string pattern = "/tmp/" + prefix + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  scratch = pattern;
  int copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game)) {
    if (entry.path().extension() != ".cpr") continue;
    std::filesystem::copy_file(entry.path(), scratch / entry.path().filename());
    ++copied;
  }
  std::ofstream(scratch / "out.dat", std::ios::binary) << "Ann\r\nLee\r\n1\r\n";
  std::ofstream(scratch / "in.dat", std::ios::binary) << " 7 \r\n 10 \r\n";
  return copied > 0;
}

}  // namespace bench_support
