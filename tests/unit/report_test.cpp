// The teacher's report: answer records merged with each answer once, the
// tables it shows, its names escaped, and its map's colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"

namespace {

using driver::AnswerMerge;
using driver::StateLook;

// Answer records written as CSV text go through AnswerMerge, and the tests check what is made from
// it: labels, tables and the HTML page. merged() builds the same merge afresh for each test that
// calls it, so they share constant texts and no changing state. The map tests skip the merge and
// hand counts of right and asked straight to the drawing code.
const std::string kHeader = std::string(driver::kAnswersHeader) + "\n";
// Ann Lee on computer aaaa…: two rounds of the states quiz, one of Terms.
const std::string kFirstComputer =
    kHeader +
    "2026-05-04T09:30:01,aaaaaaaaaaaaaaaa,2026-05-04T09:30:00.000,Ann,Lee,\"States, Etc.\",state,"
    "Ohio,ohio,right\n"
    "2026-05-04T09:30:05,aaaaaaaaaaaaaaaa,2026-05-04T09:30:00.000,Ann,Lee,\"States, Etc.\",state,"
    "Texas,x,wrong\n"
    "2026-05-05T10:00:01,aaaaaaaaaaaaaaaa,2026-05-05T10:00:00.000,Ann,Lee,\"States, Etc.\",capital,"
    "Texas,austin,right\n"
    "2026-05-05T10:00:03,aaaaaaaaaaaaaaaa,2026-05-05T10:00:00.000,Ann,Lee,\"States, Etc.\",capital,"
    "Maine,x,wrong\n"
    "2026-05-05T10:00:04,aaaaaaaaaaaaaaaa,2026-05-05T10:00:00.000,Ann,Lee,\"States, Etc.\",capital,"
    "Ohio,columbus,right\n"
    "2026-05-05T10:05:00,aaaaaaaaaaaaaaaa,2026-05-05T10:04:00.000,Ann,Lee,Terms,,mesa,butte,"
    "wrong\n";
// The same Ann Lee's first line again (a copy gathered twice), another Ann
// Lee on computer bbbb…, and a child whose name would be markup.
const std::string kSecondComputer =
    "\xEF\xBB\xBF" + kHeader +
    "2026-05-04T09:30:01,aaaaaaaaaaaaaaaa,2026-05-04T09:30:00.000,Ann,Lee,\"States, Etc.\",state,"
    "Ohio,ohio,right\r\n"
    "2026-05-04T11:00:01,bbbbbbbbbbbbbbbb,2026-05-04T11:00:00.000,Ann,Lee,Terms,,mesa,mesa,"
    "right\r\n"
    "2026-05-04T11:00:01,bbbbbbbbbbbbbbbb,2026-05-04T11:00:00.000,<script>x</script>,'=1+2,Terms,,"
    "bay,gulf,wrong\r\n";

// The second text starts with a UTF-8 byte order mark and ends its lines with \r\n, and must still
// be read without complaint. The checks use EXPECT, since ASSERT needs a function that returns
// void.
AnswerMerge merged() {
  AnswerMerge merge;
  std::string complaint;
  EXPECT_TRUE(merge.add_text(kFirstComputer, "one.csv", "one.csv", complaint));
  EXPECT_EQ(complaint, "");
  EXPECT_TRUE(merge.add_text(kSecondComputer, "two.csv", "two.csv", complaint));
  EXPECT_EQ(complaint, "");
  return merge;
}

TEST(ReportMerge, EachAnswerOnceAndNamesakesOnTwoComputersApart) {
  const AnswerMerge merge = merged();
  // Six answers in the first text and three in the second, less the copy.
  EXPECT_EQ(merge.answers(), 8u) << "the copied line counts once";
  std::vector<std::string> labels;
  for (const driver::ChildTally* child : merge.children())
    labels.push_back(driver::child_label(*child, merge));
  // The start of the computer's name is added for the two Ann Lees, not for a name that occurs
  // once. The apostrophe recorded before =1+2, which keeps a spreadsheet from reading a formula,
  // is gone from the label.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"<script>x</script> =1+2", "Ann Lee (computer aaaaaa)",
                                      "Ann Lee (computer bbbbbb)"}));
}

