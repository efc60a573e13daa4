// geomenu in a real window on a virtual display (Xvfb), with its sound
// recorded by SDL's disk driver: what the window's screenshots show and what
// it plays must be what the headless run shows and logs for the same keys,
// and a lost display or a stop signal ends it at once through its normal end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

constexpr double kTimerInputHz = 1193180.0;
constexpr int kDiskAudioRate = 48000;  // what the window asks the sound card for
// Generous bounds on waiting for a real window, never a measure of speed.
constexpr double kGiveUpSeconds = 180.0;

bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

double seconds_since(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A virtual display of its own, gone again at the end of the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "960x720x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    char text[16] = {};
    ssize_t got = 0;
    while (pid_ > 0 && got < static_cast<ssize_t>(sizeof text) - 1) {
      const ssize_t n = read(fds[0], text + got, sizeof text - 1 - got);
      if (n <= 0) break;
      got += n;
      if (std::memchr(text, '\n', got) != nullptr) break;
    }
    close(fds[0]);
    if (got > 0) name_ = ":" + std::string(text, std::strcspn(text, "\n"));
  }
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// geomenu started in the window with keys, its sound going to audio_file
// unless env sets SDL's audio otherwise.
pid_t start_in_window(const ScratchFolder& folder, const std::string& display,
                      const fs::path& audio_file, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
  const fs::path program = fs::path(ZUN_GAME_DIR) / "geomenu";
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(folder.path().c_str()) != 0) _exit(127);
  unsetenv("ZUN_HEADLESS");
  unsetenv("ZUN_SOUND_LOG");
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 1);
  setenv("ZUN_KEYS", (folder / "keys.txt").c_str(), 1);
  setenv("ZUN_SHOTS", (folder / "window").c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::freopen((folder / "window-out.txt").c_str(), "w", stdout);
  std::freopen((folder / "window-err.txt").c_str(), "w", stderr);
  std::vector<char*> argv = {const_cast<char*>("geomenu")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Waits for the file while the child runs; false when it ended first or never came.
bool wait_for_file(pid_t child, const fs::path& file) {
  const auto started = std::chrono::steady_clock::now();
  while (!fs::exists(file)) {
    if (waitpid(child, nullptr, WNOHANG) != 0) return false;
    if (seconds_since(started) > kGiveUpSeconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A shot is whole once the program looks at the keyboard again.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}

// The child's exit status, or -1 when it did not end within a second.
int status_within_a_second(pid_t child) {
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

struct Note {
  double hz;
  double ms;
};

// The notes of a sound log above min_hz, in order.
std::vector<Note> logged_notes(const std::string& log, double min_hz) {
  std::vector<Note> notes;
  std::istringstream in(log);
  double at = 0, started = 0;
  std::string what;
  int divisor = 0;
  while (in >> at >> what) {
    if (divisor > 0 && kTimerInputHz / divisor >= min_hz) {
      notes.push_back({kTimerInputHz / divisor, at - started});
    }
    divisor = what == "off" ? 0 : std::stoi(what);
    started = at;
  }
  return notes;
}

// The tones of a recording (float samples) above min_hz: each stretch of
// sound, its pitch counted by rising zero crossings over its middle.
std::vector<Note> recorded_notes(const std::vector<float>& samples, double min_hz) {
  constexpr float kQuiet = 0.01f;
  constexpr int kGapSamples = kDiskAudioRate / 100;  // 10 ms of silence ends a tone
  std::vector<Note> notes;
  size_t i = 0;
  while (i < samples.size()) {
    while (i < samples.size() && std::fabs(samples[i]) < kQuiet) ++i;
    const size_t begin = i;
    size_t last_loud = i;
    while (i < samples.size() && i - last_loud < kGapSamples) {
      if (std::fabs(samples[i]) >= kQuiet) last_loud = i;
      ++i;
    }
    if (last_loud <= begin) continue;
    // The fades at either end are left out of the count.
    const size_t margin = (last_loud - begin) / 10;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t k = begin + margin + 1; k < last_loud - margin; ++k) {
      if (samples[k - 1] < 0 && samples[k] >= 0) {
        if (crossings == 0) first = k;
        last = k;
        ++crossings;
      }
    }
    if (crossings < 3) continue;
    const double hz = (crossings - 1) * static_cast<double>(kDiskAudioRate) / (last - first);
    if (hz >= min_hz) notes.push_back({hz, (last_loud - begin) * 1000.0 / kDiskAudioRate});
  }
  return notes;
}

std::vector<float> read_samples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
    folder_.copy_game_data();
  }

  ScratchFolder folder_;
  VirtualDisplay display_;
};

TEST_F(WindowRun, ShowsAndPlaysWhatTheHeadlessRunDoesAndEndsOnSigterm) {
  // The title to the name entry, the names, the doorbell and its greeting
  // to the menu: the doorbell's two notes and the garage's one are played.
  const std::string keys = "{shot names}Ann{enter}Lee{enter}{shot door}x{shot menu}";
  const std::vector<std::string> shots = {"names", "door", "menu"};

  const RunResult headless = run_headless("geomenu", folder_, {}, keys,
                                          {{"ZUN_SHOTS", (folder_ / "headless").string()},
                                           {"ZUN_SOUND_LOG", (folder_ / "sound.log").string()}});
  ASSERT_EQ(headless.exit_code, 124) << headless.err;  // it waits in the menu
  const std::vector<Note> expected = logged_notes(folder_.read("sound.log"), 200.0);
  ASSERT_EQ(expected.size(), 3u) << folder_.read("sound.log");

  folder_.write("keys.txt", keys);
  const fs::path audio = folder_ / "sound.raw";
  const pid_t child = start_in_window(folder_, display_.name(), audio, {});
  ASSERT_GT(child, 0);
  const bool reached = wait_for_file(child, folder_ / "window" / "menu.png");
  if (!reached) kill(child, SIGKILL);
  ASSERT_TRUE(reached) << folder_.read("window-err.txt");
  // The garage note is played some way into the menu's blinking; let it play.
  std::this_thread::sleep_for(std::chrono::seconds(1));

  kill(child, SIGTERM);
  EXPECT_EQ(status_within_a_second(child), 128 + SIGTERM) << folder_.read("window-err.txt");
  EXPECT_TRUE(contains(folder_.read("window-err.txt"), "zun: stopped by SIGTERM"))
      << folder_.read("window-err.txt");

  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    const std::string window_png = folder_.read("window/" + shot + ".png");
    EXPECT_FALSE(window_png.empty());
    EXPECT_TRUE(window_png == folder_.read("headless/" + shot + ".png"));
  }

  const std::vector<Note> played = recorded_notes(read_samples(audio), 200.0);
  ASSERT_EQ(played.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_NEAR(played[i].hz, expected[i].hz, expected[i].hz * 0.01);
    // Lengths follow a real clock here, so they are only roughly the log's.
    EXPECT_NEAR(played[i].ms, expected[i].ms, 60.0);
  }
}

TEST_F(WindowRun, LosingTheDisplayEndsTheProgramAtOnceLeavingTheFilesAsTheyWere) {
  const std::string out_dat = "Ann\r\nLee\r\n1\r\n";
  const std::string in_dat = " 7 \r\n 10 \r\n";
  for (const std::string name : {"zunstate", "landmark", "lexor", "chronal", "mybio"}) {
    folder_.write(name, "");
  }
  folder_.write("out.dat", out_dat);
  folder_.write("in.dat", in_dat);
  // The certificate taken, no printout: the menu blinks.
  folder_.write("keys.txt", "kn{shot menu}");
  const pid_t child = start_in_window(folder_, display_.name(), folder_ / "sound.raw", {"1"});
  ASSERT_GT(child, 0);
  const bool reached = wait_for_file(child, folder_ / "window" / "menu.png");
  if (!reached) kill(child, SIGKILL);
  ASSERT_TRUE(reached) << folder_.read("window-err.txt");

  display_.stop();
  EXPECT_EQ(status_within_a_second(child), 129) << folder_.read("window-err.txt");
  const std::vector<std::string> err = lines_of(folder_.read("window-err.txt"));
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), "zun: the display has gone; ending with status 129");
  EXPECT_EQ(folder_.read("out.dat"), out_dat);
  EXPECT_EQ(folder_.read("in.dat"), in_dat);
}

TEST_F(WindowRun, ASoundCardThatCannotBeOpenedIsOneLineOnStandardError) {
  // ALSA asked for a device no machine has: as a machine without a card.
  folder_.write("keys.txt", "");
  const pid_t child = start_in_window(folder_, display_.name(), folder_ / "sound.raw", {},
                                      {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "zun-no-card"}});
  ASSERT_GT(child, 0);
  // The sound is opened with the window, before the program starts.
  const auto started = std::chrono::steady_clock::now();
  while (!contains(folder_.read("window-err.txt"), "zun: no sound") &&
         waitpid(child, nullptr, WNOHANG) == 0 && seconds_since(started) < kGiveUpSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child, SIGTERM);
  EXPECT_EQ(status_within_a_second(child), 128 + SIGTERM);

  const std::string err = folder_.read("window-err.txt");
  const std::vector<std::string> lines = lines_of(err);
  ASSERT_EQ(lines.size(), 2u) << err;
  EXPECT_EQ(lines[0].rfind("zun: no sound (", 0), 0u) << err;
  EXPECT_EQ(lines[1], "zun: stopped by SIGTERM");
}

}  // namespace
}  // namespace program_tests
