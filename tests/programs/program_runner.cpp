/*
 * Runs a program in a forked child whose working folder, environment and output files are set up
 * first, then waits for it and returns its exit status with the captured text. Both runners send
 * stdout and stderr to dot-files in the working folder, which are read and deleted after the child
 * has ended. For headless runs that folder is a ScratchFolder, which also gives tests a place to
 * put input files and read results.
 */
#include "tests/programs/program_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace program_tests {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // The random number and the process id together keep test processes that run at the same time
  // out of each other's folders.
  path_ = fs::temp_directory_path() /
          ("zun-test-" + std::to_string(random()) + "-" + std::to_string(::getpid()));
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // With an error_code, remove_all reports failure without throwing; an exception leaving a
  // destructor would end the whole test process.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchFolder::copy_game_data(const std::vector<std::string>& names) const {
  const fs::path game = ZUN_GAME_DIR;
  if (names.empty()) {
    // Every data file; the programs are the executable files.
    for (const auto& entry : fs::directory_iterator(game)) {
      if (!entry.is_regular_file()) continue;
      const fs::perms perms = entry.status().permissions();
      // Mode 0755 is skipped and 0644 is copied; only the owner's execute bit counts.
      if ((perms & fs::perms::owner_exec) != fs::perms::none) continue;
      fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
    return;
  }
  // copy_file without options throws if the target exists, so a name may not be listed twice or
  // already be in the folder.
  for (const auto& name : names) fs::copy_file(game / name, path_ / name);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(path_ / name, std::ios::binary);
  file << bytes;
}

std::string ScratchFolder::read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened reads as "", just like an empty one; use exists() to tell them
  // apart.
  bytes << file.rdbuf();
  return bytes.str();
}

bool ScratchFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string lower_case(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Splits at \n only, so a \r stays at the end of its line; "a\nb\n" gives two lines, not three.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string in_dat_text(int right, int asked) {
  // For 7 and 10 this gives " 7 \r\n 10 \r\n".
  return " " + std::to_string(right) + " \r\n " + std::to_string(asked) + " \r\n";
}

fs::path dos_file(const ScratchFolder& folder, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (lower_case(entry.path().filename().string()) == lower_case(name)) return entry.path();
  return folder / name;
}

std::string read_dos(const ScratchFolder& folder, const std::string& name) {
  return folder.read(dos_file(folder, name).filename().string());
}

RunResult run_headless(const std::string& program, const ScratchFolder& folder,
                       const std::vector<std::string>& args, const std::string& keys,
                       const std::map<std::string, std::string>& env, const ChildSetup& setup) {
  const fs::path out_path = folder / ".run.out";
  const fs::path err_path = folder / ".run.err";
  const fs::path keys_path = folder / ".run.keys";
  if (!keys.empty()) folder.write(".run.keys", keys);

  const std::string executable = (fs::path(ZUN_GAME_DIR) / program).string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Each setup step fails with its own status from 250 up, and _exit keeps the child from
    // running the parent's exit handlers or flushing its copied buffers.
    if (::chdir(folder.path().c_str()) != 0) _exit(250);
    ::setenv("ZUN_HEADLESS", "1", 1);
    ::unsetenv("ZUN_KEYS");
    ::unsetenv("ZUN_PRINTER");
    ::unsetenv("ZUN_SOUND_LOG");
    ::unsetenv("ZUN_SHOTS");
    if (!keys.empty()) ::setenv("ZUN_KEYS", keys_path.c_str(), 1);
    // Applied after the defaults, so a test's env can replace any of them, even ZUN_HEADLESS.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (!std::freopen(out_path.c_str(), "w", stdout)) _exit(251);
    if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(252);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Runs last, in the child only, so its limits never touch the test process and what it writes
    // to stderr lands in result.err.
    if (setup && !setup()) _exit(kChildSetupFailed);
    ::execv(executable.c_str(), argv.data());
    _exit(253);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  RunResult result;
  // A program ended by a signal reports 128 plus its number, as shells do: SIGTERM (15) gives 143.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = folder.read(".run.out");
  result.err = folder.read(".run.err");
  fs::remove(out_path);
  fs::remove(err_path);
  if (!keys.empty()) fs::remove(keys_path);
  return result;
}

RunResult run_program(const fs::path& executable, const fs::path& cwd,
                      const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env) {
  const fs::path out_path = cwd / ".program.out";
  const fs::path err_path = cwd / ".program.err";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (::chdir(cwd.c_str()) != 0) _exit(250);
    // The inherited values go first, so only what env sets below reaches the program.
    for (const char* name :
         {"ZUN_HEADLESS", "ZUN_KEYS", "ZUN_PRINTER", "ZUN_SOUND_LOG", "ZUN_SHOTS", "ZUN_CLOCK"})
      ::unsetenv(name);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (!std::freopen(out_path.c_str(), "w", stdout)) _exit(251);
    if (!std::freopen(err_path.c_str(), "w", stderr)) _exit(252);
    std::vector<std::string> all = {executable.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into all, which must not change between here and execv.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    _exit(253);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  RunResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Reads a capture file and deletes it; a missing one gives "" without an exception.
  auto take = [](const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::error_code ignored;
    fs::remove(path, ignored);
    return bytes.str();
  };
  result.out = take(out_path);
  result.err = take(err_path);
  return result;
}

}  // namespace program_tests
