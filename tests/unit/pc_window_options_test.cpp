// The machine options a driver gives before the first program, the window's
// colour sets, where the picture goes in a window and the notices over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "platform/host/backend.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder for key scripts and screenshots, and puts the machine's options
// back afterwards. The options outlive the test that sets them, so without the reset in TearDown
// one test's scale or script would reach the next. The process id in the folder's name keeps test
// processes that run side by side out of each other's files.
class MachineOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zun-options-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    pc::set_machine_options(pc::MachineOptions{});
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

using Change = std::function<void(pc::MachineOptions&)>;

// Starts from the defaults and alters only what the change touches, so a refusal can be laid to
// that one value.
pc::MachineOptions options_with(const Change& change) {
  pc::MachineOptions options;
  change(options);
  return options;
}

TEST_F(MachineOptionsTest, BadValuesAreRefusedWithAReason) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anything reads it.
  std::ofstream(folder_ / "bad.txt") << "{nokey}";
  const fs::path missing = folder_ / "none.txt";
  const fs::path bad = folder_ / "bad.txt";
  struct Case {
    const char* what;
    Change change;
    const char* reason;
  };
  // Where a message names a file in the scratch folder, the reason holds only the fixed part of
  // the text, as the folder differs from run to run. The last case asks for a folder beneath
  // bad.txt, which cannot be made because bad.txt is a regular file.
  const Case cases[] = {
      {"scale too large", [](auto& o) { o.scale = 13; },
       "the window scale must be 0 to 12, not 13"},
      {"scale below 0", [](auto& o) { o.scale = -1; }, "the window scale must be 0 to 12, not -1"},
      {"volume too loud", [](auto& o) { o.volume = 101; }, "the volume must be 0 to 100, not 101"},
      {"unknown colours", [](auto& o) { o.colours = "sepia"; },
       "there is no colour set \"sepia\" (there are cga, contrast)"},
      {"missing key script", [&](auto& o) { o.keys_file = missing.string(); },
       "cannot read the key script "},
      {"bad key script", [&](auto& o) { o.keys_file = bad.string(); },
       ": line 1: unknown directive {nokey}"},
      {"shots where a file is", [&](auto& o) { o.shots_dir = (bad / "shots").string(); },
       "cannot make the screenshot folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(pc::set_machine_options(options_with(c.change), &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(MachineOptionsTest, GoodValuesAreTaken) {
  // These sit on the edges of the ranges: scale 12 passes where 13 is refused, and volume 100
  // where 101 is. A volume of -1 is also taken, though it lies outside the 0 to 100 that the
  // refusal names.
  const Change cases[] = {
      [](auto& o) { o.scale = 12; },
      [](auto& o) { o.colours = "CONTRAST"; },
      [](auto& o) { o.colours = "cga"; },
      [](auto& o) {
        o.mute = true;
        o.volume = 0;
      },
      [](auto& o) { o.volume = 100; },
      [](auto& o) { o.volume = -1; },
  };
  for (const Change& change : cases) {
    std::string error;
    EXPECT_TRUE(pc::set_machine_options(options_with(change), &error)) << error;
  }
}

TEST_F(MachineOptionsTest, GivenOptionsTakeThePlaceOfTheEnvironment) {
  std::ofstream(folder_ / "keys.txt") << "{shot given}";
  // Both variables point at the wrong place on purpose: the script does not exist, so reading it
  // would make the start fail, and the folder would show up on disk if it were used.
  setenv("ZUN_KEYS", (folder_ / "missing.txt").c_str(), 1);
  setenv("ZUN_SHOTS", (folder_ / "elsewhere").c_str(), 1);
  std::string error;
  pc::MachineOptions options;
  options.headless = true;
  options.keys_file = (folder_ / "keys.txt").string();
  options.shots_dir = (folder_ / "shots").string();
  ASSERT_TRUE(pc::set_machine_options(options, &error)) << error;
  const bool started = pc::testing::reset_from_environment();
  // The variables go before the assertion, because a failed ASSERT leaves the test at once and
  // would hand them on to later tests.
  unsetenv("ZUN_KEYS");
  unsetenv("ZUN_SHOTS");
  ASSERT_TRUE(started) << "the environment's missing script was read instead";
  // Asking for a key gives the script its turn, and its one directive must have written given.png
  // by the next line.
  pc::bios_key_waiting();
  EXPECT_TRUE(fs::exists(folder_ / "shots" / "given.png"));
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

TEST_F(MachineOptionsTest, ColourSetNamesAreFoundInAnyCaseDefaultFirst) {
  const std::vector<std::string> names = pc::colour_set_names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "cga");
  // A set's number is its place in this list, so the order of the names matters: "contrast" must
  // stay 1, which a later test uses as a literal.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(pc::find_colour_set(names[i]), int(i));
  EXPECT_EQ(pc::find_colour_set("Contrast"), 1);
  EXPECT_EQ(pc::find_colour_set(""), -1);
  for (int index = 0; index < 16; ++index) {
    EXPECT_EQ(pc::colour_in_set(0, index), pc::cga_colour(index));
  }
}

// How a colour looks to eyes without red or green cones (Machado, Oliveira
// and Fernandes 2009, full severity, on linear RGB), in CIE L*a*b*.
struct Lab {
  double l, a, b;
};
using Matrix = std::array<std::array<double, 3>, 3>;
// Each row gives one output channel from red, green and blue in. A row's weights add up to 1, so
// greys and white pass through unchanged, to rounding.
const Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                             {0.114503, 0.786281, 0.099216},
                             {-0.003882, -0.048116, 1.051998}}};
const Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                               {0.280085, 0.672501, 0.047413},
                               {-0.011820, 0.042940, 0.968881}}};

// Takes a 0xRRGGBB colour through four steps: sRGB bytes to linear light, the eye's matrix, XYZ,
// then L*a*b*. The matrix must come after the first step, since it holds for linear light only.
Lab seen(uint32_t rgb, const Matrix& m) {
  double linear[3];
  for (int i = 0; i < 3; ++i) {
    // The shift is 16, 8 and 0 for red, green and blue. For 0xAA5500 that gives 170, 85 and 0, or
    // 0.667, 0.333 and 0 after the division.
    const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
    linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  double v[3];
  for (int i = 0; i < 3; ++i) {
    // The matrices can leave the range of real colours: full green gives 1.05 in the first row of
    // kProtanopia, and full red a little below 0 in its last. The clamp keeps the later steps
    // within 0 to 1.
    v[i] = std::clamp(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2], 0.0, 1.0);
  }
  // Dividing by the white point's X and Z makes white come out as x = y = z = 1, and so a = b = 0.
  // The weights of y already add up to 1.
  const double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.9505;
  const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
  const double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.089;
  // The straight piece near zero stands in for the cube root, which is too steep there. For black
  // f is 16/116, so 116 * f - 16 gives a lightness of 0.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The smallest difference, in lightness and in all, between two of the
// four colours of a palette, as either kind of eye sees them.
void closest_pair(int set, double& lightness, double& whole) {
  const int palettes[2][4] = {{0, 2, 4, 6}, {0, 3, 5, 7}};
  // Both results are set afresh here, so a caller can pass the same variables again for another
  // set.
  lightness = whole = 1e9;
  for (const Matrix* eye : {&kProtanopia, &kDeuteranopia}) {
    for (const auto& palette : palettes) {
      for (int i = 0; i < 4; ++i) {
        // Starting past i skips a colour against itself and mirrored pairs, which leaves 6 pairs a
        // palette and 24 comparisons over both palettes and both eyes. The two minima are kept
        // apart and may come from different pairs.
        for (int j = i + 1; j < 4; ++j) {
          const Lab p = seen(pc::colour_in_set(set, palette[i]), *eye);
          const Lab q = seen(pc::colour_in_set(set, palette[j]), *eye);
          lightness = std::min(lightness, std::fabs(p.l - q.l));
          // This is the straight-line distance in L*a*b*, so it is at least the difference in
          // lightness alone.
          whole = std::min(whole, std::hypot(p.l - q.l, p.a - q.a, p.b - q.b));
        }
      }
    }
  }
}

TEST(ColourSets, ContrastKeepsEachPalettesColoursApartWithoutRedOrGreen) {
  double lightness = 0, whole = 0;
  closest_pair(pc::find_colour_set("contrast"), lightness, whole);
  EXPECT_GE(lightness, 20.0);
  EXPECT_GE(whole, 40.0);
  // The true colours are what needs it: cyan and white nearly meet.
  closest_pair(0, lightness, whole);
  EXPECT_LT(whole, 10.0);
}

// Every colour of a palette against the black background, as the contrast
// of luminances (L + 0.05) / (l + 0.05), for normal eyes and both kinds
// without red or green cones: the lowest.
double lowest_on_black(int set) {
  // Undoes the lightness formula to get y back: a lightness of 100 gives f = 1 and so a luminance
  // of 1. Dark colours take the straight branch, matching the one in seen().
  auto luminance = [](const Lab& c) {
    const double f = (c.l + 16) / 116;
    return f * f * f > 0.008856 ? f * f * f : (c.l / 903.3);
  };
  // The identity matrix leaves a colour as it is, so normal eyes go through the same code as the
  // other two.
  const Matrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  double lowest = 1e9;
  for (int colour : {2, 4, 6, 3, 5, 7}) {
    for (const Matrix* eye : {&kNormal, &kProtanopia, &kDeuteranopia}) {
      const double y = luminance(seen(pc::colour_in_set(set, colour), *eye));
      // The black background has luminance 0, which leaves 0.05 below the line. White gives 21,
      // and the 3.0 asked for below needs a luminance of at least 0.1.
      lowest = std::min(lowest, (y + 0.05) / 0.05);
    }
  }
  return lowest;
}

TEST(ColourSets, ContrastShowsEveryColourOnBlackToEveryEye) {
  // The capitals' red marks on black were 1.9:1 to eyes without red cones.
  EXPECT_GE(lowest_on_black(pc::find_colour_set("contrast")), 3.0);
  // The adapter's own colours are the game's look: its red is 1.9:1 too.
  EXPECT_LT(lowest_on_black(0), 2.0);
}

TEST(ColourSets, OnlyTheWindowsPictureChangesNeverTheScreenshots) {
  pc::Adapter adapter;
  adapter.mode = 4;
  // Each pixel takes two bits, the leftmost in the highest: 0x1B is 00 01 10 11. The loop below
  // expects these values as colours 0, 2, 4 and 6.
  adapter.graphics[0] = 0x1B;  // pixels 0, 1, 2, 3
  const pc::Frame cga = pc::render_frame(adapter);
  const pc::Frame contrast = pc::render_frame(adapter, pc::find_colour_set("contrast"));
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(cga.pixels[x], pc::cga_colour(x == 0 ? 0 : 2 * x));
    EXPECT_EQ(contrast.pixels[x], pc::colour_in_set(1, x == 0 ? 0 : 2 * x));
  }
  // Shows that the two sets really differ, as the checks in the loop would also pass if they were
  // alike.
  EXPECT_NE(cga.pixels[1], contrast.pixels[1]);
}

