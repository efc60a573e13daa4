// Esc on the first screen of every activity: the program ends at once with
// exit code 0, leaves 0 of 0 in in.dat and has shown only its title page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

struct EscAtTitle {
  const char* program;
  const char* out_dat;
  std::vector<std::string> data_files;
  const char* clock;  // nullptr: the default start of the virtual clock
  std::vector<std::string> shown;
  std::vector<std::string> not_shown;
  const char* prompt;  // when set, the one line that starts with it
};

int lines_starting_with(const std::string& transcript, const std::string& start) {
  int count = 0;
  for (const std::string& line : lines_of(transcript)) count += line.rfind(start, 0) == 0;
  return count;
}

TEST(EscAtTheTitle, EndsTheActivityWithNothingAsked) {
  const EscAtTitle cases[] = {
      {"zunstate",
       "Ann\r\nLee\r\n1\r\n",
       {"outline.PIC"},
       "09:30:00",
       {},
       {"OK, ", "Look at"},
       nullptr},
      {"landmark",
       "Ann\r\nLee\r\n2\r\n",
       {"ZUNDATA.DAT"},
       "14:05:00",
       {"Landmarks & Cities"},
       {},
       nullptr},
      // Every title page of ours words Esc alike.
      {"lexor",
       "Ann\r\nLee\r\n0\r\n",
       {},
       "10:15:00",
       {"Zun's Word Book", "Hello, Ann!", "Press <ESC> to stop."},
       {"WORD 1 OF 10"},
       nullptr},
      {"chronal", "Ann\r\nLee\r\n3\r\n", {}, "10:20:30", {"Hello, Ann!"}, {}, nullptr},
      {"mybio", "Ann\r\nLee\r\n4\r\n", {"outline.PIC"}, nullptr, {}, {}, "My state: "},
  };
  for (const EscAtTitle& c : cases) {
    SCOPED_TRACE(c.program);
    ScratchFolder folder;
    if (!c.data_files.empty()) folder.copy_game_data(c.data_files);
    folder.write("out.dat", c.out_dat);
    std::map<std::string, std::string> env;
    if (c.clock) env["ZUN_CLOCK"] = c.clock;
    const RunResult result = run_headless(c.program, folder, {}, "{esc}", env);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_dos(folder, "in.dat"), in_dat_text(0, 0));
    for (const std::string& words : c.shown) EXPECT_TRUE(contains(result.out, words)) << words;
    for (const std::string& words : c.not_shown) EXPECT_FALSE(contains(result.out, words)) << words;
    if (c.prompt) {
      EXPECT_EQ(lines_starting_with(result.out, c.prompt), 1) << result.out;
    }
    EXPECT_FALSE(left_hook_in_place(result)) << result.err;
  }
}

}  // namespace
}  // namespace program_tests
