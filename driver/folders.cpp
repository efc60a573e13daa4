// Where the game's own files are, and where the player's files go.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

}  // namespace

bool find_game_folder(std::string& game, std::string& error) {
  std::error_code failed;
  const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
  std::vector<fs::path> candidates;
  if (!failed) {
    candidates.push_back(executable.parent_path());
    candidates.push_back(executable.parent_path() / kInstalledGameFolder);
  }
  if (*ZUN_INSTALLED_GAME_DIR) candidates.push_back(ZUN_INSTALLED_GAME_DIR);
  for (const fs::path& candidate : candidates) {
    if (!is_game_folder(candidate)) continue;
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
