// Host files with DOS names, the printer destination, and the screen as
// pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder of its own as the current directory.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              ("zun-files-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    pc::testing::reset();
  }
  void TearDown() override {
    ::unsetenv("ZUN_PRINTER");
    pc::testing::reset();
    fs::current_path(previous_);
    fs::remove_all(folder_);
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

  fs::path previous_;
  fs::path folder_;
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

  std::FILE* file = pc::dos_open("out.dat", "rb");
  ASSERT_NE(file, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
  std::fclose(file);
  EXPECT_TRUE(pc::dos_delete("Out.dat"));
  EXPECT_FALSE(fs::exists("OUT.DAT"));
  EXPECT_FALSE(pc::dos_delete("out.dat"));
  EXPECT_EQ(pc::dos_open("missing.dat", "rb"), nullptr);
}

TEST_F(FilesTest, WritingANewNameCreatesItAsGivenAndFindsItLater) {
  std::FILE* file = pc::dos_open("in.dat", "w");
  ASSERT_NE(file, nullptr);
  std::fputs(" 7 \n", file);
  std::fclose(file);
  file = pc::dos_open("IN.DAT", "w");  // the same file, not a second one
  ASSERT_NE(file, nullptr);
  std::fputs(" 8 \n", file);
  std::fclose(file);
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
  std::FILE* file = pc::dos_open("zunstate.exe", "rb");
  EXPECT_NE(file, nullptr);
  if (file) std::fclose(file);
}

TEST_F(FilesTest, PrinterAppendsToZunPrinterExactly) {
  write("printer.prn", "before|");
  ::setenv("ZUN_PRINTER", (folder_ / "printer.prn").c_str(), 1);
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
  ::setenv("ZUN_PRINTER", (folder_ / "a-folder").c_str(), 1);
  ASSERT_TRUE(pc::testing::reset_from_environment());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(print("x"));
  EXPECT_FALSE(print("y"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("a-folder"), std::string::npos);
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // said once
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

}  // namespace
