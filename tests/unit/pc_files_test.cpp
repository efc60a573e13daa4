// Host files with DOS names, the printer destination, and the screen as
// pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/backend.h"
#include "platform/pc.h"
#include "tests/unit/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder of its own as the current directory.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::reset(); }
  void TearDown() override {
    ::unsetenv("ZUN_PRINTER");
    pc::testing::reset();
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  static bool print(const std::string& bytes) {
    return pc::printer_write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  static std::vector<fs::path> printouts() {
    std::vector<fs::path> files;
    if (fs::exists("printouts")) {
      for (const auto& entry : fs::directory_iterator("printouts")) files.push_back(entry.path());
    }
    return files;
  }

  test_support::ScratchFolder folder_{"files-test", test_support::ScratchFolder::Current::enter};
};

TEST_F(FilesTest, NamesIgnoreCase) {
  write("OUT.DAT", "Ann\r\n");
  fs::create_directory("Pics");
  const struct {
    const char* dos_name;
    const char* host;
  } cases[] = {
      {"out.dat", "OUT.DAT"},
      {"Out.Dat", "OUT.DAT"},
      {"OUT.DAT", "OUT.DAT"},
      {"in.dat", "in.dat"},
      {"pics", "Pics"},
      {"pics/x.cpr", "pics/x.cpr"},
      {"PICS\\none", "PICS\\none"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::host_path(c.dos_name), c.host) << c.dos_name;

  pc::DosFile file = pc::dos_open("out.dat", "rb");
  ASSERT_TRUE(file);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file.get()), 5u);
  file.close();
  EXPECT_TRUE(pc::dos_delete("Out.dat"));
  EXPECT_FALSE(fs::exists("OUT.DAT"));
  EXPECT_FALSE(pc::dos_delete("out.dat"));
  EXPECT_FALSE(pc::dos_open("missing.dat", "rb"));
}

TEST_F(FilesTest, WritingANewNameCreatesItAsGivenAndFindsItLater) {
  pc::DosFile file = pc::dos_open("in.dat", "w");
  ASSERT_TRUE(file);
  std::fputs(" 7 \n", file.get());
  EXPECT_TRUE(file.close());
  file = pc::dos_open("IN.DAT", "w");  // the same file, not a second one
  ASSERT_TRUE(file);
  std::fputs(" 8 \n", file.get());
  EXPECT_TRUE(file.close());
  EXPECT_EQ(read("in.dat"), " 8 \n");
  EXPECT_FALSE(fs::exists("IN.DAT"));
}

TEST_F(FilesTest, ExeNamesTheHostProgramWithoutTheSuffix) {
  write("zunstate", "program");
  fs::create_directory("landmark");  // a folder is no program
  write("MyBio.exe", "program");
  EXPECT_EQ(pc::host_path("zunstate.exe"), "zunstate");
  EXPECT_EQ(pc::host_path("ZUNSTATE.EXE"), "zunstate");
  EXPECT_EQ(pc::host_path("landmark.exe"), "landmark.exe");
  EXPECT_EQ(pc::host_path("mybio.exe"), "MyBio.exe");
  EXPECT_EQ(pc::host_path("lexor.exe"), "lexor.exe");
  pc::DosFile file = pc::dos_open("zunstate.exe", "rb");
  EXPECT_TRUE(file);
}

