// The key script: its parser, the rules by which keys and directives
// arrive, and the headless contract around a program run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_loop.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh machine driven by a key script, and a folder of its own for the files
// that script directives write. A test sets its script with type, then lets program time pass or
// looks at the keyboard, as both can bring keys and directives in, and last checks the keys or the
// files. The machine is shared by the whole process, so it is reset before and after each test.
class ScriptTest : public ::testing::Test {
 protected:
  // The folder is named in ZUN_SHOTS before the reset, because the reset is what takes the
  // settings from the environment. If it fails, the test body is not run.
  void SetUp() override {
    // Process number and test name keep tests that run at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() /
              ("zun-script-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("ZUN_SHOTS", folder_.c_str(), 1);
    ASSERT_TRUE(pc::testing::reset_from_environment());
  }
  void TearDown() override {
    // All three are cleared, whichever the test set, so that a later test does not start with a
    // foreign script or clock.
    for (const char* name : {"ZUN_SHOTS", "ZUN_KEYS", "ZUN_CLOCK"}) ::unsetenv(name);
    pc::testing::reset();
    fs::remove_all(folder_);
  }
  // A refused script is reported, but the assertion leaves only this helper and the test goes on.
  void type(const std::string& script) { ASSERT_TRUE(pc::testing::set_key_script(script)); }
  bool shot_exists(const std::string& name) const { return fs::exists(folder_ / name); }
  // A file that is not there gives an empty string, so a comparison with its contents fails
  // plainly.
  std::string shot_bytes(const std::string& name) const {
    std::ifstream file(folder_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // How many keys the buffer holds, found by filling it up: the last look of
  // a test.
  static int keys_in_buffer() {
    // Pushing stops at the first key refused. The buffer is full afterwards, so a test that wants
    // to go on must reset the machine.
    int free_places = 0;
    while (pc::push_key(0x3920)) ++free_places;
    return pc::kKeyboardBufferSize - free_places;
  }
  // Time moves in whole timer ticks of about 55 ms, so the wait can end up to a tick late; callers
  // leave more room than that around a moment they check.
  static void wait_until_ms(long ms) {
    while (pc::milliseconds_since_start() < ms) pc::halt();
  }

  fs::path folder_;
};

// Line breaks and tabs type nothing, a doubled opening brace types one, and a lone closing brace
// types itself. The two waits at the end come to 3600 seconds together, just within the limit.
TEST_F(ScriptTest, ParserAcceptsKeysBracesAndNamedKeys) {
  type("a\n\tB{{}{Enter}{space}{wait 0.25}{F10}{wait 3000}{wait 600}");
  const uint16_t expected[] = {0x1E61, 0x3042, 0x1A7B, 0x1B7D, 0x1C0D, 0x3920, 0x4400};
  for (uint16_t key : expected) EXPECT_EQ(pc::bios_read_key(), key);
}

// Waits in a row are added up: 3000 + 601 is refused though each alone would pass.
TEST_F(ScriptTest, ParserRejectsBadScripts) {
  // A wait beyond an hour would keep a headless run halting tick by tick
  // for ever.
  const char* const bad[] = {"{foo}",  "ab{wait}",     "{wait x}",    "{wait -1}",
                             "{shot}", "{enter",       "{enter 2}",   "caf\xC3\xA9",
                             "a\x01",  "{wait 1e30}a", "{wait 3601}", "{wait 3000}{wait 601}a"};
  for (const char* script : bad) {
    std::string error;
    EXPECT_FALSE(pc::testing::set_key_script(script, &error)) << script;
    EXPECT_FALSE(error.empty()) << script;
    // The message must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << script;
  }
}

TEST_F(ScriptTest, LongScriptsNameTheLineOfTheirFault) {
  // 200 000 directives on 20 000 lines: counting the lines again from the
  // top for each directive took minutes.
  std::string many;
  for (int line = 1; line <= 20000; ++line) many += "{up}{down}{left}{right}{enter}ab{esc}cd\n";
  for (const auto& [fault, message] :
       {std::pair{"{bad}", "line 20001: unknown directive {bad}"},
        std::pair{"{up", "line 20001: a directive has no closing brace"},
        std::pair{"\x01", "line 20001: the character code 1 cannot be typed"}}) {
    std::string error;
    EXPECT_FALSE(pc::testing::set_key_script(many + fault, &error));
    EXPECT_EQ(error, message);
  }
}

TEST_F(ScriptTest, PlainKeysArriveOneAtATimeOnALookAtAnEmptyBuffer) {
  type("abcdefghijklmnopqrst");
  for (int i = 0; i < 5; ++i) pc::halt();
  // Counting has filled the buffer, hence the reset before the second half.
  EXPECT_EQ(keys_in_buffer(), 0);  // halting is not looking

  pc::testing::reset();
  type("abcdefghijklmnopqrst");
  EXPECT_TRUE(pc::bios_key_waiting());
  // The second look finds the first key still unread, so no other arrives.
  EXPECT_TRUE(pc::bios_key_waiting());
  EXPECT_EQ(keys_in_buffer(), 1);
}

// The program never looks, yet a comes at 1 s and b at 1.5 s, both within the 3 seconds spent.
TEST_F(ScriptTest, TimedKeysArriveAtTheirTimeWhateverTheProgramDoes) {
  type("{wait 1}a{wait 0.5}b");
  pc::spend_micros(3e6);
  EXPECT_EQ(keys_in_buffer(), 2);
}

// x comes at the first look, at time 0, which puts y at 2 s and z at 3.5 s.
TEST_F(ScriptTest, WaitCountsFromThePreviousArrival) {
  type("x{wait 2}y{wait 1.5}z");
  EXPECT_EQ(pc::bios_read_key() & 0xFF, 'x');
  // This second of work is part of the wait for y and not added to it: y still comes at 2000 ms,
  // not 3000.
  pc::spend_micros(1e6);
  EXPECT_EQ(pc::bios_read_key() & 0xFF, 'y');
  EXPECT_NEAR(pc::milliseconds_since_start(), 2000, 1);
  EXPECT_EQ(pc::bios_read_key() & 0xFF, 'z');
  EXPECT_NEAR(pc::milliseconds_since_start(), 3500, 1);
}

TEST_F(ScriptTest, DirectivesAreCarriedOutWhenAKeyInTheirPlaceWouldArrive) {
  type("{wait 2}{text early}{dump early.pic}a{text late}");
  // Even a tick late this stays short of the 2 seconds at which the first directive is due.
  wait_until_ms(1900);
  EXPECT_FALSE(shot_exists("early"));
  wait_until_ms(2100);
  EXPECT_TRUE(shot_exists("early"));
  EXPECT_TRUE(shot_exists("early.pic"));  // a directive after a directive comes with it
  EXPECT_TRUE(pc::bios_key_waiting());    // 'a' comes on the first look
  EXPECT_FALSE(shot_exists("late"));
  // The look behind this read finds 'a' in the buffer, so what follows it in the script is not
  // reached yet.
  pc::bios_read_key();
  EXPECT_FALSE(shot_exists("late"));
  pc::bios_key_waiting();  // the program waits on an empty buffer
  EXPECT_TRUE(shot_exists("late"));
}

TEST_F(ScriptTest, ScreenFilesHoldTheScreen) {
  pc::console_write("Hello");
  type("{text screen.txt}{shot text}");
  // The directives wait for a look at the empty buffer, so without this one no file would be
  // written.
  pc::bios_key_waiting();
  const std::string text = shot_bytes("screen.txt");
  // All 25 rows are written, each with its line break and without the blanks at its end.
  EXPECT_EQ(text, "Hello\n" + std::string(24, '\n'));

  pc::set_video_mode(4);
  pc::screen_memory()[0] = 0xE4;
  pc::screen_memory()[16383] = 0x1B;
  type("{dump screen.pic}{shot graphics}");
  pc::bios_key_waiting();
  const std::string dump = shot_bytes("screen.pic");
  // 7 bytes of header and the 16384 of the screen memory, so byte 0 of the screen is at 7 and byte
  // 16383 at 16390.
  ASSERT_EQ(dump.size(), 16391u);
  EXPECT_EQ(dump.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  EXPECT_EQ(static_cast<uint8_t>(dump[7]), 0xE4);
  EXPECT_EQ(static_cast<uint8_t>(dump[16390]), 0x1B);

  // PNG width and height stand in the IHDR chunk at bytes 16 to 23.
  auto png_size = [&](const std::string& name) {
    const std::string png = shot_bytes(name);
    // A missing or short file gives a size of 0 by 0, which fails the comparison instead of
    // reading past the end.
    if (png.size() < 24 || png.substr(1, 3) != "PNG") return std::pair<int, int>{0, 0};
    // PNG numbers have their high byte first: 00 00 02 80 is 2 * 256 + 128 = 640.
    auto be32 = [&](int at) {
      return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 |
             int(uint8_t(png[at + 2])) << 8 | int(uint8_t(png[at + 3]));
    };
    return std::pair<int, int>{be32(16), be32(20)};
  };
  EXPECT_EQ(png_size("text.png"), (std::pair<int, int>{640, 200}));
  EXPECT_EQ(png_size("graphics.png"), (std::pair<int, int>{320, 200}));
}

TEST_F(ScriptTest, UsedUpScriptEndsAProgramThatGoesOnLooking) {
  type("q");
  ::testing::internal::CaptureStderr();
  const int code = pc::run_program(0, nullptr, [](int, char**) {
    // The program never returns by itself; run_program gets control back only because the keyboard
    // read ends it.
    for (;;) pc::bios_read_key();
    return 0;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, pc::kExitScriptUsedUp);
  EXPECT_NE(err.find("key script is used up"), std::string::npos);
  // The looks go on for a minute of program time after the last key. The margin is a little over
  // one tick.
  EXPECT_NEAR(pc::milliseconds_since_start(), 60000, 60);
}

// Each program takes one key, and b must wait in the script for the second instead of being lost
// with the first.
TEST_F(ScriptTest, ScriptGoesOnAcrossProgramsOfOneProcess) {
  type("ab");
  auto read_one = [](int, char**) { return int(pc::bios_read_key() & 0xFF); };
  EXPECT_EQ(pc::run_program(0, nullptr, read_one), 'a');
  EXPECT_EQ(pc::run_program(0, nullptr, read_one), 'b');
}

// A headless host that goes on with keys of its own where the script ends,
// as a page's taps do: one piece of script text at each call, then none.
class GoingOnHost : public pc::HostLoop {
 public:
  explicit GoingOnHost(std::vector<std::string> pieces)
      : HostLoop(true), pieces_(std::move(pieces)) {}
  double now_ms() override { return now_; }

 private:
  bool take_events(bool) override { return false; }
  // The clock jumps straight to the end of the wait, so minutes of program time cost no real time,
  // and it never runs backwards.
  bool wait_for(double until) override {
    now_ = std::max(now_, until);
    return false;
  }
  void show(const pc::Adapter&, bool) override {}
  // True means that there is more script to go on with; false, once the pieces run out, leaves the
  // script used up.
  bool continue_script() override {
    if (pieces_.empty()) return false;
    std::string error;
    EXPECT_TRUE(pc::append_script_text(pieces_.front(), error)) << error;
    pieces_.erase(pieces_.begin());
    return true;
  }
  double now_ = 0;
  std::vector<std::string> pieces_;
};

TEST_F(ScriptTest, KeysAHostGoesOnWithArriveAsTheScriptsWould) {
  // Each key and the program time it came at; between keys the program
  // works longer than a used-up script may go on being looked at.
  static std::vector<std::string> arrivals;
  // The program is passed as a plain function, so this lambda can capture nothing and arrivals has
  // to be static.
  auto read_three = [](int, char**) {
    for (int i = 0; i < 3; ++i) {
      const char key = static_cast<char>(pc::bios_read_key() & 0xFF);
      arrivals.push_back(key + std::string(" at ") +
                         std::to_string(pc::milliseconds_since_start()));
      // 70 seconds, against the 60 after which a used-up script ends a program that goes on
      // looking.
      pc::spend_micros(70e6);
    }
    return 0;
  };
  type("ab{shot scripted}c");
  EXPECT_EQ(pc::run_program(0, nullptr, read_three), 0);
  // The list is emptied as it is taken, so the second run starts its own.
  const std::vector<std::string> scripted = std::exchange(arrivals, {});
  ASSERT_EQ(scripted.size(), 3u);

  // Both runs must start from the same program time, or the logged times could not be equal.
  ASSERT_TRUE(pc::testing::reset_from_environment());
  pc::testing::use_headless_backend(
      std::make_unique<GoingOnHost>(std::vector<std::string>{"b", "{shot gone_on}", "c"}));
  type("a");
  EXPECT_EQ(pc::run_program(0, nullptr, read_three), 0);
  // Keys and times must both match, though the middle piece holds a directive and no key.
  EXPECT_EQ(std::exchange(arrivals, {}), scripted);
  EXPECT_TRUE(shot_exists("gone_on.png"));
}

TEST_F(ScriptTest, KeysTypedAheadStayForTheNextProgram) {
  // Keys in the BIOS buffer when a program ends are the next program's.
  pc::push_key(0x1E61);  // a
  auto leave = [](int, char**) {
    pc::push_key(0x1C0D);  // Enter
    return 0;
  };
  EXPECT_EQ(pc::run_program(0, nullptr, leave), 0);
  auto read_two = [](int, char**) {
    const int first = pc::bios_read_key() & 0xFF;
    // The first key is read in a statement of its own, as C++ does not fix which side of a sum is
    // worked out first.
    return first * 256 + (pc::bios_read_key() & 0xFF);
  };
  // 97 * 256 + 13 = 24845: the a pushed before the first program comes first, then the Enter it
  // pushed itself.
  EXPECT_EQ(pc::run_program(0, nullptr, read_two), 'a' * 256 + '\r');
}

TEST_F(ScriptTest, BadScriptFileStopsTheProgramBeforeItStarts) {
  static bool started = false;
  auto entry = [](int, char**) {
    started = true;
    return 0;
  };
  const fs::path script = folder_ / "keys.txt";
  // First a script with an unknown directive, then, for the null pointer, no file at all.
  for (const char* contents :
       {static_cast<const char*>("abc{nokey}"), static_cast<const char*>(nullptr)}) {
    fs::remove(script);
    // The stream is closed at the end of this statement, so the text is in the file before the
    // reset reads it.
    if (contents) std::ofstream(script) << contents;
    ::setenv("ZUN_KEYS", script.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pc::testing::reset_from_environment());
    // The failed reset is remembered: run_program gives 2 without calling the entry.
    EXPECT_EQ(pc::run_program(0, nullptr, entry), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("keys.txt"), std::string::npos) << err;
    // The first line break is also the last character, so reset and run together print a single
    // line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
  }
  EXPECT_FALSE(started);
}

TEST_F(ScriptTest, ClockStartsAtTheGivenTimeOfDay) {
  ::setenv("ZUN_CLOCK", "08:30:05", 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  // 8:30:05 is 30605 seconds after midnight; the 2.5 spent below make it 30607.5, with the
  // fraction kept.
  EXPECT_DOUBLE_EQ(pc::seconds_since_midnight(), 8 * 3600 + 30 * 60 + 5);
  pc::spend_micros(2.5e6);
  EXPECT_DOUBLE_EQ(pc::seconds_since_midnight(), 8 * 3600 + 30 * 60 + 7.5);
  ::setenv("ZUN_CLOCK", "25:00:00", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::testing::reset_from_environment());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("ZUN_CLOCK"), std::string::npos);
}

// Does nothing; only its address matters, as one that differs from the default handler.
void hook() {}

TEST_F(ScriptTest, ProgramEndWarnsOfAHookLeftInPlaceAndRestoresTheVector) {
  ::testing::internal::CaptureStderr();
  // The return type is written out because the body has no return statement to take it from.
  const int code = pc::run_program(0, nullptr, [](int, char**) -> int {
    pc::set_interrupt_vector(0x1C, hook);
    pc::exit_program(5);  // unwinds to run_program
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 5);
  // The whole text is compared, so a second warning would fail too.
  EXPECT_EQ(err, "warning: interrupt 1Ch still hooked at program end\n");
  EXPECT_EQ(pc::get_interrupt_vector(0x1C), pc::bios_default_handler(0x1C));

  ::testing::internal::CaptureStderr();
  // A program that puts the default handler back itself ends without a warning.
  pc::run_program(0, nullptr, [](int, char**) {
    pc::set_interrupt_vector(0x1C, hook);
    pc::set_interrupt_vector(0x1C, pc::bios_default_handler(0x1C));
    return 0;
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
