// The game folder the benches read, and a scratch game folder in which
// geomenu makes a return run after the states quiz: the game's data files,
// out.dat and in.dat. Shared by the benches.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench_support {

// The game folder named on the command line, or the one beside bench/.
inline std::filesystem::path game_folder(int argc, char** argv) {
  std::error_code error;
  if (argc > 1) {
    const std::filesystem::path named = std::filesystem::absolute(argv[1], error);
    return error ? std::filesystem::path(argv[1]) : named;
  }
  // Found from the program itself, so the bench runs from any folder.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("game") : self.parent_path().parent_path() / "game";
}

// True when the game folder holds `needed`; otherwise one line says which
// file is missing where, and the bench ends with status 2.
inline bool game_has(const std::filesystem::path& game, const std::string& needed,
                     const char* bench) {
  std::error_code error;
  if (std::filesystem::is_regular_file(game / needed, error)) return true;
  std::fprintf(stderr, "%s: no %s in %s (name the game folder: %s GAME_DIR)\n", bench,
               needed.c_str(), game.c_str(), bench);
  return false;
}

// A file the programs read: neither a program nor a folder.
inline bool is_data_file(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  const std::filesystem::perms perms = entry.status(error).permissions();
  using std::filesystem::perms::none;
  return (perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                   std::filesystem::perms::others_exec)) == none;
}

// Makes /tmp/<prefix>.XXXXXX with every data file of the game; false, and
// nothing left behind, when it can't or the game has no data files.
inline bool make_return_run_folder(const std::filesystem::path& game, const std::string& prefix,
                                   std::filesystem::path& scratch) {
  std::string pattern = "/tmp/" + prefix + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  scratch = pattern;
  std::error_code error;
  int copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game, error)) {
    if (!is_data_file(entry)) continue;
    if (!std::filesystem::copy_file(entry.path(), scratch / entry.path().filename(), error)) break;
    ++copied;
  }
  if (!error) std::ofstream(scratch / "out.dat", std::ios::binary) << "Ann\r\nLee\r\n1\r\n";
  if (!error) std::ofstream(scratch / "in.dat", std::ios::binary) << " 7 \r\n 10 \r\n";
  if (error || copied == 0) {
    std::filesystem::remove_all(scratch, error);
    return false;
  }
  return true;
}

}  // namespace bench_support