// The play folder takes the place of the current folder for every DOS name
// and every relative path of the PC's; an unset one is the current folder.
TEST_F(FilesTest, NamesResolveInThePlayFolderNotTheCurrentOne) {
  fs::create_directory("play");
  write("play/OUT.DAT", "play's");
  write("play/zunstate", "program");
  write("OUT.DAT", "current's");
  write("gone.dat", "current's");
  ::setenv("ZUN_PRINTER", "printer.prn", 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  const std::string play = (folder_.path() / "play").string();
  pc::set_play_folder(play);

  const struct {
    const char* dos_name;
    std::string read, written;
  } cases[] = {
      {"out.dat", play + "/OUT.DAT", play + "/OUT.DAT"},
      {"ZUNSTATE.EXE", play + "/zunstate", play + "/zunstate"},
      {"new.dat", play + "/new.dat", play + "/new.dat"},
      {"gone.dat", play + "/gone.dat", play + "/gone.dat"},
      {"/abs/x.dat", "/abs/x.dat", "/abs/x.dat"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::host_path(c.dos_name), c.read) << c.dos_name;
    EXPECT_EQ(pc::written_path(c.dos_name), c.written) << c.dos_name;
  }
  EXPECT_EQ(pc::in_play_folder("shots"), play + "/shots");
  EXPECT_EQ(pc::in_play_folder("/tmp"), "/tmp");

  pc::DosFile file = pc::dos_open("Out.Dat", "rb");
  ASSERT_TRUE(file);
  char text[16] = {};
  std::fread(text, 1, sizeof text - 1, file.get());
  file.close();
  EXPECT_EQ(std::string(text), "play's");
  EXPECT_FALSE(pc::dos_open("gone.dat", "rb"));
  file = pc::dos_open("in.dat", "wb");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.close());
  EXPECT_TRUE(fs::exists("play/in.dat"));
  EXPECT_FALSE(fs::exists("in.dat"));
  EXPECT_TRUE(pc::dos_delete("out.dat"));
  EXPECT_FALSE(fs::exists("play/OUT.DAT"));
  EXPECT_FALSE(pc::dos_delete("gone.dat"));
  EXPECT_EQ(read("OUT.DAT"), "current's");

  // The printer's own destination, given relative, and its printouts.
  EXPECT_TRUE(print("x"));
  EXPECT_EQ(read("play/printer.prn"), "x");
  EXPECT_FALSE(fs::exists("printer.prn"));
  ::unsetenv("ZUN_PRINTER");
  pc::testing::reset();
  pc::set_play_folder(play);
  EXPECT_EQ(pc::run_program(0, nullptr, [](int, char**) { return print("y\x0C") ? 0 : 1; }), 0);
  EXPECT_EQ(pc::printouts_made().size(), 1u);
  EXPECT_TRUE(fs::exists("play/printouts"));
  EXPECT_FALSE(fs::exists("printouts"));

  pc::set_play_folder("");
  EXPECT_EQ(pc::host_path("out.dat"), "OUT.DAT");
  EXPECT_EQ(pc::written_path("new.dat"), "new.dat");
  EXPECT_EQ(pc::in_play_folder("shots"), "shots");
}

TEST_F(FilesTest, PrinterAppendsToZunPrinterExactly) {
  write("printer.prn", "before|");
  ::setenv("ZUN_PRINTER", (folder_.path() / "printer.prn").c_str(), 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  EXPECT_TRUE(print(std::string("\x1B\x33\x18\x00\x0D\x0A", 6)));
  EXPECT_TRUE(pc::printer_write(nullptr, 0));
  EXPECT_TRUE(print("\x1B@"));
  EXPECT_EQ(read("printer.prn"), std::string("before|\x1B\x33\x18\x00\x0D\x0A\x1B@", 15));
  EXPECT_TRUE(printouts().empty());
}

TEST_F(FilesTest, PrinterWithoutDestinationWritesOneFileForEachRun) {
  auto print_twice = [](int, char**) { return print("ab") && print("cd") ? 0 : 1; };
  EXPECT_TRUE(print(""));  // nothing sent, nothing made
  EXPECT_FALSE(fs::exists("printouts"));
  EXPECT_EQ(pc::run_program(0, nullptr, print_twice), 0);
  EXPECT_EQ(pc::run_program(0, nullptr, print_twice), 0);
  std::vector<fs::path> files;
  for (const fs::path& file : printouts())
    if (file.extension() == ".prn") files.push_back(file);
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    EXPECT_EQ(read(file), "abcd");
    // The virtual printer puts each run's stream on paper beside it.
    EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".pdf"))) << file;
    EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".png"))) << file;
  }
  // YYYY-MM-DD_HH-MM-SS
  const std::string stem = files[0].stem().string();
  ASSERT_GE(stem.size(), 19u);
  EXPECT_EQ(stem[4], '-');
  EXPECT_EQ(stem[10], '_');
  EXPECT_EQ(stem[16], '-');
}

