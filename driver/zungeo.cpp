// The driver's entry: the command line, the folders, then the cycle.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <sstream>
#endif

#include "driver/driver.h"

namespace {

#ifdef __EMSCRIPTEN__
// The page keeps the printouts in its own storage and shows them itself.
constexpr bool kDesktopPictures = false;

// The folders of the page's game, for the page's Results.
std::string g_web_game, g_web_play;

// What the page asks of a report (Module.resultsRequest): the folder it is
// written into, then each record it covers, a line each; null for no request.
EM_JS(char*, web_report_request, (), {
  var request = Module['resultsRequest'];
  if (!request) return 0;
  var text = [request.out].concat(request.files).join('\n');
  var size = lengthBytesUTF8(text) + 1;
  var at = _malloc(size);
  if (at) stringToUTF8(text, at, size);
  return at;
});
#else
constexpr bool kDesktopPictures = true;
#endif

// The player's pictures folder's folder of the game, made when missing;
// empty, having said why, when it cannot be had: the printouts and the
// screenshots then stay in the play folder.
std::string make_pictures_folder(const std::string& play) {
  namespace fs = std::filesystem;
  const std::string pictures = driver::desktop_pictures_folder();
  std::string reason = "there is no home folder";
  if (!pictures.empty()) {
    std::error_code made;
    fs::create_directories(pictures, made);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(pictures, ignored);
    // A link there would send the pages wherever it points.
    if (fs::is_directory(status)) return pictures;
    reason = fs::is_symlink(status) ? "it is a link"
             : fs::exists(status)   ? "it is not a folder"
             : made                 ? made.message()
                                    : "it cannot be made";
  }
  std::fprintf(
      stderr, "zungeo: cannot keep pictures in %s: %s; printouts and screenshots go to %s\n",
      pictures.empty() ? "the pictures folder" : pictures.c_str(), reason.c_str(), play.c_str());
  return "";
}

}  // namespace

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
  bool installed = false;
  if (!find_game_folder(game, installed, error) ||
      !choose_play_folder(game, options.dir, !options.results && !options.report, play, error)) {
    std::fprintf(stderr, "zungeo: %s\n", error.c_str());
    return kStatusStopped;
  }
#ifdef __EMSCRIPTEN__
  g_web_game = game;
  g_web_play = play;
#endif
  if (options.results) return print_results((std::filesystem::path(play) / kResultsFile).string());
  if (options.report) return run_report(options, game, play);

  std::string printouts = (std::filesystem::path(play) / pc::kPrintoutFolderName).string();
  if (installed && options.dir.empty() && kDesktopPictures) {
    const std::string pictures = make_pictures_folder(play);
    if (!pictures.empty()) {
      printouts = pictures;
      // A screenshot folder the player named, by option or ZUN_SHOTS, stays theirs.
      const char* shots_env = std::getenv("ZUN_SHOTS");
      if (options.machine.shots_dir.empty() && !(shots_env && *shots_env)) {
        options.machine.shots_dir = pictures;
        if (!pc::set_machine_options(options.machine, &error)) {
          std::fprintf(stderr, "zungeo: %s\n", error.c_str());
          return kStatusStopped;
        }
      }
    }
  }

  Folders folders{game, play, ""};
  if (!claim_hand_off_folder(play, folders.hand_off, error)) {
    std::fprintf(stderr, "zungeo: %s\n", error.c_str());
    return kStatusStopped;
  }
  // The programs' files are the hand-off folder's; the driver's own current
  // folder stays where the player started it.
  pc::set_play_folder(folders.hand_off);
  // What games cut off left half written is of no use to anyone.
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

#ifdef __EMSCRIPTEN__
// The page's Results: the report the page asked for, as zungeo --report
// writes it, with the game's own code. The page calls it from its own turn,
// which comes only while the game rests at a halt, where no file of the game
// is half written (choices: [page-results-in-game]). The report's status.
extern "C" EMSCRIPTEN_KEEPALIVE int zun_web_report() {
  char* request = web_report_request();
  if (request == nullptr || g_web_play.empty()) {
    std::free(request);
    std::fprintf(stderr, "zungeo: no report: the game has not started\n");
    return driver::kStatusStopped;
  }
  std::istringstream lines{std::string(request)};
  std::free(request);
  driver::Options options;
  options.report = true;
  std::getline(lines, options.out_dir);
  for (std::string file; std::getline(lines, file);) {
    if (!file.empty()) options.report_files.push_back(file);
  }
  try {
    return driver::run_report(options, g_web_game, g_web_play);
  } catch (const std::exception& failure) {
    // Out of memory, say: the game plays on.
    std::fprintf(stderr, "zungeo: no report: %s\n", failure.what());
    return driver::kStatusStopped;
  }
}
#endif
