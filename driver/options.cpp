// The driver's command line.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include "driver/driver.h"
#include "handoff/handoff.h"

#ifndef ZUN_VERSION
// Turns the command line into an Options value, and writes the usage and the manual page from the
// same tables. parse_options looks each option up in the option table and lets the entry's own
// function store the value, so a new row is parsed, listed in the usage and put in the manual at
// once. Rules that tie options together, such as files needing --report, are checked after the
// loop, because the arguments may come in either order. Errors go back to the caller as text and
// are not printed here.
#define ZUN_VERSION "0"
#endif

namespace driver {

namespace {

// Ties the path to the working folder of this moment, so a later change of folder does not move
// it. With an error_code the call reports failure by an empty result, and then the path comes back
// as it was given.
std::string absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path made = std::filesystem::absolute(path, ignored);
  return made.empty() ? path : made.string();
}

// Takes base ten text from low to high, both included, and leaves value alone on failure. "12x"
// fails because strtol stops at the x, before the end of the text. Empty text is refused first,
// since strtol would read it as 0 with nothing left over.
bool parse_number(const std::string& text, int low, int high, int& value) {
  if (text.empty()) return false;
  // strtol sets errno when the number overflows but does not clear it on success, so an old error
  // would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

// The names joined by a comma and a space. The result is empty when there are no colour sets, and
// both callers then print a sentence of their own.
std::string colour_list() {
  std::string list;
  for (const std::string& name : pc::colour_set_names()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// One option: how it shows in the usage and what it does. The usage starts a
// group (a blank line, then its heading if it has one) where the group changes.
struct OptionEntry {
  // Rows of one group must stand together in the table, because a heading is printed wherever the
  // group changes. An empty string means no heading in the usage and "Other" in the manual.
  const char* group;
  const char* name;
  const char* value;  // the value's name in the usage; null: takes none
  const char* help;   // a '\n' starts a further line, indented to the same column
  // True makes the usage and the manual put the colour set names after help; they are fetched when
  // the text is built, so the table cannot hold them.
  bool lists_colours;
  // False with the reason in error for a bad value.
  bool (*apply)(Options& options, const std::string& value, std::string& error);
};

// Where the help text starts, counted in characters from the start of the line.
constexpr int kHelpColumn = 21;

// The usage text's order is this table's.
const OptionEntry kOptionTable[] = {
    {"Window and sound", "--fullscreen", nullptr, "play in full screen", false,
     [](Options& o, const std::string&, std::string&) { return o.machine.fullscreen = true; }},
    {"Window and sound", "--scale", "N", "window size in whole multiples of 320x240", false,
     [](Options& o, const std::string& value, std::string& error) {
       // The PC knows its largest scale and refuses more.
       if (parse_number(value, 1, INT_MAX, o.machine.scale)) return true;
       error = "--scale takes a whole number from 1 up, not \"" + value + "\"";
       return false;
     }},
    {"Window and sound", "--fill", nullptr,
     "let the picture fill the window instead of whole multiples", false,
     [](Options& o, const std::string&, std::string&) { return o.machine.fill = true; }},
    {"Window and sound", "--colours", "NAME", "the screen's colour set: ", true,
     [](Options& o, const std::string& value, std::string&) {
       o.machine.colours = value;  // the PC knows its colour sets by name
       return true;
     }},
    {"Window and sound", "--mute", nullptr, "no sound", false,
     [](Options& o, const std::string&, std::string&) { return o.machine.mute = true; }},
    {"Window and sound", "--volume", "N", "sound volume from 0 to 100", false,
     [](Options& o, const std::string& value, std::string& error) {
       if (parse_number(value, 0, INT_MAX, o.machine.volume)) return true;
       error = "--volume takes a whole number from 0 to 100, not \"" + value + "\"";
       return false;
     }},
    {"Files", "--printer", "PATH",
     "send the printer's bytes to PATH, a file or a printer device\n"
     "(otherwise printed pages are saved as PDF and PNG in printouts/,\n"
     "or for an installed copy in the pictures folder's Zun Geography)",
     false,
     [](Options& o, const std::string& value, std::string&) {
       // The value is not empty here, because parse_options refuses an empty one before it calls
       // apply.
       o.machine.printer_path = absolute(value);
       return true;
     }},
    {"Files", "--dir", "DIR",
     "keep the player's files (out.dat, in.dat, printouts/,\n"
     "results.csv) in DIR instead of the usual play folder",
     false,
     [](Options& o, const std::string& value, std::string&) {
       o.dir = absolute(value);
       return true;
     }},
    {"Files", "--results", nullptr, "show the results file as a table and end", false,
     [](Options& o, const std::string&, std::string&) { return o.results = true; }},
    {"Files", "--report", nullptr,
     "write report.html for the teacher from the answer records\n"
     "FILE... (or folders holding one), merged; none: the play folder's",
     false, [](Options& o, const std::string&, std::string&) { return o.report = true; }},
    {"Files", "--out", "DIR", "put the report in DIR instead of the play folder", false,
     [](Options& o, const std::string& value, std::string&) {
       // parse_options later takes a non-empty out_dir as the sign that --out was given.
       o.out_dir = absolute(value);
       return true;
     }},
    {"Files", "--resume", nullptr,
     "after a game that was cut off during an activity, start\n"
     "again at the menu with the same names",
     false, [](Options& o, const std::string&, std::string&) { return o.resume = true; }},
    {"Running without a window", "--headless", nullptr, "no window and no sound; time is virtual",
     false, [](Options& o, const std::string&, std::string&) { return o.machine.headless = true; }},
    {"Running without a window", "--keys", "FILE",
     "type the keys of the key script FILE, for the whole game", false,
     [](Options& o, const std::string& value, std::string&) {
       o.machine.keys_file = absolute(value);
       return true;
     }},
    {"", "--version", nullptr, "show the version and end", false,
     [](Options& o, const std::string&, std::string&) { return o.version = true; }},
    {"", "--help", nullptr, "show this help and end", false,
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
};

// The exit statuses, in the order the usage gives them.
struct ExitStatusEntry {
  int status;
  const char* meaning;
};
// The usage sentence and the manual's list both read this table, so a status added here appears in
// both.
const ExitStatusEntry kExitStatusTable[] = {
    {0, "after the goodbye"},
    {kStatusStopped, "when the game stopped"},
    {kStatusUsage, "for a bad command line"},
    {pc::kExitScriptUsedUp, "when a key script was used up"},
    {pc::kExitWindowClosed, "when the window was closed"},
};

const char* const kSummary =
    "Plays Zun's USA Geography: the menu in Zun's garage, the quizzes, the certificate.";
const char* const kPlayFolderRule =
    "The play folder is the game folder when it can be written, otherwise\n"
    "$XDG_DATA_HOME/zun-geography (or ~/.local/share/zun-geography).";

// The longest line of the usage's closing sentences.
constexpr std::size_t kUsageWidth = 84;

// The exit statuses as one sentence, broken before a status that would pass the width.
std::string exit_status_sentence() {
  std::string text = "Exit status:";
  // The index in text where the current line begins, so that text.size() - line_start is the
  // length of that line so far.
  std::size_t line_start = 0;
  const std::size_t count = std::size(kExitStatusTable);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string part = std::to_string(kExitStatusTable[i].status) + " " +
                             kExitStatusTable[i].meaning + (i + 1 < count ? "," : ".");
    // The 1 is the space before the part. After "Exit status:", 12 characters, the first part "0
    // after the goodbye," adds 20, and 12 + 1 + 20 = 33 stays on the line.
    if (text.size() - line_start + 1 + part.size() > kUsageWidth) {
      text += "\n";
      line_start = text.size();
    } else {
      text += " ";
    }
    text += part;
  }
  return text;
}

// The name must match in full, so "--scal" finds nothing, and the caller has to cut off any
// "=value" first. The result points into the constant table and stays valid; null means an unknown
// option.
const OptionEntry* find_option(const std::string& name) {
  for (const OptionEntry& entry : kOptionTable) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string usage_text() {
  std::string text = std::string(
                         "usage: zungeo [OPTION]...\n"
                         "       zungeo --report [FILE]... [--out DIR]\n") +
                     kSummary + "\n";
  const char* group = nullptr;
  for (const OptionEntry& entry : kOptionTable) {
    // Compared as text, because equal string literals need not share one address. The null test
    // comes first so that the first row always opens its group.
    if (group == nullptr || std::string(group) != entry.group) {
      group = entry.group;
      text += "\n";
      if (*group != '\0') text += std::string(group) + ":\n";
    }
    std::string line = std::string("  ") + entry.name;
    if (entry.value != nullptr) line += std::string(" ") + entry.value;
    // Pads to the help column, or by a single space when the name and value are already that long.
    // "  --scale N" has 11 characters and gets 10 spaces.
    line.resize(std::max<std::size_t>(line.size() + 1, kHelpColumn), ' ');
    for (const char* help = entry.help; *help != '\0'; ++help) {
      line += *help;
      // Indents the next help line to the column where the first one starts.
      if (*help == '\n') line += std::string(kHelpColumn, ' ');
    }
    if (entry.lists_colours) {
      const std::string names = colour_list();
      line += names.empty() ? "the true colours only" : names + " (the first is the default)";
    }
    text += line + "\n";
  }
  return text + "\n" + kPlayFolderRule + "\n" + exit_status_sentence() + "\n";
}

namespace {

// Text as roff shows it: a backslash stays one, a line never starts a request,
// and a line end of the usage's columns joins the words.
std::string roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare hyphen may be set as a typographic one; the escaped form stays the minus sign that
      // a reader can copy into a shell.
      out += "\\-";
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  // roff reads a dot or an apostrophe at the start of a line as a request, and the zero-width \&
  // in front prevents that. Testing the first character is enough, since line ends have become
  // spaces by now.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

// Mixes ready roff source with plain text. Plain text has to go through roff(), while pieces with
// font switches such as \fI must not, because their backslashes would be turned into visible ones.
std::string manual_page(const std::string& installed_game_folder) {
  std::string page = std::string(".TH ZUNGEO 6 \"\" \"zungeo ") + ZUN_VERSION +
                     "\" \"Games\"\n"
                     ".SH NAME\n"
                     "zungeo \\- Zun's USA Geography, a geography game for children\n"
                     ".SH SYNOPSIS\n"
                     ".B zungeo\n"
                     "[\\fIOPTION\\fR]...\n"
                     ".br\n"
                     ".B zungeo \\-\\-report\n"
                     "[\\fIFILE\\fR]... [\\fB\\-\\-out\\fR \\fIDIR\\fR]\n"
                     ".SH DESCRIPTION\n" +
                     roff(kSummary) + "\n" +
                     roff(
                         "It runs the menu, then the activity the child picks, then the menu "
                         "again, until the goodbye, in one window.") +
                     "\n"
                     ".SH OPTIONS\n";
  const char* group = nullptr;
  for (const OptionEntry& entry : kOptionTable) {
    if (group == nullptr || std::string(group) != entry.group) {
      group = entry.group;
      page += std::string(".SS \"") + (*group != '\0' ? group : "Other") + "\"\n";
    }
    page += ".TP\n";
    // .BI sets its arguments in bold and italic by turns with no gap between them, so the space
    // before the value stands inside the quotes: .BI \-\-scale " N".
    page += entry.value != nullptr ? ".BI " + roff(entry.name) + " \" " + entry.value + "\"\n"
                                   : ".B " + roff(entry.name) + "\n";
    std::string help = entry.help;
    if (entry.lists_colours) {
      const std::string names = colour_list();
      help += names.empty() ? "the true colours only" : names + " (the first is the default)";
    }
    page += roff(help) + "\n";
  }
  // Already roff source, so the paths built from it are printed without another pass through
  // roff().
  const std::string play = "\\fIPLAY\\fR/";  // the play folder's files
  page += ".SH FILES\n" + roff(kPlayFolderRule) +
          " The player's files are kept there; below, \\fIPLAY\\fR is that folder.\n";
  // The first of each pair is roff source and goes out as it is; the second is plain text that the
  // loop below escapes.
  const std::pair<std::string, std::string> files[] = {
      {play + kResultsFile,
       "one line for every activity played (date and time, first and last name, activity, "
       "right, asked); zungeo --results shows it as a table"},
      {play + pc::kPrintoutFolderName + "/",
       "each printed certificate as a page (PDF and PNG) beside the printer's bytes"},
      {std::string("\\fIPICTURES\\fR/") + kPicturesFolderName + "/",
       "where an installed copy playing without --dir puts the printouts and the screenshots "
       "instead, made when the game starts; PICTURES is XDG_PICTURES_DIR of "
       "~/.config/user-dirs.dirs (as xdg-user-dir PICTURES names it), or ~/Pictures"},
      {play + handoff::kOutDat + ", " + play + handoff::kInDat,
       "how the programs pass the names and the score to one another"},
      {"\\fI" + roff(installed_game_folder) + "\\fR",
       "the game folder: the menu, the activities and their pictures and data (wherever the "
       "game is installed, lib/zun-geography beside the bin folder that holds zungeo)"},
  };
  for (const auto& [path, meaning] : files) page += ".TP\n" + path + "\n" + roff(meaning) + "\n";
  page += ".SH EXIT STATUS\n";
  for (const ExitStatusEntry& entry : kExitStatusTable)
    page += ".TP\n.B " + std::to_string(entry.status) + "\n" + roff(entry.meaning) + "\n";
  return page;
}

// The parts are joined at compile time, so ZUN_VERSION has to be defined as a string literal,
// quotes included.
const char* version_text() { return "zungeo (Zun's USA Geography) " ZUN_VERSION "\n"; }

// Stops at the first bad argument with the reason in error; options may by then hold values from
// the arguments before it. A value may follow as the next argument or after an equals sign, and a
// repeated option overwrites: --scale 2 --scale=3 leaves 3.
bool parse_options(int argc, char** argv, Options& options, std::string& error) {
  std::vector<std::string> files;
  // Kept as typed for the error message, since files holds the absolute paths.
  std::string first_file;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // Whatever lacks the two dashes counts as a file at first, even "-x"; without --report it is
    // later refused as an unknown option.
    if (option.rfind("--", 0) != 0) {
      // Only the report takes files; checked once every option is known.
      if (first_file.empty()) first_file = option;
      files.push_back(absolute(option));
      continue;
    }
    std::string value;
    bool has_value = false;
    if (const std::size_t equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      // Split at the first equals sign only, so --dir=a=b gives the option --dir and the value
      // "a=b". The value is copied before resize cuts it off.
      value = option.substr(equals + 1);
      option.resize(equals);
      has_value = true;
    }
    const OptionEntry* entry = find_option(option);
    const bool takes_value = entry != nullptr && entry->value != nullptr;
    if (takes_value && !has_value) {
      if (i + 1 >= argc) {
        error = option + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, even with leading dashes, and the step
      // of i keeps the loop from reading it again.
      value = argv[++i];
    } else if (!takes_value && has_value) {
      error = option + " takes no value";
      return false;
    }
    // Catches both "--dir=" and an empty argument after --dir.
    if (takes_value && value.empty()) {
      error = option + " needs a value";
      return false;
    }
    if (entry == nullptr) {
      // No value was taken for an unknown option, so argv[i] is still the argument itself.
      error = "unknown option \"" + std::string(argv[i]) + "\"";
      return false;
    }
    if (!entry->apply(options, value, error)) return false;
  }
  if (!files.empty() && !options.report) {
    error = "unknown option \"" + first_file + "\"";
    return false;
  }
  if (!options.out_dir.empty() && !options.report) {
    error = "--out goes with --report";
    return false;
  }
  // Set only once every check has passed.
  options.report_files = files;
  return true;
}

}  // namespace driver
