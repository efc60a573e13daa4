// mybio run headless: the child's state, its facts and its neighbours on the
// map, and what it leaves in in.dat; and the neighbour table that the asset
// compiler makes from boundaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/backend.h"
#include "platform/pc.h"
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

// What the balloon and the screen said, each printed piece joined to the
// next by one blank, so that a reply over several balloon rows reads whole.
bool said(const std::string& transcript, const std::string& words) {
  std::string joined;
  for (char c : transcript) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (!blank)
      joined += c;
    else if (!joined.empty() && joined.back() != ' ')
      joined += ' ';
  }
  return contains(joined, words);
}

int map_row_of(const char* abbreviation) {
  for (int row = 0; row < kStateCount; ++row)
    if (std::strcmp(kStateRows[row].abbreviation, abbreviation) == 0) return row;
  return -1;
}

class Mybio : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.copy_game_data({"outline.PIC"});
    folder_.write("out.dat", kOutDat);
  }
  RunResult run(const std::string& keys, const std::map<std::string, std::string>& env = {}) const {
    std::map<std::string, std::string> all = env;
    all.emplace("ZUN_SHOTS", folder_.path().string());
    return run_headless("mybio", folder_, {}, keys, all);
  }
  // The screen that {dump NAME} saved.
  std::string screen(const std::string& name) const {
    const std::string dump = folder_.read(name);
    EXPECT_EQ(dump.size(), 7u + pc::kScreenMemoryBytes);
    return dump.size() < 7 ? std::string(pc::kScreenMemoryBytes, '\0') : dump.substr(7);
  }
  std::string in_dat_now() const { return read_dos(folder_, "in.dat"); }
  ScratchFolder folder_;
};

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
      {"tx{enter}ok{enter}Oklahoma{enter}{enter}{enter}", 1, 4, "You found Oklahoma already!"},
      // A state is named as a child knows it, in whatever case it was typed.
      {"tx{enter}ohio{enter}{enter}{enter}", 0, 4, "Ohio is not a neighbor."},
      {"tx{enter}OHIO{enter}{enter}{enter}", 0, 4, "Ohio is not a neighbor."},
      {"tx{enter}texas{enter}{enter}{enter}", 0, 4, "Texas is your own state!"},
      {"oh{enter}ohio{enter}{enter}{enter}", 0, 5, "Ohio is your own state!"},
      {"tx{enter}hawaii{enter}{enter}{enter}", 0, 4, "Hawaii is not a neighbor."},
      {"tx{enter}north carolina{enter}{enter}{enter}", 0, 4, "North Carolina is not a neighbor."},
      {"tx{enter}massachusetts{enter}{enter}{enter}", 0, 4, "Mas- sachusetts is not a neighbor."},
      {"tx{enter}narnia{enter}{enter}{enter}", 0, 4, "I don't know that state."},
      {"tx{enter}nm{enter}ok{enter}ar{enter}la{enter}{enter}", 4, 4, "You found them all!"},
      // Esc ends the list as Enter does; the map then waits for Enter or Esc.
      {"tx{enter}ar{enter}{esc}{esc}", 1, 4, "You missed the striped ones."},
      {"tx{enter}ar{enter}la{enter}nm{enter}{esc}{enter}", 3, 4, "You missed the striped one."},
      // Backspace takes back a letter; blanks around a name are dropped.
      {"tx{enter}okx{bs}{enter}  ar {enter}{enter}{enter}", 2, 4, "2 to go!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult result = run(c.keys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.found, c.asked));
    EXPECT_TRUE(said(result.out, c.said)) << result.out;
  }
}

