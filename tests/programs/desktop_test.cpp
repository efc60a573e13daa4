// The game as a desktop user gets it: what a clean clone's ./play installs,
// and the Debian package.
#include <gtest/gtest.h>
#include <unistd.h>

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

// The program of that name on PATH; empty when there is none.
fs::path on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The Debian package made from this build tree as `cpack -G DEB` makes it and
// unpacked into a scratch root with dpkg -x: it declares the libraries the
// programs link, its desktop entry, metainfo and manual page pass their
// checkers, and the game plays a cycle from there.
TEST(DebianPackage, UnpackedIntoAScratchRootPlaysACycle) {
  for (const char* tool :
       {"dpkg", "dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli"})
    if (on_path(tool).empty())
      GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh test installs it)";
  ScratchFolder work;
  const RunResult pack = run_program(
      ZUN_CPACK_COMMAND, work.path(),
      {"-G", "DEB", "--config", ZUN_BUILD_DIR "/CPackConfig.cmake", "-B", work.path().string()});
  ASSERT_EQ(pack.exit_code, 0) << pack.out << pack.err;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(work.path()))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << pack.out;

  const RunResult depends =
      run_program(on_path("dpkg-deb"), work.path(), {"-f", deb.string(), "Depends"});
  EXPECT_EQ(depends.exit_code, 0) << depends.err;
  for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16", "libcairo2"})
    EXPECT_TRUE(contains(depends.out, library)) << library << " in " << depends.out;

  ScratchFolder root;
  const RunResult unpack =
      run_program(on_path("dpkg"), work.path(), {"-x", deb.string(), root.path().string()});
  ASSERT_EQ(unpack.exit_code, 0) << unpack.err;
  const fs::path usr = root / "usr";
  for (const char* file :
       {"bin/zungeo", "lib/zun-geography/geomenu", "lib/zun-geography/chrset.cpr",
        "share/man/man6/zungeo.6.gz", "share/applications/zungeo.desktop",
        "share/metainfo/org.zungeography.zungeo.metainfo.xml",
        "share/icons/hicolor/64x64/apps/zungeo.png", "share/doc/zun-geography/copyright"})
    EXPECT_TRUE(fs::is_regular_file(usr / file)) << file;

  // desktop-file-validate says nothing of an entry without faults or hints.
  const RunResult desktop = run_program(on_path("desktop-file-validate"), work.path(),
                                        {(usr / "share/applications/zungeo.desktop").string()});
  EXPECT_EQ(desktop.exit_code, 0) << desktop.out << desktop.err;
  EXPECT_EQ(desktop.out + desktop.err, "");
  const RunResult metainfo =
      run_program(on_path("appstreamcli"), work.path(),
                  {"validate", "--no-net",
                   (usr / "share/metainfo/org.zungeography.zungeo.metainfo.xml").string()});
  EXPECT_EQ(metainfo.exit_code, 0) << metainfo.out << metainfo.err;

  // The manual page names every option the usage does, in its sections.
  const RunResult manual = run_program(on_path("gzip"), work.path(),
                                       {"-dc", (usr / "share/man/man6/zungeo.6.gz").string()});
  ASSERT_EQ(manual.exit_code, 0) << manual.err;
  for (const char* section :
       {".TH ZUNGEO 6", ".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SH FILES", ".SH EXIT STATUS"})
    EXPECT_TRUE(contains(manual.out, section)) << section;
  const RunResult help = run_program(usr / "bin/zungeo", work.path(), {"--help"});
  ASSERT_EQ(help.exit_code, 0) << help.err;
  std::istringstream usage(help.out);
  int options = 0;
  for (std::string word; usage >> word;) {
    if (word.rfind("--", 0) != 0) continue;
    ++options;
    std::string in_roff;
    for (const char c : word) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(contains(manual.out, in_roff)) << word;
  }
  EXPECT_GE(options, 10);

  ScratchFolder play;
  work.write("keys.txt", "Ann{enter}Lee{enter}x{down}{enter}{esc}kn{up}{enter}");
  const RunResult run =
      run_program(usr / "bin/zungeo", work.path(),
                  {"--headless", "--keys", "keys.txt", "--dir", play.path().string()});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(read_dos(play, "in.dat"), in_dat_text(0, 0));
  EXPECT_TRUE(contains(play.read("results.csv"), "Ann,Lee")) << play.read("results.csv");
}