TEST(ReportMerge, WhatCannotBeReadIsOneLineAndTheRestIsUsed) {
  struct Case {
    const char* what;
    std::string text;
    bool used;
    std::string complaint;
  };
  const std::string good = "2026-05-04T09:30:01,c,r,Bo,Day,Terms,,mesa,mesa,right\n";
  const Case cases[] = {
      {"a cut line and a bad verdict",
       kHeader + good + "2026-05-04T09:30:01,c,r,Bo,Day,Ter\n" +
           "2026-05-04T09:30:01,c,r,Bo,Day,Terms,,mesa,mesa,yes\n",
       true, "f.csv: 2 lines are no answers and left out (the first is line 3)"},
      {"an open quote",
       kHeader + "2026-05-04T09:30:01,c,r,\"Bo,Day,Terms,,mesa,mesa,right\n" + good, true,
       "f.csv: 1 line is no answer and left out (the first is line 2)"},
      {"unknown columns besides ours",
       "extra," + kHeader.substr(0, kHeader.size() - 1) + ",more\nx," +
           good.substr(0, good.size() - 1) + ",y\n",
       true, ""},
      {"results.csv instead",
       "time,first name,last name,activity,right,asked\nx,Bo,Day,Terms,1,2\n", false,
       "f.csv is not an answer record: it has no column \"item\""},
      {"nothing", "", false, "f.csv holds no answers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerMerge merge;
    std::string complaint;
    EXPECT_EQ(merge.add_text(c.text, "f.csv", "f.csv", complaint), c.used);
    EXPECT_EQ(complaint, c.complaint);
    EXPECT_EQ(merge.answers(), c.used ? 1u : 0u);
  }
}

TEST(ReportTables, TheClassTableAndTheMostMissed) {
  const AnswerMerge merge = merged();
  std::vector<std::string> rows;
  // Ann's two states rounds have different start times in the third column: 1 of 2 right, then 2
  // of 3, which is therefore both last and best. State and capital rounds share one row.
  for (const driver::ClassRow& row : driver::class_table(merge)) {
    rows.push_back(row.child + " | " + row.activity + " | " + std::to_string(row.rounds) + " | " +
                   std::to_string(row.last.right) + "/" + std::to_string(row.last.asked) + " | " +
                   std::to_string(row.best.right) + "/" + std::to_string(row.best.asked));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "<script>x</script> =1+2 | Terms | 1 | 0/1 | 0/1",
                      "Ann Lee (computer aaaaaa) | Terms | 1 | 0/1 | 0/1",
                      "Ann Lee (computer aaaaaa) | States, Etc. | 2 | 2/3 | 2/3",
                      "Ann Lee (computer bbbbbb) | Terms | 1 | 1/1 | 1/1",
                  }));
  const driver::ChildTally& ann = *merge.children()[1];
  std::vector<std::string> missed;
  // Texas was missed as a state and right as a capital, which makes 1 of 2 for one item. Ohio was
  // right both times and is not listed.
  for (const driver::MissedRow& row : driver::most_missed(ann, 5))
    missed.push_back(row.activity + " | " + row.item + " | " + std::to_string(row.missed) + "/" +
                     std::to_string(row.asked));
  // In the menu's order, Terms first.
  EXPECT_EQ(missed, (std::vector<std::string>{"Terms | mesa | 1/1", "States, Etc. | Maine | 1/1",
                                              "States, Etc. | Texas | 1/2"}));
}

TEST(ReportHtml, NamesAreTextNeverMarkup) {
  // The map is embedded as base64 data, so the page needs no image file beside it. The last check
  // looks for the bare letters http, so an address in plain text would fail it too.
  const std::string html = driver::report_html(merged(), ZUN_GAME_DIR, "a & b");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt; =1+2"), std::string::npos);
  EXPECT_NE(html.find("from a &amp; b."), std::string::npos);
  EXPECT_NE(html.find("<img class=\"map\" src=\"data:image/png;base64,"), std::string::npos);
  EXPECT_EQ(html.find("http"), std::string::npos) << "nothing from the network";
}