TEST_F(FilesTest, PrinterThatCannotBeWrittenSaysSo) {
  fs::create_directory("a-folder");
  ::setenv("ZUN_PRINTER", (folder_.path() / "a-folder").c_str(), 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(print("x"));
  EXPECT_FALSE(print("y"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("a-folder"), std::string::npos);
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // said once
}

// The game's data in a folder of its own, beside a play folder that holds the
// player's files: reading falls back to it, writing and deleting never reach it.
TEST_F(FilesTest, DataFolderServesReadsOnly) {
  fs::create_directory("game");
  write("game/ZUN_SHP1.CPR", "picture");
  write("game/shared.dat", "game's");
  write("game/zunstate", "program");
  write("game/keep.dat", "kept");
  write("shared.dat", "player's");
  pc::set_data_folder((folder_.path() / "game").string());

  const struct {
    const char* dos_name;
    const char* mode;
    const char* read_back;  // nullptr: the open fails
  } reads[] = {
      {"zun_shp1.cpr", "rb", "picture"},  // case ignored in the data folder too
      {"ZUN_SHP1.CPR", "r", "picture"},
      {"shared.dat", "rb", "player's"},  // the current folder comes first
      {"zunstate.exe", "rb", "program"},
      {"missing.dat", "rb", nullptr},
      {"keep.dat", "r+b", nullptr},  // reading and writing is writing
  };
  for (const auto& c : reads) {
    pc::DosFile file = pc::dos_open(c.dos_name, c.mode);
    if (c.read_back == nullptr) {
      EXPECT_FALSE(file) << c.dos_name;
      continue;
    }
    ASSERT_TRUE(file) << c.dos_name;
    char text[16] = {};
    std::fread(text, 1, sizeof text - 1, file.get());
    file.close();
    EXPECT_EQ(std::string(text), c.read_back) << c.dos_name;
  }
  EXPECT_EQ(fs::path(pc::host_path("Zunstate.exe")), folder_.path() / "game" / "zunstate");

  // Writing, appending and deleting use the current folder only.
  for (const char* mode : {"wb", "a"}) {
    pc::DosFile file = pc::dos_open("keep.dat", mode);
    ASSERT_TRUE(file) << mode;
    std::fputs("new", file.get());
    EXPECT_TRUE(file.close()) << mode;
  }
  EXPECT_EQ(read("keep.dat"), "newnew");
  EXPECT_EQ(read("game/keep.dat"), "kept");
  EXPECT_TRUE(pc::dos_delete("keep.dat"));
  EXPECT_FALSE(pc::dos_delete("keep.dat"));
  EXPECT_FALSE(pc::dos_delete("zun_shp1.cpr"));
  EXPECT_EQ(read("game/keep.dat"), "kept");
  EXPECT_TRUE(fs::exists("game/ZUN_SHP1.CPR"));

  pc::set_data_folder("");
  EXPECT_FALSE(pc::dos_open("zun_shp1.cpr", "rb"));
  EXPECT_EQ(pc::host_path("zunstate.exe"), "zunstate.exe");
}

// A printout is put on paper as soon as it is complete, so a driver that runs
// several programs in one process can say where it went at once.
TEST_F(FilesTest, PrintoutIsMadeWhenItEnds) {
  static std::vector<std::string> made_inside;
  made_inside.clear();
  std::vector<std::string> watched;
  pc::watch_printouts([&](const std::string& page) {
    watched.push_back(page);
    EXPECT_EQ(pc::printouts_made().back(), page);
  });
  auto print_two = [](int, char**) {
    // Bit-image columns that look like a form feed and a reset are image.
    print(std::string("\x1B\x33\x18\x1B\x4B\x03\x00\x0C\x1B\x40\x0D\x0A", 12));
    made_inside.push_back(std::to_string(pc::printouts_made().size()));
    print("\x1B@");
    made_inside.push_back(std::to_string(pc::printouts_made().size()));
    print("\x1B@");  // a reset alone is no printout
    print(std::string("\x1B\x4B\x01\x00\xFF\x0C", 6));
    made_inside.push_back(std::to_string(pc::printouts_made().size()));
    return 0;
  };
  EXPECT_EQ(pc::run_program(0, nullptr, print_two), 0);
  EXPECT_EQ(made_inside, (std::vector<std::string>{"0", "1", "2"}));

  auto print_unfinished = [](int, char**) { return print("ab") ? 0 : 1; };
  EXPECT_EQ(pc::run_program(0, nullptr, print_unfinished), 0);  // made when the program ends

  const std::vector<std::string> made = pc::printouts_made();
  pc::watch_printouts(nullptr);
  EXPECT_EQ(watched, made);
  ASSERT_EQ(made.size(), 3u);
  for (const std::string& pdf : made) {
    EXPECT_TRUE(fs::path(pdf).is_absolute()) << pdf;
    EXPECT_EQ(fs::path(pdf).extension(), ".pdf");
    EXPECT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_TRUE(fs::exists(fs::path(pdf).replace_extension(".png"))) << pdf;
  }
  EXPECT_NE(made[0], made[1]);
  // The raw bytes of each run stay whole in one file, whatever was cut from them.
  std::vector<std::string> raw;
  for (const fs::path& file : printouts())
    if (file.extension() == ".prn") raw.push_back(read(file));
  std::sort(raw.begin(), raw.end());
  EXPECT_EQ(raw, (std::vector<std::string>{
                     std::string("\x1B\x33\x18\x1B\x4B\x03\x00\x0C\x1B\x40\x0D\x0A\x1B@\x1B@"
                                 "\x1B\x4B\x01\x00\xFF\x0C",
                                 22),
                     "ab"}));
}

// A two-page printout's second page is NAME-2.png; a printout that follows
// within the same second must not take that name.
TEST_F(FilesTest, PrintoutsNeverWriteOverEachOthersPages) {
  auto print_two_pages = [](int, char**) {
    std::string stream;
    for (int line = 0; line < 70; ++line) stream += std::string("\x1B\x4B\x01\x00\x80\n", 6);
    return print(stream + "\x1B@") ? 0 : 1;
  };
  auto print_one_page = [](int, char**) { return print("x\x0C") ? 0 : 1; };
  EXPECT_EQ(pc::run_program(0, nullptr, print_two_pages), 0);
  EXPECT_EQ(pc::run_program(0, nullptr, print_one_page), 0);
  EXPECT_EQ(pc::run_program(0, nullptr, print_one_page), 0);
  int pages = 0;
  for (const fs::path& file : printouts()) pages += file.extension() == ".png";
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(pc::printouts_made().size(), 3u);
}

TEST_F(FilesTest, NoPrintoutsWithAPrinterDestination) {
  ::setenv("ZUN_PRINTER", (folder_.path() / "printer.prn").c_str(), 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  auto print_one = [](int, char**) { return print("x\x0C\x1B@") ? 0 : 1; };
  EXPECT_EQ(pc::run_program(0, nullptr, print_one), 0);
  EXPECT_TRUE(pc::printouts_made().empty());
  EXPECT_EQ(read("printer.prn"), "x\x0C\x1B@");
}

TEST(RenderTest, GraphicsPixelsGoThroughPaletteAndBackground) {
  pc::Adapter adapter;
  adapter.mode = 4;
  adapter.graphics[0] = 0x1B;     // row 0: pixels 0, 1, 2, 3
  adapter.graphics[8192] = 0xC0;  // row 1: pixel 3 at x 0
  const struct {
    int palette, background;
    uint32_t colours[4];
  } cases[] = {
      {0, 0, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
      {1, 0, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
      {0, 9, {0x5555FF, 0x00AA00, 0xAA0000, 0xAA5500}},
  };
  for (const auto& c : cases) {
    adapter.palette = c.palette;
    adapter.background = c.background;
    const pc::Frame frame = pc::render_frame(adapter);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixels[x], c.colours[x]) << c.palette << x;
    EXPECT_EQ(frame.pixels[320], c.colours[3]);
    EXPECT_EQ(frame.pixels[321], c.colours[0]);
  }
}

TEST(RenderTest, TextCellsUseTheirAttributeColours) {
  pc::Adapter adapter;
  for (auto& row : adapter.text) {
    for (uint16_t& cell : row) cell = 0x0720;
  }
  adapter.text[1][2] = 0x1E00 | 0xDB;  // yellow on blue
  const pc::Frame frame = pc::render_frame(adapter);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 200);
  const uint8_t* glyph = pc::character_glyph(0xDB);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t expected = (glyph[y] & (0x80 >> x)) ? 0xFFFF55 : 0x0000AA;
      EXPECT_EQ(frame.pixels[(8 + y) * 640 + 16 + x], expected) << x << "," << y;
    }
  }
  EXPECT_EQ(frame.pixels[0], 0x000000u);  // blank cells are black
}

namespace shared_folder {

// The hidden files that an unfinished write leaves in folder.
std::vector<std::string> unfinished_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

}  // namespace shared_folder

// A file written takes its old one's place only when it is closed, whole; a
// write that is dropped, or cut off by the program's end, leaves the old one.
TEST_F(FilesTest, AWrittenFileTakesItsPlaceWholeWhenClosed) {
  write("in.dat", "old");
  pc::DosFile file = pc::dos_open("IN.DAT", "wb");
  ASSERT_TRUE(file);
  std::fputs("new", file.get());
  std::fflush(file.get());
  EXPECT_EQ(read("in.dat"), "old");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(read("in.dat"), "new");

  file = pc::dos_open("in.dat", "wb");
  std::fputs("dropped", file.get());
  file.discard();
  EXPECT_EQ(read("in.dat"), "new");

  static pc::DosFile left_open;
  auto write_and_end = [](int, char**) -> int {
    left_open = pc::dos_open("in.dat", "wb");
    std::fputs("cut off", left_open.get());
    pc::exit_program(0);
  };
  EXPECT_EQ(pc::run_program(0, nullptr, write_and_end), 0);
  EXPECT_FALSE(left_open.close());  // too late: nothing may pass as written
  EXPECT_EQ(read("in.dat"), "new");
  EXPECT_TRUE(shared_folder::unfinished_in(folder_.path()).empty());
}

// Whoever else can write a shared folder must not be able to make a game
// write elsewhere or hang: a link is replaced, never written through, and a
// pipe or a device is refused at once.
TEST_F(FilesTest, LinksPipesAndDevicesInThePlayFolder) {
  write("elsewhere.txt", "theirs");
  fs::create_symlink(folder_.path() / "elsewhere.txt", "in.dat");
  pc::DosFile file = pc::dos_open("IN.DAT", "wb");
  ASSERT_TRUE(file);
  std::fputs(" 7 \r\n", file.get());
  EXPECT_TRUE(file.close());
  EXPECT_EQ(read("elsewhere.txt"), "theirs");
  EXPECT_FALSE(fs::is_symlink("in.dat"));
  EXPECT_EQ(read("in.dat"), " 7 \r\n");

  // Appending keeps the file itself, so a link there is refused.
  fs::create_symlink(folder_.path() / "elsewhere.txt", "log.dat");
  EXPECT_FALSE(pc::dos_open("log.dat", "ab"));
  EXPECT_EQ(read("elsewhere.txt"), "theirs");

  ASSERT_EQ(::mkfifo("out.dat", 0666), 0);
  for (const char* mode : {"rb", "wb", "ab"}) {
    EXPECT_FALSE(pc::dos_open("out.dat", mode)) << mode;
    EXPECT_TRUE(fs::is_fifo("out.dat")) << mode;
  }
  std::string bytes, error;
  EXPECT_FALSE(pc::read_host_file("out.dat", 100, bytes, error));
  EXPECT_EQ(error, "it is not a regular file");
  EXPECT_TRUE(shared_folder::unfinished_in(folder_.path()).empty());
}

// An unfinished file of a game cut off is swept; one that a running game
// is still writing is left alone.
TEST_F(FilesTest, SweepRemovesOnlyWhatNoGameIsWriting) {
  pc::WholeFile running;
  ASSERT_TRUE(pc::begin_whole_file("page.pdf", running));
  write(".out.dat.999-1.part", "cut off");
  write("mine.part", "a player's own");
  pc::sweep_unfinished_files(".");
  EXPECT_EQ(shared_folder::unfinished_in(folder_.path()),
            std::vector<std::string>{fs::path(running.temporary).filename().string()});
  EXPECT_TRUE(fs::exists("mine.part"));
  ASSERT_TRUE(pc::write_whole_file(running, "%PDF", 4));
  EXPECT_TRUE(pc::finish_whole_file(running));
  EXPECT_EQ(read("page.pdf"), "%PDF");
  EXPECT_TRUE(shared_folder::unfinished_in(folder_.path()).empty());
}

// A printouts folder that is a link would send a player's pages wherever
// it points: the printer is not ready instead.
TEST_F(FilesTest, PrintoutsFolderThatIsALinkIsRefused) {
  fs::create_directory("elsewhere");
  fs::create_symlink(folder_.path() / "elsewhere", "printouts");
  auto print_one = [](int, char**) { return print("x\x0C") ? 0 : 1; };
  EXPECT_EQ(pc::run_program(0, nullptr, print_one), 1);
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_TRUE(pc::printouts_made().empty());
}

}  // namespace
