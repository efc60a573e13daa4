// The answer record's hand-off: a line for each answer judged, added to the
// file the driver set out for it.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "handoff/handoff.h"
#include "platform/pc.h"
#include "quizkit/quizkit.h"

namespace quizkit {

void record_answer(const std::string& item, const std::string& given, bool right,
                   const std::string& way) {
  // Only the driver makes the file; without it there is no record to join.
  const int fd =
      pc::open_regular_file(pc::written_path(handoff::kAnswersDat), O_WRONLY | O_APPEND, false);
  if (fd < 0) return;
  const std::string line =
      handoff::answer_line_text({pc::milliseconds_since_start(), way, item, given, right});
  // One write at the end, so a line is whole whoever else appends.
  pc::write_all(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace quizkit
