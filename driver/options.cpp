// The driver's command line.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "driver/driver.h"

#ifndef ZUN_VERSION
#define ZUN_VERSION "0"
#endif

namespace driver {

namespace {

std::string absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path made = std::filesystem::absolute(path, ignored);
  return made.empty() ? path : made.string();
}

bool parse_number(const std::string& text, int low, int high, int& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

std::string colour_list() {
  std::string list;
  for (const std::string& name : pc::colour_set_names()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

std::string usage_text() {
  const std::string names = colour_list();
  return std::string(
             "usage: zungeo [OPTION]...\n"
             "Plays Zun's USA Geography: the menu in Zun's garage, the quizzes, the certificate.\n"
             "\n"
             "Window and sound:\n"
             "  --fullscreen       play in full screen\n"
             "  --scale N          window size in whole multiples of 320x240\n"
             "  --fill             let the picture fill the window instead of whole multiples\n"
             "  --colours NAME     the screen's colour set: ") +
         (names.empty() ? "the true colours only" : names + " (the first is the default)") +
         "\n"
         "  --mute             no sound\n"
         "  --volume N         sound volume from 0 to 100\n"
         "\n"
         "Files:\n"
         "  --printer PATH     send the printer's bytes to PATH, a file or a printer device\n"
         "                     (otherwise printed pages are saved as PDF and PNG in printouts/)\n"
         "  --dir DIR          keep the player's files (out.dat, in.dat, printouts/,\n"
         "                     results.csv) in DIR instead of the usual play folder\n"
         "  --results          show the results file as a table and end\n"
         "  --resume           after a game that was cut off during an activity, start\n"
         "                     again at the menu with the same names\n"
         "\n"
         "Running without a window:\n"
         "  --headless         no window and no sound; time is virtual\n"
         "  --keys FILE        type the keys of the key script FILE, for the whole game\n"
         "\n"
         "  --version          show the version and end\n"
         "  --help             show this help and end\n"
         "\n"
         "The play folder is the game folder when it can be written, otherwise\n"
         "$XDG_DATA_HOME/zun-geography (or ~/.local/share/zun-geography).\n"
         "Exit status: 0 after the goodbye, 1 when the game stopped, 2 for a bad command line,\n"
         "124 when a key script was used up, 130 when the window was closed.\n";
}

const char* version_text() { return "zungeo (Zun's USA Geography) " ZUN_VERSION "\n"; }

bool parse_options(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool has_value = false;
    if (const std::size_t equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      has_value = true;
    }
    const bool takes_value = option == "--scale" || option == "--colours" || option == "--volume" ||
                             option == "--printer" || option == "--dir" || option == "--keys";
    if (takes_value && !has_value) {
      if (i + 1 >= argc) {
        error = option + " needs a value";
        return false;
      }
      value = argv[++i];
    } else if (!takes_value && has_value) {
      error = option + " takes no value";
      return false;
    }
    if (takes_value && value.empty()) {
      error = option + " needs a value";
      return false;
    }

    pc::MachineOptions& machine = options.machine;
    if (option == "--fullscreen") {
      machine.fullscreen = true;
    } else if (option == "--fill") {
      machine.fill = true;
    } else if (option == "--mute") {
      machine.mute = true;
    } else if (option == "--headless") {
      machine.headless = true;
    } else if (option == "--results") {
      options.results = true;
    } else if (option == "--resume") {
      options.resume = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--help") {
      options.help = true;
    } else if (option == "--scale") {
      // The PC knows its largest scale and refuses more.
      if (!parse_number(value, 1, INT_MAX, machine.scale)) {
        error = "--scale takes a whole number from 1 up, not \"" + value + "\"";
        return false;
      }
    } else if (option == "--volume") {
      if (!parse_number(value, 0, INT_MAX, machine.volume)) {
        error = "--volume takes a whole number from 0 to 100, not \"" + value + "\"";
        return false;
      }
    } else if (option == "--colours") {
      machine.colours = value;  // the PC knows its colour sets by name
    } else if (option == "--printer") {
      machine.printer_path = absolute(value);
    } else if (option == "--keys") {
      machine.keys_file = absolute(value);
    } else if (option == "--dir") {
      options.dir = absolute(value);
    } else {
      error = "unknown option \"" + std::string(argv[i]) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace driver