// Brightness from 0 to 255 by weights that add up to 1000: full green gives 587 * 255 / 1000 =
// 149. The shifts bind tighter than the &, so each colour is moved down before it is masked.
int grey(uint32_t rgb) {
  return (299 * (rgb >> 16 & 255) + 587 * (rgb >> 8 & 255) + 114 * (rgb & 255)) / 1000;
}

TEST(ReportMap, EachStateInTheLookOfHowOftenItWasRight) {
  std::vector<driver::Tally> states(kStateCount);
  auto row_of = [](const char* name) {
    for (int row = 0; row < kStateCount; ++row) {
      if (std::string(kStateRows[row].name) == name) return row;
    }
    // An unknown name fails the test but still returns a valid index, so the lines using it stay
    // inside the vector.
    ADD_FAILURE() << name;
    return 0;
  };
  states[row_of("OHIO")] = {2, 2};
  states[row_of("TEXAS")] = {1, 2};
  states[row_of("MAINE")] = {0, 1};
  driver::MapPicture map;
  std::string error;
  ASSERT_TRUE(driver::draw_report_map(ZUN_GAME_DIR, states, map, error)) << error;
  const struct {
    const char* state;
    StateLook look;
  } cases[] = {{"OHIO", StateLook::mostly_right},
               {"TEXAS", StateLook::mixed},
               {"MAINE", StateLook::mostly_missed},
               {"CALIFORNIA", StateLook::never_asked}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const state_row& state = kStateRows[row_of(c.state)];
    // Every picture pixel of the state's point has its look there.
    for (int dy = 0; dy < driver::kMapScale; ++dy) {
      for (int dx = 0; dx < driver::kMapScale; ++dx) {
        // The state's point, less the map's left and top, becomes a square of kMapScale by
        // kMapScale picture pixels. look_colour is given the position because the stripes depend
        // on it.
        const int x = (state.x - map.left) * driver::kMapScale + dx;
        const int y = (state.y - map.top) * driver::kMapScale + dy;
        EXPECT_EQ(map.pixels[static_cast<std::size_t>(y * map.width + x)],
                  driver::look_colour(c.look, x, y));
      }
    }
  }
  // Printed in black and white the solid looks are steps of grey, and the
  // missed one is stripes.
  const int never = grey(driver::look_colour(StateLook::never_asked, 0, 0));
  const int mixed = grey(driver::look_colour(StateLook::mixed, 0, 0));
  const int right = grey(driver::look_colour(StateLook::mostly_right, 0, 0));
  // A higher grey is lighter, so never asked is the lightest of the three and mostly right the
  // darkest.
  EXPECT_GT(never - mixed, 40);
  EXPECT_GT(mixed - right, 40);
  // Counts jumps of more than 40 between neighbours in pixels 0 to 11 of the top row; three or
  // more mean the look alternates instead of changing once.
  int stripe_steps = 0;
  for (int x = 1; x < 12; ++x)
    stripe_steps += std::abs(grey(driver::look_colour(StateLook::mostly_missed, x, 0)) -
                             grey(driver::look_colour(StateLook::mostly_missed, x - 1, 0))) > 40;
  EXPECT_GE(stripe_steps, 3);
}

TEST(ReportMap, HowOftenRightGivesTheLook) {
  // The pairs close in on both limits: mixed begins above 1/4 and no higher than 1/3, mostly right
  // above 2/3 and no higher than 3/4. 0 of 0 is kept apart from 0 of 1.
  const struct {
    int right, asked;
    StateLook look;
  } cases[] = {{0, 0, StateLook::never_asked},   {0, 1, StateLook::mostly_missed},
               {1, 4, StateLook::mostly_missed}, {1, 3, StateLook::mixed},
               {1, 2, StateLook::mixed},         {2, 3, StateLook::mixed},
               {3, 4, StateLook::mostly_right},  {1, 1, StateLook::mostly_right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + " of " + std::to_string(c.asked));
    EXPECT_EQ(driver::state_look({c.right, c.asked}), c.look);
  }
}

}  // namespace
