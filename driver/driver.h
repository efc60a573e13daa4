// zungeo, the batch driver: what the player starts. It runs the menu shell and
// the activities in turn by the menu's exit codes, all in one process so that
// one window stays open, and keeps a record of every activity for the teacher.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "handoff/handoff.h"
#include "platform/pc.h"
#include "statequiz/statequiz.h"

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
  bool report = false;
  std::vector<std::string> report_files;  // answer records, or folders holding one
  std::string out_dir;                    // where the report goes; empty: the play folder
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
// The line append_result adds for a round, with its line end.
std::string result_line(const std::string& activity, const Score& score);
// Appends one line (with the header first in a new file); false with the
// reason in error when the file cannot be written.
bool append_result(const std::string& path, const std::string& activity, const Score& score,
                   std::string& error);
// Appends whole lines, each with its line end, to a record of the play
// folder as results.csv is kept: a plain file of its own (never a link),
// under its lock, in one write made durable, the header first in a new
// file; lines that cannot be added in full are taken back. False with the
// reason in error.
bool append_lines(const std::string& path, const char* header, const std::string& lines,
                  std::string& error);
// The host's local time as the records write it: 2026-05-04T09:30:00.
std::string local_time_text(std::time_t when);
std::string local_time_now();
// Prints the file as an aligned table, newest last, in the same little memory
// for any size of file. Returns the exit status: 0, or 1 with one line on
// standard error when the file cannot be read or is not a regular file.
int print_results(const std::string& path);

// ---------------------------------------------------------------------------
// The answer record: answers.csv in the play folder, a line for every answer
// an activity judged, kept as results.csv is. The run-time hands each round's
// answers over in the hand-off folder's answers.dat.

constexpr const char* kAnswersFile = "answers.csv";
constexpr const char* kAnswersHeader =
    "time,computer,round,first name,last name,activity,mode,item,answer,right";
// Which play folder a line comes from, so that two children of one name on
// two computers stay two: made once, kept in the play folder.
constexpr const char* kOriginFile = "zungeo.id";
constexpr const char* kRightWord = "right";
constexpr const char* kWrongWord = "wrong";

// When a round started, on the host's clock.
struct RoundStart {
  std::time_t seconds = 0;
  int ms = 0;
};
RoundStart round_start_now();
// The round's name in the record: its start, to the millisecond.
std::string round_text(const RoundStart& start);
// The play folder's origin: read from kOriginFile, or made and kept there.
std::string record_origin(const std::string& play);
// The record's lines for one round's answers, each with its line end.
std::string answer_record_lines(const std::vector<handoff::AnswerNote>& notes,
                                const std::string& origin, const RoundStart& start,
                                const Score& names, const std::string& activity);
// Sets out an empty answers.dat in the PC's play folder for the activity
// about to run; false with the reason.
bool begin_answers(std::string& error);
// Takes answers.dat's lines into the play folder's record as one round and
// removes it; lines that are no answers are said in one line and left out.
// Without names (out.dat could not be read) the round is said and dropped.
// The lines added, none when nothing was.
std::string fold_answers(const std::string& play, const std::string& activity, const Score* names,
                         const RoundStart& start);

// ---------------------------------------------------------------------------
// The report for the teacher: zungeo --report, one HTML file with its
// pictures inside, from one or more answer records merged.

constexpr const char* kReportFile = "report.html";

struct Tally {
  int right = 0;
  int asked = 0;
};
// How a state looks on the report's maps.
enum class StateLook { never_asked, mostly_missed, mixed, mostly_right };
StateLook state_look(const Tally& tally);

struct ActivityTally {
  std::map<std::string, Tally> rounds;  // by the round's start
  std::map<std::string, Tally> items;   // by what was asked
};
struct ChildTally {
  std::string origin;  // the computer, or the file when a record names none
  std::string first_name, last_name;
  std::map<std::string, ActivityTally> activities;              // by the activity's label
  std::vector<Tally> states = std::vector<Tally>(kStateCount);  // by row of kStateRows
};

// Answer records read into one report, each answer counted once however
// many of the files hold it.
class AnswerMerge {
 public:
  // Adds the answers of a record file; a file that cannot be read, or
  // lines that are no answers, give one line in complaint (else it is
  // cleared). False when nothing of the file could be used.
  bool add_file(const std::string& path, std::string& complaint);
  // The same for a record's text; origin stands in for a missing computer
  // column.
  bool add_text(const std::string& text, const std::string& origin, const std::string& name,
                std::string& complaint);

  // By last name, first name and origin.
  std::vector<const ChildTally*> children() const;
  std::vector<Tally> class_states() const;
  std::size_t answers() const { return answers_; }

  // One line of a record's file at a time, the header first.
  class Reader;

 private:
  struct Key {
    uint64_t a, b;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const { return key.a ^ (key.b << 1); }
  };
  std::map<std::string, ChildTally> children_;
  std::unordered_set<Key, KeyHash> seen_;
  std::size_t answers_ = 0;
};

// The child's activities in the menu's order, then any others by name.
std::vector<std::string> activities_in_order(const ChildTally& child);

// The report's tables, as the HTML shows them.
struct ClassRow {
  std::string child, activity;
  std::size_t rounds = 0;
  Tally last, best;
};
std::vector<ClassRow> class_table(const AnswerMerge& merge);
struct MissedRow {
  std::string activity, item;
  int missed = 0, asked = 0;
};
// The items missed most often in each activity, at most `most` of each.
std::vector<MissedRow> most_missed(const ChildTally& child, std::size_t most);
// The child as the report names it; with the computer when another child
// of the report has the same names.
std::string child_label(const ChildTally& child, const AnswerMerge& merge);

// The game's map with each state in its look, cut to the land with a small
// margin: kMapScale times the screen's pixels, 0xRRGGBB, from the screen's
// (left, top). False with the reason when the map cannot be read.
constexpr int kMapScale = 2;
struct MapPicture {
  int left = 0, top = 0;  // screen pixels
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at_screen(int x, int y) const {
    return pixels[static_cast<std::size_t>(((y - top) * kMapScale) * width +
                                           (x - left) * kMapScale)];
  }
};
bool draw_report_map(const std::string& game, const std::vector<Tally>& states, MapPicture& map,
                     std::string& error);
// The colour of a look at a picture pixel: the stripes and steps of lightness
// that tell the looks apart without colour too.
uint32_t look_colour(StateLook look, int x, int y);

std::string report_html(const AnswerMerge& merge, const std::string& game,
                        const std::string& made_from);
// zungeo --report: the exit status; 0 when the report was written.
int run_report(const Options& options, const std::string& game, const std::string& play);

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