// States that meet only at a point or across water are no neighbours; Zun
// says how they meet, and the answer is neither counted nor beeped at. A
// state that does not touch at all beeps, so the sound log is seen working.
TEST_F(Mybio, StatesThatMeetWithoutABorderGetTheirOwnReply) {
  const struct {
    std::string home, typed, said;
    bool beeps;
  } cases[] = {
      {"az", "colorado", "Arizona and Colorado meet only at one point, the Four Corners!", false},
      {"nm", "ut", "New Mexico and Utah meet only at one point, the Four Corners!", false},
      {"mi", "il", "Michigan and Illinois meet only out in the water!", false},
      {"mn", "michigan", "Minnesota and Michigan meet only out in the water!", false},
      {"ny", "rhode island", "New York and Rhode Island meet only out in the water!", false},
      {"az", "ohio", "Ohio is not a neighbor.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home + " " + c.typed);
    const std::string log = (folder_ / "sound.log").string();
    std::filesystem::remove(log);
    const RunResult result =
        run(c.home + "{enter}" + c.typed + "{enter}{enter}{enter}", {{"ZUN_SOUND_LOG", log}});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(said(result.out, c.said)) << result.out;
    EXPECT_EQ(in_dat_now().substr(0, 5), in_dat_text(0, 0).substr(0, 5));
    const std::string sounds = folder_.exists("sound.log") ? folder_.read("sound.log") : "";
    EXPECT_EQ(!sounds.empty(), c.beeps) << sounds;
  }
}

// The last map shows four kinds of state with four looks that stay apart in
// every colour set, and none of them looks like the sea around the map.
TEST_F(Mybio, TheLastMapsFourKindsLookDifferentInEveryColourSet) {
  // Ohio's neighbours: Indiana and Pennsylvania found, Michigan, Kentucky
  // and West Virginia missed; Texas is one of the rest.
  const RunResult result = run("oh{enter}in{enter}pa{enter}{enter}{dump last}{enter}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(2, 5));
  pc::Adapter adapter;
  adapter.mode = 4;
  const std::string bytes = screen("last");
  std::memcpy(adapter.graphics, bytes.data(), sizeof adapter.graphics);
  struct sample {
    const char* what;
    int x, y;
  };
  // Near a state's point, clear of its borders and of the home state's plus.
  auto at_state = [](const char* abbreviation, int right = 0, int down = 0) {
    const state_row& row = kStateRows[map_row_of(abbreviation)];
    return sample{abbreviation, row.x + right, row.y + down};
  };
  const std::vector<std::vector<sample>> kinds = {
      {at_state("OH", 3)},
      {at_state("IN"), at_state("PA", 0, -5)},
      {at_state("KY"), at_state("WV")},
      {at_state("TX"), at_state("NE")},
      {{"the sea", 2, 100}},
  };
  for (const std::string& set_name : pc::colour_set_names()) {
    SCOPED_TRACE(set_name);
    const pc::Frame frame = pc::render_frame(adapter, pc::find_colour_set(set_name));
    // A look: the colours of a 4 by 4 patch.
    auto look_at = [&](const sample& s) {
      std::set<uint32_t> colours;
      for (int y = s.y; y < s.y + 4; ++y)
        for (int x = s.x; x < s.x + 4; ++x) colours.insert(frame.pixels[y * frame.width + x]);
      return colours;
    };
    std::vector<std::set<uint32_t>> looks;
    for (const auto& kind : kinds) {
      looks.push_back(look_at(kind[0]));
      for (const sample& s : kind) EXPECT_EQ(look_at(s), looks.back()) << s.what;
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
      for (std::size_t b = a + 1; b < looks.size(); ++b)
        EXPECT_NE(looks[a], looks[b]) << kinds[a][0].what << " looks like " << kinds[b][0].what;
  }
  EXPECT_TRUE(said(result.out, "Your state You found You missed Other states")) << result.out;
}

// The title page says what comes after the state, the rule for neighbours
// and how to stop; a word that is no state leaves Zun's picture whole.
TEST_F(Mybio, TheTitlePageTellsTheWholeGameAndKeepsZunWhole) {
  const RunResult result = run("{dump before}narnia{enter}{dump after}{esc}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* words :
       {"Then you name its neighbors: the states that share a stretch of border with it.",
        "States that meet only at one point or across water are not neighbors.",
        "Press <ESC> to stop.", "Hmm, I don't know that state."})
    EXPECT_TRUE(said(result.out, words)) << words << "\n" << result.out;
  const std::string before = screen("before");
  const std::string after = screen("after");
  // Zun stands at (240, 65), 51 by 51; his feet are his last rows.
  int zun = 0, changed = 0;
  for (int y = 65; y < 116; ++y)
    for (int x = 240; x < 291; ++x) {
      const auto* b = reinterpret_cast<const uint8_t*>(before.data());
      const auto* a = reinterpret_cast<const uint8_t*>(after.data());
      zun += pc::image_pixel(b, x, y) != 0;
      changed += pc::image_pixel(b, x, y) != pc::image_pixel(a, x, y);
    }
  EXPECT_GT(zun, 0);
  EXPECT_EQ(changed, 0);
}

// Where the typing goes is marked with a dash for each letter that fits, on
// the title page and on the map, as the states quiz marks its answer.
TEST_F(Mybio, TheTypingFieldsAreShown) {
  const RunResult result = run("{dump title}tx{enter}{dump map}{esc}{esc}");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string dashes(14, '-');
  EXPECT_TRUE(said(result.out, "My state: " + dashes)) << result.out;
  EXPECT_TRUE(said(result.out, "Neighbor? Enter: done " + dashes)) << result.out;
  // The dashes are ink on the screen: row 13 from column 12, row 22 from column 2.
  const struct {
    const char* dump;
    int row, column;
  } fields[] = {{"title", 13, 12}, {"map", 22, 2}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.dump);
    const std::string bytes = screen(f.dump);
    const auto* image = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int cell = 0; cell < 14; ++cell) {
      int ink = 0;
      for (int y = 8 * f.row - 8; y < 8 * f.row; ++y)
        for (int x = 8 * (f.column + cell) - 8; x < 8 * (f.column + cell); ++x)
          ink += pc::image_pixel(image, x, y) == 3;
      EXPECT_GT(ink, 0) << "cell " << cell;
    }
  }
}

TEST_F(Mybio, AStateTypedWrongIsAskedAgain) {
  const RunResult result = run("narnia{enter}Maine{enter}{esc}{enter}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(prompts(result.out), 2) << result.out;
  EXPECT_TRUE(contains(result.out, "I don't know that")) << result.out;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 1));
}

