// Runs a program of the game folder headless in a folder of its own and
// collects what it left: exit code, transcript, standard error, files.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace program_tests {

struct RunResult {
  int exit_code = -1;
  std::string out;  // the transcript
  std::string err;
};

// A fresh temporary folder, removed again at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Copies the named data files (or every data file when empty) of the game folder here.
  void copy_game_data(const std::vector<std::string>& names = {}) const;
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs in the child just before the program starts (a resource limit, a
// private mount); when it returns false the run ends with status 254.
using ChildSetup = std::function<bool()>;
constexpr int kChildSetupFailed = 254;

// Runs ZUN_GAME_DIR/<program> with ZUN_HEADLESS=1 in `folder`, the key script
// `keys` (none when empty) and extra environment variables.
RunResult run_headless(const std::string& program, const ScratchFolder& folder,
                       const std::vector<std::string>& args = {}, const std::string& keys = "",
                       const std::map<std::string, std::string>& env = {},
                       const ChildSetup& setup = {});

// Runs any executable with the working folder `cwd` and extra environment
// variables, without the PC's variables: the driver's own --headless has to
// keep the window away.
RunResult run_program(const std::filesystem::path& executable, const std::filesystem::path& cwd,
                      const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {});

bool contains(const std::string& text, const std::string& part);
std::string lower_case(std::string text);
std::vector<std::string> lines_of(const std::string& text);
// The two numbers as a quiz writes them to in.dat.
std::string in_dat_text(int right, int asked);
// A file of the folder by its DOS name, whose case is ignored (the quizzes
// name their files in capitals); the name as given when there is none.
std::filesystem::path dos_file(const ScratchFolder& folder, const std::string& name);
std::string read_dos(const ScratchFolder& folder, const std::string& name);

// The PC says this on standard error when a program ended with its timer
// hook still in place.
inline bool left_hook_in_place(const RunResult& run) {
  return run.err.find("still hooked") != std::string::npos;
}

}  // namespace program_tests
