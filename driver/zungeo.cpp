// The driver's entry: the command line, the folders, then the cycle.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "driver/driver.h"

int run_zungeo(int argc, char** argv) {
  using namespace driver;
  Options options;
  std::string error;
  if (!parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "zungeo: %s\n%s", error.c_str(), usage_text().c_str());
    return kStatusUsage;
  }
  if (options.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(version_text(), stdout);
    return 0;
  }

  // Before anything else: a bad window or key option is a command-line fault.
  if (!options.results && !options.report && !pc::set_machine_options(options.machine, &error)) {
    std::fprintf(stderr, "zungeo: %s\n%s", error.c_str(), usage_text().c_str());
    return kStatusUsage;
  }

  std::string game;
  std::string play;
  if (!find_game_folder(game, error) ||
      !choose_play_folder(game, options.dir, !options.results && !options.report, play, error)) {
    std::fprintf(stderr, "zungeo: %s\n", error.c_str());
    return kStatusStopped;
  }
  if (options.results) return print_results((std::filesystem::path(play) / kResultsFile).string());
  if (options.report) return run_report(options, game, play);

  Folders folders{game, play, ""};
  if (!claim_hand_off_folder(play, folders.hand_off, error)) {
    std::fprintf(stderr, "zungeo: %s\n", error.c_str());
    return kStatusStopped;
  }
  // The programs' files are the hand-off folder's; the driver's own current
  // folder stays where the player started it.
  pc::set_play_folder(folders.hand_off);
  // What games cut off left half written is of no use to anyone.
  const std::string printouts = (std::filesystem::path(play) / pc::kPrintoutFolderName).string();
  pc::sweep_unfinished_files(folders.hand_off);
  pc::sweep_unfinished_files(printouts);
  pc::set_printout_folder(printouts);
  // The play folder holds only the player's files; the game's own are read
  // where they were installed.
  if (folders.hand_off != game) pc::set_data_folder(game);
  try {
    return run_cycle(folders, options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zungeo: the game stopped: %s\n", failure.what());
    return kStatusStopped;
  }
}
