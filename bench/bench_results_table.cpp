// The time and the peak resident memory of `zungeo --results` on a large
// results.csv, its table sent to /dev/null: a file of ordinary lines, and one
// whose single line is the whole file. The peak is the kernel's figure for
// the finished run (ru_maxrss).
//
//   bench_results_table [GAME_DIR [MB]]   (100 MB unless given)
#if defined(__linux__)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/return_run_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr long kDefaultMegabytes = 100;

// Lines as the driver writes them, with a name outside ASCII among them.
bool write_lines(const fs::path& path, long bytes) {
  std::ofstream file(path, std::ios::binary);
  file << "time,first name,last name,activity,right,asked\n";
  const char* const names[] = {"Ann,Lee", "Jos\xC3\xA9,Ruiz", "'=1+2,Bo", "Maximilian,Oconnor"};
  const char* const activities[] = {"\"States, Etc.\"", "Landmarks", "Terms", "Your Life"};
  for (long written = 0, i = 0; written < bytes; ++i) {
    const std::string line = "2024-01-02T03:04:05," + std::string(names[i % 4]) + "," +
                             activities[(i / 4) % 4] + "," + std::to_string(i % 20) + ",20\n";
    file << line;
    written += static_cast<long>(line.size());
  }
  return static_cast<bool>(file.flush());
}

bool write_one_line(const fs::path& path, long bytes) {
  std::ofstream file(path, std::ios::binary);
  file << "time,first name,last name,activity,right,asked\n2024-01-02T03:04:05,Ann,";
  const std::string chunk(1 << 20, 'x');
  for (long written = 0; written < bytes; written += static_cast<long>(chunk.size())) file << chunk;
  file << ",Terms,1,2\n";
  return static_cast<bool>(file.flush());
}

// Runs the driver on the play folder; false when it could not be run.
bool measure(const fs::path& zungeo, const fs::path& play, const char* what) {
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    execl(zungeo.c_str(), "zungeo", "--results", "--dir", play.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return false;
  rusage usage{};
  int wait_status = 0;
  if (wait4(child, &wait_status, 0, &usage) != child) return false;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const int status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  std::printf("zungeo --results, %-14s %6.2f s  peak %7.1f MB (exit %d)\n", what, seconds,
              usage.ru_maxrss / 1024.0, status);
  return status != 127;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = bench_support::game_folder(argc, argv);
  if (!bench_support::game_has(game, "zungeo", "bench_results_table")) return 2;
  const long megabytes = argc > 2 ? std::atol(argv[2]) : kDefaultMegabytes;
  if (megabytes <= 0) {
    std::fprintf(stderr, "bench_results_table: MB must be a whole number above 0\n");
    return 2;
  }
  std::string pattern = "/tmp/bench_results_table.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "bench_results_table: cannot make a folder in /tmp\n");
    return 2;
  }
  const fs::path play = pattern;
  const fs::path results = play / "results.csv";
  const long bytes = megabytes * 1024 * 1024;
  const std::string size = std::to_string(megabytes) + " MB";
  int status = 0;
  if (!write_lines(results, bytes) || !write_one_line(play / "one-line.csv", bytes)) {
    std::fprintf(stderr, "bench_results_table: cannot write %s files in %s\n", size.c_str(),
                 play.c_str());
    status = 2;
  } else if (!measure(game / "zungeo", play, (size + " lines").c_str())) {
    status = 1;
  } else {
    fs::rename(play / "one-line.csv", results);
    if (!measure(game / "zungeo", play, (size + " line").c_str())) status = 1;
  }
  std::error_code ignored;
  fs::remove_all(play, ignored);
  return status;
}

#else

#include <cstdio>

int main() {
  std::fprintf(stderr, "bench_results_table: needs Linux\n");
  return 2;
}

#endif
