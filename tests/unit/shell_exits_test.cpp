// geomenu run in this process, on the built pictures, through its ways out:
// whichever way it ends, in the middle of a scene too, it keeps nothing of
// the run (shapes, shape orders, picture buffers, the timer hook).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pc.h"
#include "shell/shell.h"
#include "tests/unit/scratch_folder.h"

namespace {

using namespace shell;

namespace fs = std::filesystem;

// The timer's vector before the shell hooks it: after `close_at_tick` ticks
// the program is ended the way a closed window ends it.
long ticks_seen = 0;
long close_at_tick = -1;
void closing_tick() {
  if (++ticks_seen == close_at_tick) pc::exit_program(pc::kExitWindowClosed);
}

int geomenu_closed_at_tick(int argc, char** argv) {
  pc::set_interrupt_vector(pc::kUserTimerVector, closing_tick);
  int code = 0;
  try {
    code = run_geomenu(argc, argv);
  } catch (...) {
    pc::set_interrupt_vector(pc::kUserTimerVector, pc::bios_default_handler(0x1C));
    throw;
  }
  pc::set_interrupt_vector(pc::kUserTimerVector, pc::bios_default_handler(0x1C));
  return code;
}

class ShellExitsTest : public ::testing::Test {
 protected:
  // A fresh machine whose pictures and programs come from the game folder.
  static void fresh_machine(const std::string& keys) {
    pc::testing::reset();
    pc::set_data_folder(ZUN_GAME_DIR);
    ASSERT_TRUE(pc::testing::set_key_script(keys));
  }
  static void write(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static void expect_nothing_held() {
    EXPECT_EQ(picture::shape_count(), 0);
    EXPECT_EQ(picture::shape_orders_outstanding(), 0);
    EXPECT_EQ(picture_a, nullptr);
    EXPECT_EQ(picture_b, nullptr);
    EXPECT_EQ(hook_installed, 0);
    EXPECT_EQ(picture::font_shape, -1);
  }

  test_support::ScratchFolder folder_{"shell-exits", test_support::ScratchFolder::Current::enter};
};

TEST_F(ShellExitsTest, EveryWayOutOfARunReleasesWhatItHeld) {
  const struct {
    const char* what;
    bool return_run;
    const char* keys;
    const char* missing_picture;  // removed from the play folder's copy; nullptr: none
    int code;
  } cases[] = {
      {"script used up in the name entry", false, "An", nullptr, pc::kExitScriptUsedUp},
      {"script used up at the last name", false, "Ann{enter}", nullptr, pc::kExitScriptUsedUp},
      {"script used up at the doorbell", false, "Ann{enter}Lee{enter}", nullptr,
       pc::kExitScriptUsedUp},
      {"script used up in the menu", false, "Ann{enter}Lee{enter}x", nullptr,
       pc::kExitScriptUsedUp},
      {"hand-off", false, "Ann{enter}Lee{enter}x{down}{enter}", nullptr, 6},
      {"goodbye", false, "Ann{enter}Lee{enter}x{up}{enter}", nullptr, 8},
      {"door picture missing", false, "Ann{enter}Lee{enter}x", "zun_door.cpr", 0},
      {"certificate waiting", true, "", nullptr, pc::kExitScriptUsedUp},
      {"printout question", true, "k", nullptr, pc::kExitScriptUsedUp},
      {"printer prompt", true, "kyY", nullptr, pc::kExitScriptUsedUp},
      {"printable certificate missing", true, "kyY", "zun_cpt.cpr", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_machine(c.keys);
    write("out.dat", "Ann\r\nLee\r\n1\r\n");
    write("in.dat", " 7 \r\n 10 \r\n");
    write("printer.prn", "");
    if (c.missing_picture != nullptr) {
      // The play folder holds the pictures itself, all but the one.
      for (const auto& entry : fs::directory_iterator(ZUN_GAME_DIR))
        if (entry.path().extension() == ".cpr" && entry.path().filename() != c.missing_picture)
          fs::copy_file(entry.path(), entry.path().filename(),
                        fs::copy_options::overwrite_existing);
      pc::set_data_folder("");
    }
    char name[] = "geomenu";
    char argument[] = "1";
    char* argv[] = {name, argument, nullptr};
    EXPECT_EQ(pc::run_program(c.return_run ? 2 : 1, argv, run_geomenu), c.code);
    expect_nothing_held();
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".cpr") fs::remove(entry.path());
  }
}

// A window can close at any tick, in the middle of a dissolve or a walk:
// the scene's shapes and orders go as the program's end unwinds.
TEST_F(ShellExitsTest, ClosingInTheMiddleOfAScene) {
  for (long tick : {1L, 5L, 40L, 120L, 200L, 300L, 400L}) {
    SCOPED_TRACE("closed at tick " + std::to_string(tick));
    fresh_machine("Ann{enter}Lee{enter}x");
    ticks_seen = 0;
    close_at_tick = tick;
    char name[] = "geomenu";
    char* argv[] = {name, nullptr};
    const int code = pc::run_program(1, argv, geomenu_closed_at_tick);
    EXPECT_TRUE(code == pc::kExitWindowClosed || code == pc::kExitScriptUsedUp) << code;
    expect_nothing_held();
  }
  EXPECT_GT(ticks_seen, 300) << "the run ended before the last tick tried";
}

}  // namespace