// Alaska and Hawaii, which the map leaves out: their facts, then their
// capital asked once, so the certificate has something to count.
TEST_F(Mybio, AlaskaAndHawaiiAreAskedTheirCapital) {
  const struct {
    std::string typed;
    std::string capital;
    std::string answer;
    int right;
    std::string said;
  } cases[] = {
      {"Alaska", "Capital: Juneau", "juneau", 1, "What is the capital of Alaska?"},
      {"alaska", "Capital: Juneau", "JUNEAU", 1, "What is the capital of Alaska?"},
      {"ak", "Capital: Juneau", "sitka", 0, "It is Juneau."},
      {"hi", "Capital: Honolulu", "hilo", 0, "It is Honolulu."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.answer);
    // No map is needed for them.
    std::filesystem::remove(dos_file(folder_, "outline.PIC"));
    const RunResult result = run(c.typed + "{enter}{space}" + c.answer + "{enter}{enter}");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(in_dat_now(), in_dat_text(c.right, 1));
    EXPECT_TRUE(contains(result.out, c.capital)) << result.out;
    EXPECT_TRUE(contains(result.out, "Joined the Union: 1959")) << result.out;
    EXPECT_TRUE(said(result.out, c.said)) << result.out;
  }
  // Esc at the question counts nothing.
  const RunResult result = run("ak{enter}{space}jun{esc}");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(in_dat_now(), in_dat_text(0, 0));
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
