// Where the game's own files are, and where the player's files go.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "driver/driver.h"

#ifndef ZUN_INSTALLED_GAME_DIR
#define ZUN_INSTALLED_GAME_DIR ""
#endif

namespace driver {

namespace fs = std::filesystem;

namespace {

// The font: every run of the menu reads it, so a game folder has it.
constexpr const char* kGameFolderMark = "chrset.cpr";
constexpr const char* kInstalledGameFolder = "../lib/zun-geography";
constexpr const char* kPlayFolderName = "zun-geography";

bool is_game_folder(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_regular_file(folder / kGameFolderMark, ignored);
}

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "";
}

// The per-player data folder, as the desktop's base folders name it: only
// an absolute XDG_DATA_HOME counts.
std::string player_data_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return (fs::path(data) / kPlayFolderName).string();
  const std::string home = home_folder();
  if (home.empty()) return "";
  return (fs::path(home) / ".local" / "share" / kPlayFolderName).string();
}

// XDG_PICTURES_DIR as the desktop's user-dirs.dirs sets it ("$HOME/..." or
// an absolute path, the last line that sets it counting), else as the
// environment does; empty when neither names a folder apart from the home
// folder itself, which the desktop takes for "none".
std::string configured_pictures_folder(const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path dirs =
      (config && *config == '/' ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::string value;
  std::ifstream file(dirs);
  for (std::string line; std::getline(file, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    const std::size_t open = start + kKey.size();
    const std::size_t close = line.find('"', open + 1);
    if (open < line.size() && line[open] == '"' && close != std::string::npos)
      value = line.substr(open + 1, close - open - 1);
  }
  if (value.empty()) {
    if (const char* set = std::getenv("XDG_PICTURES_DIR"); set) value = set;
  }
  constexpr std::string_view kHome = "$HOME";
  if (value.rfind(kHome, 0) == 0) {
    const std::string rest = value.substr(kHome.size());
    if (rest.find_first_not_of('/') == std::string::npos || rest.front() != '/') return "";
    return home + rest;
  }
  if (value.empty() || value.front() != '/' || fs::path(value) == fs::path(home)) return "";
  return value;
}

}  // namespace

std::string desktop_pictures_folder() {
  const std::string home = home_folder();
  if (home.empty()) return "";
  const std::string configured = configured_pictures_folder(home);
  const fs::path pictures = configured.empty() ? fs::path(home) / "Pictures" : fs::path(configured);
  return (pictures / kPicturesFolderName).string();
}

bool find_game_folder(std::string& game, bool& installed, std::string& error) {
  std::error_code failed;
  const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
  std::vector<fs::path> candidates;
  if (!failed) {
    candidates.push_back(executable.parent_path());
    candidates.push_back(executable.parent_path() / kInstalledGameFolder);
  }
  if (*ZUN_INSTALLED_GAME_DIR) candidates.push_back(ZUN_INSTALLED_GAME_DIR);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const fs::path& candidate = candidates[i];
    if (!is_game_folder(candidate)) continue;
    installed = failed || i > 0;  // not the folder the program itself is in
    std::error_code ignored;
    const fs::path canonical = fs::canonical(candidate, ignored);
    game = (canonical.empty() ? candidate : canonical).string();
    return true;
  }
  error = "cannot find the game's files (" + std::string(kGameFolderMark) + ") beside " +
          (failed ? std::string("this program") : executable.parent_path().string()) + " or in " +
          (*ZUN_INSTALLED_GAME_DIR ? ZUN_INSTALLED_GAME_DIR : "../lib/zun-geography");
  return false;
}

bool choose_play_folder(const std::string& game, const std::string& dir, bool create,
                        std::string& play, std::string& error) {
  if (!dir.empty()) {
    play = dir;
  } else if (::access(game.c_str(), W_OK) == 0) {
    play = game;
  } else {
    play = player_data_folder();
    if (play.empty()) {
      error = "cannot find a folder for the player's files: set HOME or use --dir";
      return false;
    }
  }
  std::error_code failed;
  if (fs::is_directory(play, failed)) {
    if (create && ::access(play.c_str(), W_OK | X_OK) != 0) {
      error = "cannot write in the play folder " + play;
      return false;
    }
    return true;
  }
  if (fs::exists(play, failed)) {
    error = "the play folder " + play + " is not a folder";
    return false;
  }
  if (!create) return true;
  fs::create_directories(play, failed);
  if (failed) {
    error = "cannot make the play folder " + play + ": " + failed.message();
    return false;
  }
  return true;
}

namespace {

constexpr const char* kLockFile = "zungeo.lock";
constexpr const char* kOtherGamesFolder = "games";
constexpr int kMostGames = 99;

// Takes the folder's lock (choices: [play-folder-lock]), which the system
// lets go when the process ends however it ends. A folder whose file system has no locks is taken
// as it is. False when another game holds it, or its lock file cannot be had.
bool claim_folder(const fs::path& folder) {
  const int fd = pc::open_regular_file((folder / kLockFile).string(), O_RDWR | O_CREAT, false);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held open until the end
  // Only a lock that another game holds keeps this one out.
  const bool held = errno == EWOULDBLOCK;
  if (held) ::close(fd);
  return !held;
}

}  // namespace

bool claim_hand_off_folder(const std::string& play, std::string& hand_off, std::string& error) {
  if (claim_folder(play)) {
    hand_off = play;
    return true;
  }
  const fs::path others = fs::path(play) / kOtherGamesFolder;
  for (int n = 2; n <= kMostGames; ++n) {
    const fs::path folder = others / std::to_string(n);
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    // A link there would take the game's files elsewhere.
    if (!fs::is_directory(fs::symlink_status(folder, ignored)) ||
        fs::is_symlink(fs::symlink_status(others, ignored)) || !claim_folder(folder))
      continue;
    hand_off = folder.string();
    std::fprintf(stderr,
                 "zungeo: another game is playing in %s; this one passes its names and score "
                 "in %s\n",
                 play.c_str(), hand_off.c_str());
    return true;
  }
  error = "cannot find a folder of its own for this game in " + others.string();
  return false;
}

}  // namespace driver
