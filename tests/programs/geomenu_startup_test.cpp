// geomenu's start-up, run headless: which kind of run, the ways out and the
// timer hook.
#include <gtest/gtest.h>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

TEST(GeomenuStartup, FirstRunWithoutPicturesNamesTheMissingFile) {
  ScratchFolder folder;
  const RunResult run = run_headless("geomenu", folder);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind("Loading...", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("zun_shp1.cpr"), std::string::npos) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST(GeomenuStartup, SecondTitlePictureMissing) {
  ScratchFolder folder;
  folder.copy_game_data({"zun_shp1.cpr"});
  const RunResult run = run_headless("geomenu", folder);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("zun_shp2.cpr"), std::string::npos) << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST(GeomenuStartup, AnyArgumentCountButOneIsAReturnRun) {
  // A return run never loads the title pictures: with none present it must
  // not complain about them.
  for (const auto& args : std::vector<std::vector<std::string>>{{"x"}, {""}, {"a", "b"}}) {
    ScratchFolder folder;
    const RunResult run = run_headless("geomenu", folder, args);
    EXPECT_EQ(run.out.rfind("Loading...", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("zun_shp1.cpr"), std::string::npos) << run.out;
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(left_hook_in_place(run)) << run.err;
  }
}

TEST(GeomenuStartup, FirstRunShowsTheTitleInTheGraphicsMode) {
  ScratchFolder folder;
  folder.copy_game_data();
  // The first look at the keyboard comes after the title, in the name entry.
  const RunResult run = run_headless("geomenu", folder, {}, "{dump screen}{esc}");
  // The name entry goes on waiting for a name after the script.
  EXPECT_EQ(run.exit_code, 124) << run.err;
  EXPECT_EQ(run.out.rfind("Loading...", 0), 0u) << run.out;
  ASSERT_TRUE(folder.exists("screen")) << run.err;
  const std::string dump = folder.read("screen");
  ASSERT_EQ(dump.size(), 16391u);
  EXPECT_NE(dump.substr(7).find_first_not_of('\0'), std::string::npos) << "nothing drawn";
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

TEST(GeomenuStartup, DamagedPictureIsReportedAndTheRunGoesOn) {
  ScratchFolder folder;
  folder.copy_game_data();
  folder.write("zun_shp2.cpr", std::string("\x20", 1));
  const RunResult run = run_headless("geomenu", folder, {}, "{esc}");
  EXPECT_EQ(run.exit_code, 124) << run.err;
  EXPECT_NE(run.out.find("UNCOMPRESS: Illegal data format count = 0"), std::string::npos)
      << run.out;
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

}  // namespace
}  // namespace program_tests
