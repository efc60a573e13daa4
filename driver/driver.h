// zungeo, the batch driver: what the player starts. It runs the menu shell and
// the activities in turn by the menu's exit codes, all in one process so that
// one window stays open, and keeps a record of every activity for the teacher.
#pragma once

#include <string>
#include <vector>

#include "platform/pc.h"

// Entry of the driver. Returns the process's exit status: 0 after the
// goodbye, 1 when the game stopped, 2 for a bad command line, 124 and 130 as
// the PC gives them.
int run_zungeo(int argc, char** argv);

namespace driver {

constexpr int kStatusStopped = 1;
constexpr int kStatusUsage = 2;

// ---------------------------------------------------------------------------
// The command line

struct Options {
  pc::MachineOptions machine;
  std::string dir;  // the play folder the player chose; empty: the usual one
  bool results = false;
  bool resume = false;  // a game cut off during an activity starts again at the menu
  bool version = false;
  bool help = false;
};

// False with the reason in error for an unknown option or a bad value.
// Relative paths are made absolute here, from the folder the driver started in.
bool parse_options(int argc, char** argv, Options& options, std::string& error);
// The usage, with the names of the colour sets.
std::string usage_text();
const char* version_text();
// The manual page zungeo(6) in roff, from the same option table as the usage;
// `installed_game_folder` is where the package puts the game folder.
std::string manual_page(const std::string& installed_game_folder);

// ---------------------------------------------------------------------------
// Where files live

// The folder of the game's programs and data: beside the executable in a
// build tree, ../lib/zun-geography from an installed bin/, or the folder
// the build was configured to install into; `installed` says it is not the
// first.
bool find_game_folder(std::string& game, bool& installed, std::string& error);
// The folder the player's files live in: `dir` when given, else the game
// folder when it can be written, else the per-player data folder. Created
// when `create` is set and it is missing.
bool choose_play_folder(const std::string& game, const std::string& dir, bool create,
                        std::string& play, std::string& error);

// Where an installed copy puts what the player looks for on the desktop
// (printouts and screenshots): a folder of the game's own in the player's
// pictures folder, which is XDG_PICTURES_DIR as user-dirs.dirs (or the
// environment) gives it, else ~/Pictures. Empty without a home folder.
constexpr const char* kPicturesFolderName = "Zun Geography";
std::string desktop_pictures_folder();

// The folders of one game.
struct Folders {
  std::string game;      // the programs and their data
  std::string play;      // the player's files: results.csv, printouts/
  std::string hand_off;  // out.dat and in.dat: the play folder, or one of this game's own
};
// Claims a folder in which this game alone passes the names and the score:
// the play folder, or while other games play there, the first free one of
// its games/2, games/3 ... The claim lasts as long as the process, however
// it ends. False with the reason when no folder can be had.
bool claim_hand_off_folder(const std::string& play, std::string& hand_off, std::string& error);

// ---------------------------------------------------------------------------
// The record for the teacher: results.csv in the play folder

constexpr const char* kResultsFile = "results.csv";
constexpr const char* kResultsHeader = "time,first name,last name,activity,right,asked";
constexpr int kResultsFields = 6;

// The numbers an activity left, as far as they could be read.
struct Score {
  std::string first_name, last_name;
  bool has_right = false, has_asked = false;
  int right = 0, asked = 0;
};

// The names from out.dat of the PC's play folder, as the game shows them;
// false with the reason when it cannot be read. A missing name stays empty.
bool read_names(Score& score, std::string& error);
// The numbers from in.dat of the PC's play folder, the same way.
bool read_numbers(Score& score, std::string& error);
// A name's bytes as text the way the PC's characters show them, so that the
// record is always UTF-8 and never holds a control character.
std::string name_as_shown(const std::string& bytes);
// Whether a spreadsheet would take the cell for a formula.
bool reads_as_formula(const std::string& text);
// One field as CSV writes it: quoted when it holds a comma, a quote, a line
// end or a blank at either end.
std::string csv_field(const std::string& text);
// Appends one line (with the header first in a new file); false with the
// reason in error when the file cannot be written.
bool append_result(const std::string& path, const std::string& activity, const Score& score,
                   std::string& error);
// Prints the file as an aligned table, newest last, in the same little memory
// for any size of file. Returns the exit status: 0, or 1 with one line on
// standard error when the file cannot be read or is not a regular file.
int print_results(const std::string& path);

// ---------------------------------------------------------------------------
// The cycle

// Runs menu, activity, menu ... in the hand-off folder (the PC's play folder)
// until the goodbye; the outside activities' programs are looked for in the
// game folder, and each round goes into the play folder's record. Returns
// the process's exit status.
int run_cycle(const Folders& folders, const Options& options);

// Stands in the hand-off folder while an activity runs, so that a game cut off
// during one (a closed page) can start again at the menu.
constexpr const char* kUnderwayFile = "underway.dat";

}  // namespace driver
