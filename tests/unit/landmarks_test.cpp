// The landmarks quiz's own pieces: the question table, the choice picking,
// and reading ZUNDATA.DAT.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "landmarks/quiz_state.h"
#include "tests/unit/quizkit_test_support.h"

namespace {

using namespace landmarks;

using quizkit_tests::QuizkitTest;
using test_support::exit_code_of;

// Tests the quiz's pieces through the global arrays they share: load_question_table fills the
// clues and states, pick_choices draws from them for current_row, and load_pictures fills the
// pictures from ZUNDATA.DAT. The table must therefore be loaded before choices are picked, and the
// random numbers are seeded before each draw test. Rows, choices and positions count from 1. For a
// load, exit_code_of gives -1 when it returned and kRuntimeErrorCode when it ended the program.
TEST(LandmarksTable, FiftyDifferentStatesSplitAtTheComma) {
  load_question_table();
  std::set<std::string> states;
  std::size_t longest = 0;
  int longest_row = 0;
  for (int row = 1; row <= kQuestionRows; ++row) {
    states.insert(state_name[row]);
    EXPECT_EQ(clue[row].substr(clue[row].size() - 6), "are in") << row;
    EXPECT_EQ(clue[row].find_first_of(" ,"), clue[row].find(' ')) << "no comma left: " << row;
    // The length as asked, with the nine characters of the blank, the line and the full stop: 59
    // means a clue of 50.
    const std::size_t asked = (clue[row] + " _______.").size();
    if (asked > longest) {
      longest = asked;
      longest_row = row;
    }
  }
  EXPECT_EQ(states.size(), 50u);
  // Mended facts: Tucson spelt right; Georgia has no Savannah Bay.
  EXPECT_EQ(clue[8], "The Grand Canyon and Tucson are in");
  EXPECT_EQ(clue[31], "Savannah and Macon are in");
  EXPECT_EQ(state_name[22], "Louisiana");
  EXPECT_EQ(longest_row, 22);
  EXPECT_EQ(longest, 59u);
}

TEST(LandmarksTable, SplitDropsBlanksAroundBothParts) {
  std::string clue_text, state;
  split_question("  Cape Cod and Salem are in ,  Massachusetts  ", clue_text, state);
  EXPECT_EQ(clue_text, "Cape Cod and Salem are in");
  EXPECT_EQ(state, "Massachusetts");
}

TEST(LandmarksChoices, ThreeDifferentStatesTheRightOneOnceAtItsLetter) {
  pc::testing::reset();
  reset_runtime();
  randomize_from_clock();
  load_question_table();
  std::array<int, 4> at = {};
  // 3000 draws take each of the 50 rows 60 times.
  for (int draw = 0; draw < 3000; ++draw) {
    current_row = draw % kQuestionRows + 1;
    pick_choices();
    std::set<std::string> different(choices + 1, choices + 4);
    ASSERT_EQ(different.size(), 3u);
    int right = 0;
    // Each comparison adds 0 or 1, so the sum is how often the right state is offered.
    for (int j = 1; j <= 3; ++j) right += choices[j] == state_name[current_row];
    ASSERT_EQ(right, 1);
    ASSERT_EQ(choices[correct_position], state_name[current_row]);
    ASSERT_EQ(correct_letter, 'a' + correct_position - 1);
    ++at[correct_position];
  }
  // A fair pick gives about 1000 a position with a standard deviation near 26, so a margin of 150
  // does not fail by chance but does catch a favoured letter.
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(at[j], 1000, 150) << "position " << j;
}

TEST(LandmarksChoices, TheOrderAsksEveryRowOnce) {
  pc::testing::reset();
  reset_runtime();
  randomize_from_clock();
  make_question_order();
  // Fifty different whole numbers with 1 as the least and 50 as the greatest can only be every row
  // once.
  std::set<int> rows(question_order + 1, question_order + kQuestionRows + 1);
  EXPECT_EQ(rows.size(), 50u);
  EXPECT_EQ(*rows.begin(), 1);
  EXPECT_EQ(*rows.rbegin(), 50);
}

// ZUNDATA.DAT in a folder of the test's own.
class LandmarksPictures : public QuizkitTest {
 protected:
  void SetUp() override {
    QuizkitTest::SetUp();
    previous_ = std::filesystem::current_path();
    // The process number and the test's name keep runs at the same time out of each other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("zun-landmarks-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // Step out first, so the process is not standing in the folder being deleted.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    QuizkitTest::TearDown();
  }
  // Every picture's height, then its pixel words numbered from 1 on.
  static std::string numbers(int count) {
    std::string text;
    int written = 0;
    for (const picture_slot& slot : kPictureSlots) {
      // The running number goes on from picture to picture and a height uses one up too, so the
      // text starts 52,1,2 and a stored word tells its place in the file.
      for (int word = 1; word <= slot.numbers && written < count; ++word, ++written) {
        text += word == 1 ? std::to_string(slot.y2 - slot.y1 + 1) : std::to_string(written);
        text += written % 10 == 9 ? "\r\n" : ",";
      }
    }
    return text;
  }
  static void write(const std::string& text) {
    std::ofstream("ZUNDATA.DAT", std::ios::binary) << text;
  }
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

TEST_F(LandmarksPictures, ExactlyTheNumbersLoadAndMoreChangeNothing) {
  // Reading stops after the last number needed, so even text that is no number does no harm behind
  // it.
  for (const std::string extra : {"", "77,\r\n", "not read\r\n"}) {
    write(numbers(kPictureNumbers) + extra);
    ASSERT_EQ(exit_code_of(load_pictures), -1) << pc::testing::transcript();
    // Word 0 is not in the file; the loader sets it to twice the width. The file's first number,
    // the height, goes to word 1, so number 1 lands in word 2 and number 272 in word 273.
    EXPECT_EQ(pictures[host_frame_1][0], 2 * 43);
    EXPECT_EQ(pictures[host_frame_1][1], 52);
    EXPECT_EQ(pictures[host_frame_1][2], 1);
    EXPECT_EQ(pictures[host_frame_1][273], 272);
    EXPECT_EQ(pictures[host_frame_1][274], 0) << "words past the count keep 0";
    EXPECT_EQ(pictures[goal_base][0], 2 * 52);
    EXPECT_EQ(pictures[goal_base][40], kPictureNumbers - 1);
  }
}

TEST_F(LandmarksPictures, ShortOrDamagedFilesAreTheRuntimesReport) {
  std::string bad_field = numbers(kPictureNumbers);
  // The first ",1," is the second number of the file, right after the first height.
  bad_field.replace(bad_field.find(",1,"), 3, ",1.5,");
  std::string too_big = numbers(kPictureNumbers);
  // 32768 is one more than a signed 16-bit word holds.
  too_big.replace(too_big.find(",1,"), 3, ",32768,");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"one number fewer", numbers(kPictureNumbers - 1)},
      {"a number that is not whole", bad_field},
      {"a number past 16 bits", too_big},
      {"an empty field", "52,,\r\n" + numbers(kPictureNumbers)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The transcript runs on through the cases, so the search starts where this case's output
    // begins; an earlier report also names the file.
    const std::size_t from = pc::testing::transcript().size();
    write(c.text);
    EXPECT_EQ(exit_code_of(load_pictures), kRuntimeErrorCode);
    EXPECT_NE(pc::testing::transcript().find("ZUNDATA.DAT", from), std::string::npos)
        << pc::testing::transcript().substr(from);
  }
}

TEST_F(LandmarksPictures, AShorterHeightDrawsOnlyThatManyRows) {
  std::string text = numbers(kPictureNumbers);
  text.replace(0, 2, "10");  // host frame 1: 10 rows of 52
  write(text);
  ASSERT_EQ(exit_code_of(load_pictures), -1);
  image_array frame = pictures[host_frame_1];
  // Words 0 and 1 are the size and stay as loaded; -1 sets all bits, which makes each two-bit
  // pixel colour 3.
  for (std::size_t i = 2; i < frame.size(); ++i) frame[i] = -1;  // every pixel brown
  put_image(0, 0, frame, put_action::copy);
  // Rows 0 to 9 are drawn and row 10 keeps the background, though the array holds set pixels
  // beyond it.
  EXPECT_EQ(pc::read_pixel(0, 9), 3);
  EXPECT_EQ(pc::read_pixel(0, 10), 0);
}

}  // namespace