TEST(PicturePlace, WholeMultiplesUnlessFillAlwaysFourToThreeCentred) {
  struct Case {
    int width, height;
    bool fill;
    pc::Place place;
  };
  // One unit is 320 by 240. At 1279 by 959 only three fit, and the spare 319 and 239 pixels are
  // halved and rounded down to 159 and 119. With fill the height decides: 959 * 4 / 3 is 1278. A
  // 300 by 300 window takes 300 by 225 with 37 rows above, and a window without width gets an
  // empty place.
  const Case cases[] = {
      {960, 720, false, {0, 0, 960, 720}},
      {1000, 720, false, {20, 0, 960, 720}},
      {1279, 959, false, {159, 119, 960, 720}},  // just short of four units
      {1279, 959, true, {0, 0, 1278, 959}},
      {1920, 1080, false, {320, 60, 1280, 960}},
      {1920, 1080, true, {240, 0, 1440, 1080}},
      {300, 300, false, {0, 37, 300, 225}},  // not one unit: the largest 4:3
      {0, 300, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const pc::Place p = pc::picture_place(c.width, c.height, c.fill);
    EXPECT_EQ(p.x, c.place.x);
    EXPECT_EQ(p.y, c.place.y);
    EXPECT_EQ(p.width, c.place.width);
    EXPECT_EQ(p.height, c.place.height);
  }
}

// The rows and columns (in the narrower screen's pixels) a notice drew on.
struct Drawn {
  // The limits start the wrong way round, so the first pixel found sets all four. A frame nobody
  // drew on keeps bottom at -1, which the empty notice is checked by.
  int top = 1000, bottom = -1, left = 1000, right = -1;
};
Drawn drawn_part(const pc::Frame& frame, uint32_t blank) {
  Drawn d;
  // A 640-pixel frame gives 2 and a 320-pixel frame 1, so dividing x by it puts both on the same
  // columns.
  const int wide = frame.width / pc::kScreenWidth;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.pixels[static_cast<size_t>(y) * frame.width + x] == blank) continue;
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
      d.left = std::min(d.left, x / wide);
      d.right = std::max(d.right, x / wide);
    }
  }
  return d;
}

