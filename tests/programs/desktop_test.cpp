// The game as a desktop user gets it: what a clean clone's ./play installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

void write_script(const ScratchFolder& folder, const std::string& name, const std::string& body) {
  folder.write(name, "#!/bin/sh\n" + body);
  fs::permissions(folder / name, fs::perms::owner_all);
}

// On a machine with nothing installed, ./play asks apt-get for what building
// and playing the game needs and for none of the test tools; ./test asks for
// those too. The stand-in apt-get writes down what it is asked to install and
// fails, as a machine without the network would, so nothing is built.
TEST(Prerequisites, PlayAsksForTheGameAloneAndTestForTheTestTools) {
  const std::vector<std::string> game_needs = {"g++", "cmake", "ninja-build", "libsdl2-dev",
                                               "libpng-dev"};
  const std::vector<std::string> test_tools = {"libgtest-dev", "xvfb", "appstream"};
  // The fuzz and web stages of ./test come later and install their own.
  const std::vector<std::string> later_tools = {"clang", "libfuzzer-14-dev", "emscripten"};
  struct Case {
    const char* command;
    bool asks_for_test_tools;
  };
  for (const Case& c : {Case{"play", false}, Case{"test", true}}) {
    SCOPED_TRACE(c.command);
    ScratchFolder bin;
    const fs::path asked = bin / "asked.txt";
    write_script(bin, "dpkg-query", "exit 1\n");  // no package is installed
    write_script(bin, "sudo", "exec \"$@\"\n");
    write_script(
        bin, "apt-get",
        "[ \"$1\" = update ] && exit 0\necho \"$@\" > '" + asked.string() + "'\nexit 100\n");
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    const RunResult run =
        run_program(fs::path(ZUN_SOURCE_DIR) / c.command, bin.path(), {}, {{"PATH", path}});
    EXPECT_EQ(run.exit_code, 100) << run.out << run.err;
    std::vector<std::string> words;
    std::istringstream line(bin.read("asked.txt"));
    for (std::string word; line >> word;) words.push_back(word);
    auto asks_for = [&](const std::string& package) {
      return std::find(words.begin(), words.end(), package) != words.end();
    };
    EXPECT_TRUE(asks_for("install")) << run.out;
    for (const std::string& package : game_needs) EXPECT_TRUE(asks_for(package)) << package;
    for (const std::string& package : test_tools)
      EXPECT_EQ(asks_for(package), c.asks_for_test_tools) << package;
    for (const std::string& package : later_tools) EXPECT_FALSE(asks_for(package)) << package;
  }
}

}  // namespace
}  // namespace program_tests
