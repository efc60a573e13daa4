// mybio run headless: the child's state, its facts and its neighbours on the
// map, and what it leaves in in.dat; and the neighbour table that the asset
// compiler makes from boundaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "statequiz/statequiz.h"
#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

constexpr char kOutDat[] = "Ann\r\nLee\r\n4\r\n";
const std::string kPrompt = "My state: ";

int prompts(const std::string& transcript) {
  int count = 0;
  for (const std::string& line : lines_of(transcript)) count += line.rfind(kPrompt, 0) == 0;
  return count;
}

class Mybio : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.copy_game_data({"outline.PIC"});
    folder_.write("out.dat", kOutDat);
  }
  RunResult run(const std::string& keys) const { return run_headless("mybio", folder_, {}, keys); }
  std::string in_dat_now() const { return read_dos(folder_, "in.dat"); }
  ScratchFolder folder_;
};

TEST_F(Mybio, EscAtOnceWritesNothingAsked) {
  const RunResult result = run("{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
  EXPECT_EQ(prompts(result.out), 1) << result.out;
}

TEST_F(Mybio, MaineFindsNewHampshire) {
  const RunResult result = run("maine{enter}new hampshire{enter}{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(1, 1));
  EXPECT_TRUE(contains(result.out, "Maine (ME), joined 1820")) << result.out;
  EXPECT_TRUE(contains(result.out, "Its capital is Augusta.")) << result.out;
  EXPECT_TRUE(contains(result.out, "them all!")) << result.out;
}

TEST_F(Mybio, EachNameTypedForANeighbourIsJudged) {
  const struct {
    std::string keys;
    int found;
    int asked;
    std::string said;
  } cases[] = {
      // Texas has four: NM, OK, AR, LA.
      {"tx{enter}ok{enter}{enter}{enter}", 1, 4, "3 to go!"},
      {"tx{enter}ok{enter}Oklahoma{enter}{enter}{enter}", 1, 4, "that one!"},
      {"tx{enter}ohio{enter}{enter}{enter}", 0, 4, "OH is not"},
      {"tx{enter}texas{enter}{enter}{enter}", 0, 4, "own state!"},
      {"tx{enter}hawaii{enter}{enter}{enter}", 0, 4, "HI is not"},
      {"tx{enter}narnia{enter}{enter}{enter}", 0, 4, "that state."},
      {"tx{enter}nm{enter}ok{enter}ar{enter}la{enter}{enter}", 4, 4, "them all!"},
      // Esc ends the list as Enter does; the map then waits for Enter or Esc.
      {"tx{enter}ar{enter}{esc}{esc}", 1, 4, "The red ones"},
      {"tx{enter}ar{enter}la{enter}nm{enter}{esc}{enter}", 3, 4, "The red one"},
      // Backspace takes back a letter; blanks around a name are dropped.
      {"tx{enter}okx{bs}{enter}  ar {enter}{enter}{enter}", 2, 4, "2 to go!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult result = run(c.keys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.found, c.asked));
    EXPECT_TRUE(contains(result.out, c.said)) << result.out;
  }
}

TEST_F(Mybio, AStateTypedWrongIsAskedAgain) {
  const RunResult result = run("narnia{enter}Maine{enter}{esc}{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(prompts(result.out), 2) << result.out;
  EXPECT_TRUE(contains(result.out, "I don't know that")) << result.out;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 1));
}

TEST_F(Mybio, AlaskaAndHawaiiGetTheirFactsAndNothingIsAsked) {
  const struct {
    std::string typed;
    std::string capital;
  } cases[] = {{"Alaska", "Capital: Juneau"}, {"hi", "Capital: Honolulu"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // No map is needed for them.
    std::filesystem::remove(dos_file(folder_, "outline.PIC"));
    const RunResult result = run(c.typed + "{enter}{space}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
    EXPECT_TRUE(contains(result.out, c.capital)) << result.out;
    EXPECT_TRUE(contains(result.out, "Joined the Union: 1959")) << result.out;
  }
}

TEST_F(Mybio, AMissingMapIsTheRuntimesReportAndWritesNoInDat) {
  std::filesystem::remove(dos_file(folder_, "outline.PIC"));
  const RunResult result = run("maine{enter}");
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_TRUE(contains(lower_case(result.out), "outline.pic")) << result.out;
  EXPECT_FALSE(std::filesystem::exists(dos_file(folder_, "in.dat")));
}

// Boundaries of a made-up country: the 48 states as unit squares on a grid
// of 8 by 6, so each shares edges with those beside it and only corners with
// those diagonal to it. The first square's right side has an extra vertex,
// so its border with the second is an overlap of edges, not a shared edge.
std::string grid_states() {
  std::ostringstream json;
  json << "{\"states\": {";
  for (int s = 0; s < kStateCount; ++s) {
    const int x = s % 8, y = s / 8;
    json << (s ? "," : "") << "\"" << kStateRows[s].name << "\": [[[" << x << "," << y << "],["
         << x + 1 << "," << y << "],";
    if (s == 0) json << "[1,0.5],";
    json << "[" << x + 1 << "," << y + 1 << "],[" << x << "," << y + 1 << "]]]";
  }
  json << "}}";
  return json.str();
}

TEST(NeighbourCompiler, SharedStretchesCountAndCornersDoNot) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "assets/map");
  folder.write("assets/map/states.json", grid_states());
  const std::string include = (folder / "neighbours.inc").string();
  const std::string command = std::string("'") + ZUN_BUILD_DIR + "/zun_assetc' --assets '" +
                              (folder / "assets").string() + "' --neighbours '" + include +
                              "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = folder.read("neighbours.inc");
  std::vector<std::string> rows;
  for (const std::string& line : lines_of(text))
    if (line.rfind("    {", 0) == 0) rows.push_back(line.substr(line.find("//")));
  ASSERT_EQ(rows.size(), 48u) << text;
  // Row 0 (WA) at the corner: the square right of it and the one below.
  EXPECT_EQ(rows[0], "// WA: OR WY") << text;
  // Row 9 (CO) in the middle: up, left, right and down, no diagonals.
  EXPECT_EQ(rows[9], "// CO: OR WY NM MN") << text;
}

TEST(NeighbourCompiler, DamagedBoundariesFailWithOneLine) {
  const struct {
    const char* what;
    std::string json;
  } cases[] = {
      {"not JSON", "{\"states\": "},
      {"no states object", "{\"rings\": []}"},
      {"a state missing", "{\"states\": {\"MAINE\": [[[0,0],[1,0],[1,1]]]}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "assets/map");
    folder.write("assets/map/states.json", c.json);
    const std::string command = std::string("'") + ZUN_BUILD_DIR + "/zun_assetc' --assets '" +
                                (folder / "assets").string() + "' --neighbours '" +
                                (folder / "neighbours.inc").string() + "' 2>'" +
                                (folder / "err").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    const std::string err = folder.read("err");
    EXPECT_EQ(lines_of(err).size(), 1u) << err;
    EXPECT_TRUE(contains(err, "states.json")) << err;
    EXPECT_FALSE(folder.exists("neighbours.inc"));
  }
}

}  // namespace
}  // namespace program_tests
