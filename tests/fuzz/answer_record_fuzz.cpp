// The answer records as the driver reads them: a hand-off line of answers.dat,
// and any bytes as a record for the report, merged twice (every answer then
// counted once) and laid out in its tables.
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto note = handoff::parse_answer_line(bytes)) {
    // A line as written reads back as the same line.
    const std::string line = handoff::answer_line_text(*note);
    const auto again =
        handoff::parse_answer_line(std::string_view(line).substr(0, line.size() - 2));
    if (!again || handoff::answer_line_text(*again) != line) std::abort();
  }

  driver::AnswerMerge merge;
  std::string complaint;
  merge.add_text(bytes, "fuzz", "fuzz", complaint);
  const std::size_t once = merge.answers();
  merge.add_text(bytes, "fuzz", "fuzz", complaint);
  if (merge.answers() != once) std::abort();
  std::size_t rounds = 0;
  for (const driver::ClassRow& row : driver::class_table(merge)) {
    if (row.best.asked == 0 || row.last.asked == 0) std::abort();
    rounds += row.rounds;
  }
  if (rounds > once) std::abort();
  for (const driver::ChildTally* child : merge.children()) {
    driver::most_missed(*child, 5);
    driver::child_label(*child, merge);
  }
  return 0;
}