// How many files of the folder end in the extension.
int files_ending(const fs::path& folder, const std::string& extension) {
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    count += entry.path().extension() == extension ? 1 : 0;
  return count;
}

// Printouts and screenshots go where a desktop user looks for them when the
// game plays from an installed copy: the pictures folder that user-dirs.dirs
// names (else ~/Pictures), in a folder of the game's own. With --dir, and in a
// build tree, they stay in the play folder as before. A run prints one
// certificate and takes one shot; HOME is a scratch folder.
TEST(DesktopFolders, PrintoutsAndScreenshotsOfAnInstalledCopyGoToThePictures) {
  ScratchFolder prefix;
  const RunResult install =
      run_program(ZUN_CMAKE_COMMAND, prefix.path(),
                  {"--install", ZUN_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  ScratchFolder build_copy;  // a game folder with the driver in it, as build/game is
  for (const auto& entry : fs::directory_iterator(ZUN_GAME_DIR)) {
    const std::string name = lower_case(entry.path().filename().string());
    if (entry.is_regular_file() && name != "out.dat" && name != "in.dat" && name != "results.csv")
      fs::copy_file(entry.path(), build_copy / entry.path().filename().string());
  }
  const std::string kInPictures = "Zun Geography";
  struct Case {
    const char* said;
    bool installed;
    const char* user_dirs;  // ~/.config/user-dirs.dirs; null: none
    bool with_dir;
    std::string pages;  // the printout's and the shot's folder, from HOME or the play folder
    bool file_in_the_way = false;  // a file stands where the pictures' folder would be
  };
  const Case cases[] = {
      {"no user-dirs.dirs", true, nullptr, false, "HOME/Pictures/" + kInPictures},
      {"user-dirs.dirs names one", true,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       false, "HOME/Bilder/" + kInPictures},
      {"user-dirs.dirs sets the home folder itself", true, "XDG_PICTURES_DIR=\"$HOME/\"\n", false,
       "HOME/Pictures/" + kInPictures},
      {"--dir", true, nullptr, true, "PLAY/printouts"},
      {"a build tree", false, nullptr, false, "GAME/printouts"},
      {"a file in the way", true, nullptr, false, "GAME/printouts", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ScratchFolder home;
    ScratchFolder play;
    if (c.user_dirs) {
      fs::create_directories(home / ".config");
      home.write(".config/user-dirs.dirs", c.user_dirs);
    }
    if (c.file_in_the_way) {
      fs::create_directories(home / "Pictures");
      home.write("Pictures/" + kInPictures, "a file");
    }
    home.write("keys.txt", "Ann{enter}Lee{enter}x{down}{enter}{esc}kyYkk{shot menu}{up}{enter}");
    const fs::path driver = c.installed ? prefix / "bin/zungeo" : build_copy / "zungeo";
    std::vector<std::string> args = {"--headless", "--keys", "keys.txt"};
    if (c.with_dir) args.insert(args.end(), {"--dir", play.path().string()});
    const RunResult run = run_program(driver, home.path(), args,
                                      {{"HOME", home.path().string()},
                                       {"XDG_CONFIG_HOME", ""},
                                       {"XDG_DATA_HOME", ""},
                                       {"XDG_PICTURES_DIR", ""}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(
        contains(run.err, "cannot keep pictures in " + (home / "Pictures" / kInPictures).string() +
                              ": it is not a folder; printouts and screenshots go to "),
        c.file_in_the_way)
        << run.err;

    std::string where = c.pages;
    for (const auto& [name, folder] :
         {std::pair<std::string, fs::path>{"HOME", home.path()},
          {"PLAY", play.path()},
          {"GAME", c.installed ? prefix / "lib/zun-geography" : build_copy.path()}})
      if (where.rfind(name, 0) == 0) where = (folder / where.substr(name.size() + 1)).string();
    EXPECT_EQ(files_ending(where, ".pdf"), 1) << where;
    EXPECT_EQ(files_ending(where, ".prn"), 1) << where;
    // The shot lies beside the pages, or in the play folder above printouts/.
    const fs::path shot_folder =
        fs::path(where).filename() == "printouts" ? fs::path(where).parent_path() : fs::path(where);
    EXPECT_TRUE(fs::is_regular_file(shot_folder / "menu.png")) << shot_folder;
    EXPECT_EQ(fs::exists(home / "Pictures"),
              c.pages == "HOME/Pictures/" + kInPictures || c.file_in_the_way);
  }
}

}  // namespace
}  // namespace program_tests
