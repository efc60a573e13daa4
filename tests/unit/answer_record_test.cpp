// The answer record: the hand-off line the run-time writes for each answer,
// the run-time recording only under the driver, and the record's lines as
// the driver writes them into the play folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "handoff/handoff.h"
#include "platform/pc.h"
#include "tests/unit/quizkit_test_support.h"

namespace {

namespace fs = std::filesystem;
using quizkit_tests::QuizkitTest;
using quizkit_tests::ScratchFolder;

// Follows an answer from note to tab-separated line and back, then into the hand-off file, and
// last into the CSV lines of the play folder. record_answer writes only once driver::begin_answers
// has run, and the fixture gives both the same play folder. This helper keeps only lines ended by
// \n, so an unfinished last line would show up as a wrong line count.
std::vector<std::string> program_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

TEST(AnswerHandOff, LinesReadBackAsWrittenAndOthersAreNoAnswers) {
  const handoff::AnswerNote note{1234, "capital", "New York", "al\tb\rany", true};
  const std::string line = handoff::answer_line_text(note);
  EXPECT_EQ(line, "1234\t1\tcapital\tNew York\tal b any\r\n") << "a tab or line end is a blank";
  // Only the \n is cut off, so the parser still sees the \r and must not leave it on the last
  // field.
  const auto back = handoff::parse_answer_line(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ms, 1234);
  EXPECT_TRUE(back->right);
  EXPECT_EQ(back->way, "capital");
  EXPECT_EQ(back->item, "New York");
  EXPECT_EQ(back->given, "al b any");

  // Each line breaks one rule: empty, four fields, six fields, a time that is no number, a right
  // flag other than 0 or 1, a negative time, an empty item, and a time of twelve digits. An empty
  // way is no fault, as the run-time writes such lines too.
  for (const char* bad :
       {"", "12\t1\tx\tItem", "12\t1\tx\tItem\tgiven\textra", "x\t1\t\tItem\ta", "12\t2\t\tItem\ta",
        "-5\t0\t\tItem\ta", "12\t0\t\t\ta", "123456789012\t0\t\tItem\ta"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(handoff::parse_answer_line(bad));
  }
}

class RunTimeRecord : public QuizkitTest {
 protected:
  void SetUp() override {
    QuizkitTest::SetUp();
    pc::set_play_folder(folder_.path().string());
  }
  void TearDown() override {
    // The play folder is held outside the fixture, so it is cleared here to keep later tests from
    // writing into it.
    pc::set_play_folder("");
    QuizkitTest::TearDown();
  }
  ScratchFolder folder_;
};

TEST_F(RunTimeRecord, AProgramAloneRecordsNothing) {
  quizkit::record_answer("Ohio", "ohio", true, "state");
  EXPECT_TRUE(fs::is_empty(folder_.path())) << "no hand-off file is made";
}

TEST_F(RunTimeRecord, UnderTheDriverEachAnswerAddsItsLine) {
  std::string error;
  ASSERT_TRUE(driver::begin_answers(error)) << error;
  quizkit::record_answer("Ohio", "ohio", true, "state");
  quizkit::record_answer("canyon", "mesa", false);
  std::string bytes;
  ASSERT_TRUE(handoff::read_written_file(handoff::kAnswersDat, bytes, error)) << error;
  // The second answer names no way, which leaves its third field empty but keeps both tabs, so the
  // field count stays five.
  EXPECT_EQ(bytes, "0\t1\tstate\tOhio\tohio\r\n0\t0\t\tcanyon\tmesa\r\n");
}

TEST(AnswerRecordLines, NamesAndAnswersAreSafeCsv) {
  driver::Score names;
  names.first_name = driver::name_as_shown("=Ann");
  names.last_name = driver::name_as_shown("Lee\x1b");
  const driver::RoundStart start{0, 900};
  // The second note needs both repairs: its comma puts the item in quotes, and the lone byte E9,
  // not valid UTF-8, becomes U+FFFD while code 1 becomes a smiling face.
  const std::vector<handoff::AnswerNote> notes = {
      {0, "", "Ohio", "+1", true},
      {2500, "", "Bay, Gulf", std::string("\xe9t\x01", 3), false},
  };
  const std::string lines =
      driver::answer_record_lines(notes, "0123456789abcdef", start, names, "Terms");
  const std::vector<std::string> split = program_lines(lines);
  ASSERT_EQ(split.size(), 2u);
  const std::string round = driver::round_text(start);
  // A leading = or + gets an apostrophe in front, so a spreadsheet takes it as text; the Esc code
  // in the last name becomes a left arrow.
  EXPECT_EQ(split[0], driver::local_time_text(0) + ",0123456789abcdef," + round +
                          ",'=Ann,Lee\xe2\x86\x90,Terms,,Ohio,'+1,right");
  // 0.9 s + 2.5 s after the start: 3 s on.
  EXPECT_EQ(split[1],
            driver::local_time_text(3) + ",0123456789abcdef," + round +
                ",'=Ann,Lee\xe2\x86\x90,Terms,,\"Bay, Gulf\",\xef\xbf\xbdt\xe2\x98\xba,wrong");
}

TEST(AnswerRecordLines, TheOriginIsMadeOnceAndKept) {
  ScratchFolder folder;
  const std::string first = driver::record_origin(folder.path().string());
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(driver::record_origin(folder.path().string()), first);
  // The temporary stream closes at the end of this statement, so the bad text is on disk before
  // the next call reads it. A file without a valid origin is replaced, and since the folder is the
  // same, the new origin cannot come from the path alone.
  std::ofstream(folder.path() / driver::kOriginFile) << "not an origin\n";
  const std::string remade = driver::record_origin(folder.path().string());
  EXPECT_NE(remade, first);
  EXPECT_EQ(driver::record_origin(folder.path().string()), remade);
}

}  // namespace