TEST(Notice, ABoxNearTheBottomWrappedToTheScreenAndTheSameInEitherMode) {
  // This must be a colour the notice itself does not use, since drawn_part takes every pixel of
  // this colour as untouched.
  constexpr uint32_t kBlank = 0x123456;
  auto frame = [&](int width) {
    pc::Frame f;
    f.width = width;
    f.height = pc::kScreenHeight;
    f.pixels.assign(static_cast<size_t>(width) * f.height, kBlank);
    return f;
  };
  const std::string text = "Your certificate is in Pictures/Zun Geography/2026-12-21_07-49-05.pdf";
  pc::Frame graphics = frame(320), words = frame(640);
  pc::draw_notice(graphics, text);
  pc::draw_notice(words, text);
  const Drawn d = drawn_part(graphics, kBlank);
  // Two lines, broken at the slash, inside the screen with room to spare.
  EXPECT_EQ(d.bottom, pc::kScreenHeight - 6);
  // Two lines of 10 rows and 8 rows of border make 28. The bottom check above leaves five rows
  // free beneath the box, and the side checks below leave at least two columns on each side.
  EXPECT_EQ(d.bottom - d.top + 1, 2 * 10 + 8);
  EXPECT_GE(d.left, 2);
  EXPECT_LE(d.right, pc::kScreenWidth - 3);
  // Text mode's half-width pixels come in pairs.
  for (int y = 0; y < pc::kScreenHeight; ++y)
    for (int x = 0; x < pc::kScreenWidth; ++x)
      ASSERT_EQ(words.pixels[static_cast<size_t>(y) * 640 + 2 * x + 1],
                graphics.pixels[static_cast<size_t>(y) * 320 + x]);

  // A character the PC cannot show is one "?", however many bytes it takes.
  pc::Frame accented = frame(320), plain = frame(320);
  // The two escapes are the UTF-8 bytes of one letter. Equal pixels mean the box has the same
  // width too, so the bytes were not counted as two characters.
  pc::draw_notice(accented, "\xC3\x81rea de trabalho");
  pc::draw_notice(plain, "?rea de trabalho");
  EXPECT_EQ(accented.pixels, plain.pixels);
  pc::Frame empty = frame(320);
  pc::draw_notice(empty, "");
  EXPECT_EQ(drawn_part(empty, kBlank).bottom, -1);
}

TEST(Notice, PathsAreNamedFromTheHomeFolderWhenTheyLieThere) {
  const char* home = std::getenv("HOME");
  // The text is copied because setenv may overwrite what getenv points to. The pointer is used
  // afterwards only to tell whether HOME was set at all.
  const std::string saved = home ? home : "";
  setenv("HOME", "/home/ann/", 1);
  // The home folder here ends in a slash, which must not matter. "anne" begins with the same
  // letters as "ann" but is another folder, so a plain comparison of prefixes would go wrong. Dots
  // are resolved first: x/.. disappears, while ann/../bob leads out of the home folder. The home
  // folder itself keeps its full path.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/Pictures/Zun Geography/a.pdf", "Pictures/Zun Geography/a.pdf"},
      {"/home/ann/./x/../b.png", "b.png"},
      {"/home/anne/b.png", "/home/anne/b.png"},
      {"/home/ann/../bob/b.png", "/home/bob/b.png"},
      {"/home/ann", "/home/ann"},
      {"/tmp/b.png", "/tmp/b.png"},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(pc::path_for_player(path), shown) << path;
  // An empty HOME counts as no home folder, so the path stays whole.
  setenv("HOME", "", 1);
  EXPECT_EQ(pc::path_for_player("/home/ann/b.png"), "/home/ann/b.png");
  if (home) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    // A variable that was not set before is removed, since leaving it empty would be a different
    // state for later tests.
    unsetenv("HOME");
  }
}

}  // namespace
