// Typed answers: the entry routine, the answer area and the check.
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

namespace {

constexpr char kEsc = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kLeftArrowScan = 'K';
constexpr char kDeleteScan = 'S';
constexpr char kCellLeft = 29;
// The distance from a capital to its small letter in ASCII: 'A' is 65, 'a' is 97.
constexpr int kCheckingOffset = 32;

// With no list of allowed characters: blank, apostrophe, "-" to ":" and the
// letters.
bool freely_allowed(char c) {
  return c == ' ' || c == '\'' || (c >= '-' && c <= ':') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

}  // namespace

// Echoes accepted keys until Enter returns the text. Escape calls on_escape, if given, and returns
// an empty string. Enter on an empty answer is ignored unless empty_ends is set.
std::string read_answer(const std::string& allowed, int limit, escape_handler on_escape,
                        bool empty_ends) {
  // A limit below 1 could never be met, and Enter would wait for ever.
  if (limit < 1) limit = 1;
  std::string taken = allowed;
  if (taken.empty()) {
    // An empty list means the default set, so it is written out in full for ExpectingKeys.
    for (char c = ' '; c < 127; ++c)
      if (freely_allowed(c)) taken += c;
  }
  const pc::ExpectingKeys expecting(pc::WaitKind::typing, taken, "enter bs esc");
  std::string typed;
  for (;;) {
    const std::string key = wait_key();
    char c = key[0];
    if (c == kEsc) {
      if (on_escape) on_escape();
      return "";
    }
    if (c == kEnter && (!typed.empty() || empty_ends)) return typed;
    bool take_back = c == kBackspace;
    if (!take_back && key.size() == 2) {
      c = key[1];
      // Compared only for two-character keys, so a typed capital K or S remains a letter.
      take_back = c == kLeftArrowScan || c == kDeleteScan;
    }
    if (take_back) {
      // Nothing of the answer is left to erase, and going on would blank the screen before it and
      // pop from an empty string.
      if (typed.empty()) continue;
      print_text(std::string{kCellLeft, ' ', kCellLeft});
      typed.pop_back();
      continue;
    }
    // Enter and the erasing keys are handled above, so they still work once the answer is full.
    if (static_cast<int>(typed.size()) >= limit) continue;
    const bool fits = allowed.empty() ? freely_allowed(c) : allowed.find(c) != std::string::npos;
    if (!fits) continue;
    typed += c;
    print_text(std::string(1, c));
  }
}

void show_answer_field(int n) {
  draw_line(7, 160, 121, 200, 2, line_kind::filled_box);
  // Drawn after the larger box, which wipes the previous field. Eight pixels go to each character:
  // n = 5 ends at x = 47, and n above 14 would pass the outer box's right edge at 121.
  draw_line(7, 160, 8 * n + 7, 183, 0, line_kind::filled_box);
}

bool check_answer(const std::string& expected, const std::string& typed, int limit, int& asked) {
  // Counts every call, including those rejected for their length.
  ++asked;
  if (static_cast<int>(typed.size()) != limit) return false;
  // Keeps expected[i] in range below; characters of expected beyond limit are not compared.
  if (static_cast<int>(expected.size()) < limit) return false;
  for (int i = 0; i < limit; ++i) {
    const int want = static_cast<unsigned char>(expected[i]);
    // An expected capital also accepts its small letter, but an expected small letter does not
    // accept the capital. A blank matches only itself; adding 32 would let '@' pass for it.
    const int checking = want == ' ' ? want : want + kCheckingOffset;
    const int got = static_cast<unsigned char>(typed[i]);
    if (got != want && got != checking) return false;
  }
  return true;
}

}  // namespace quizkit
