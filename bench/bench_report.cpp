// The teacher's report and the answer record: the time and size of
// `zungeo --report` for 30 children of 100 rounds each, and what one answer
// costs the run-time (its hand-off line) and the driver (its record line).
//
//   bench_report [GAME_DIR]     (default: the game folder beside bench/)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/return_run_folder.h"
#include "driver/driver.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each child plays each of the five activities 20 times, so 20 * (10 + 48 + 10 + 10 + 5) = 1660
// answers a child and 49,800 lines in all.
constexpr int kChildren = 30;
constexpr int kRounds = 100;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Rounds of every activity in turn, as many answers as each asks.
std::size_t write_class_record(const fs::path& path) {
  // This array and answers_of run in parallel, indexed by the same kind. The states title holds a
  // comma, so it carries its own CSV quotes.
  const char* const activities[] = {"Terms", "\"States, Etc.\"", "Landmarks", "Timeline",
                                    "Your Life"};
  const int answers_of[] = {10, 48, 10, 10, 5};
  std::ofstream file(path, std::ios::binary);
  file << driver::kAnswersHeader << "\n";
  std::size_t lines = 0;
  for (int child = 0; child < kChildren; ++child) {
    char origin[17];
    // 16 hex digits and the closing NUL fill the 17 bytes; the children share three origins in
    // turn.
    std::snprintf(origin, sizeof origin, "%016x", child % 3);
    for (int round = 0; round < kRounds; ++round) {
      char start[32];
      // 28 days to a month keep every date valid: round 99 gives month 1 + 3 and day 1 + 15, so
      // 2026-04-16. The minute is the child's number, which sets the children's rounds of one day
      // apart.
      std::snprintf(start, sizeof start, "2026-%02d-%02dT09:%02d:00.000", 1 + round / 28,
                    1 + round % 28, child % 60);
      const int kind = round % 5;
      for (int i = 0; i < answers_of[kind]; ++i) {
        const std::string item =
            kind == 1 ? kStateRows[(i + round) % kStateCount].name : "item " + std::to_string(i);
        // The verdict is wrong when the sum divides by 3, about a third of the time: for child 0
        // in round 0, question 0 is wrong and questions 1 and 2 are right.
        file << start << "," << origin << "," << start << ",Child" << child << ",Lee"
             << "," << activities[kind] << ",," << item << ",x,"
             << ((i * 7 + round + child) % 3 ? "right" : "wrong") << "\n";
        ++lines;
      }
    }
  }
  // The stream closes on return, so the size main reads and the file the report opens are
  // complete.
  return lines;
}

// Milliseconds from before the fork until the child is reaped, so process start-up counts too; -1
// when the program could not be started or ended with a status other than 0.
double run_report(const fs::path& zungeo, const fs::path& record, const fs::path& out) {
  // Text still buffered here would be copied into the child and printed a second time when freopen
  // flushes it.
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(zungeo.c_str(), zungeo.c_str(), "--report", record.c_str(), "--out", out.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the exit handlers inherited from
    // the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double ms = ms_since(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = bench_support::game_folder(argc, argv);
  // The process id keeps two benches running at once out of each other's folder.
  const fs::path scratch = fs::temp_directory_path() / ("bench_report." + std::to_string(getpid()));
  fs::create_directories(scratch);

  const std::size_t lines = write_class_record(scratch / "answers.csv");
  std::printf("record: %d children x %d rounds, %zu answers, %.1f MB\n", kChildren, kRounds, lines,
              static_cast<double>(fs::file_size(scratch / "answers.csv")) / 1e6);
  // Above any real time, so the first run replaces it; the fastest of three is the one least
  // disturbed by other load.
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double ms = run_report(game / "zungeo", scratch / "answers.csv", scratch / "out");
    if (ms < 0) {
      std::fprintf(stderr, "bench_report: zungeo --report failed\n");
      fs::remove_all(scratch);
      return 2;
    }
    best = std::min(best, ms);
  }
  std::printf("report: %.0f ms (best of 3), %.2f MB\n", best,
              static_cast<double>(fs::file_size(scratch / "out" / driver::kReportFile)) / 1e6);

  // One answer in the run-time: its line added to the hand-off file.
  pc::testing::reset();
  pc::set_play_folder(scratch.string());
  std::string error;
  constexpr int kAnswers = 20000;
  driver::begin_answers(error);
  Clock::time_point start = Clock::now();
  for (int i = 0; i < kAnswers; ++i)
    quizkit::record_answer("New Hampshire", "concord", true, "capital");
  // Milliseconds times 1000 are microseconds: 200 ms for the 20,000 answers would print 10.0.
  std::printf("run-time: %.1f us an answer\n", ms_since(start) * 1000 / kAnswers);

  // One answer in the driver: a round of 48 taken into the record.
  constexpr int kRoundsFolded = 200;
  constexpr int kRoundAnswers = 48;
  driver::Score names;
  names.first_name = "Ann";
  names.last_name = "Lee";
  start = Clock::now();
  // The clock covers the recording as well as the fold, over 200 * 48 = 9600 answers, so this
  // figure includes the run-time's share measured above.
  for (int round = 0; round < kRoundsFolded; ++round) {
    driver::begin_answers(error);
    for (int i = 0; i < kRoundAnswers; ++i) quizkit::record_answer("Ohio", "ohio", true, "state");
    driver::fold_answers(scratch.string(), "States, Etc.", &names, driver::round_start_now());
  }
  std::printf("run-time and driver, with the record made durable once a round: %.1f us an answer\n",
              ms_since(start) * 1000 / (kRoundsFolded * kRoundAnswers));
  pc::set_play_folder("");
  fs::remove_all(scratch);
  return 0;
}
