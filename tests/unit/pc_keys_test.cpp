// Host keys as interrupt 16h gives them: scan code << 8 | character code.
#include <gtest/gtest.h>

#include "platform/host/backend.h"

namespace {

using pc::HostKey;

// One row of the table that both feeds translate_host_key and holds the word it must return. A key
// other than HostKey::character carries 0 in c, and an expected value of 0 means that the press
// gives no key at all.
struct KeyCase {
  const char* what;
  HostKey key;
  char c;
  bool shift, ctrl, num_lock;
  uint16_t expected;
};

// A word is read in two halves: 'a' is 0x1E61, scan code 0x1E and character 0x61, and ctrl c keeps
// the scan code of c, 0x2E, with character 3. 'P' is character 80, the same number as the scan
// code of down (0x50), so its row catches a mix-up of the two. The arrows are tried with num lock
// on and must ignore it, while the keypad digits give their digit only when exactly one of shift
// and num lock is on: keypad 8 gives 0x4838 with either and 0x4800 with both.
const KeyCase kKeyCases[] = {
    {"a", HostKey::character, 'a', false, false, false, 0x1E61},
    {"A", HostKey::character, 'A', true, false, false, 0x1E41},
    {"z", HostKey::character, 'z', false, false, false, 0x2C7A},
    {"P is 80 like down", HostKey::character, 'P', true, false, false, 0x1950},
    {"ctrl c", HostKey::character, 'c', false, true, false, 0x2E03},
    {"1", HostKey::character, '1', false, false, false, 0x0231},
    {"0", HostKey::character, '0', false, false, false, 0x0B30},
    {"!", HostKey::character, '!', true, false, false, 0x0221},
    {"apostrophe", HostKey::character, '\'', false, false, false, 0x2827},
    {"?", HostKey::character, '?', true, false, false, 0x353F},
    {"{", HostKey::character, '{', true, false, false, 0x1A7B},
    {"space", HostKey::character, ' ', false, false, false, 0x3920},
    {"not on the keyboard", HostKey::character, '\x80', false, false, false, 0},
    {"enter", HostKey::enter, 0, false, false, false, 0x1C0D},
    {"keypad enter", HostKey::keypad_enter, 0, false, false, false, 0x1C0D},
    {"esc", HostKey::escape, 0, false, false, false, 0x011B},
    {"backspace", HostKey::backspace, 0, false, false, false, 0x0E08},
    {"tab", HostKey::tab, 0, false, false, false, 0x0F09},
    {"shift tab", HostKey::tab, 0, true, false, false, 0x0F00},
    {"up", HostKey::up, 0, false, false, true, 0x4800},
    {"down", HostKey::down, 0, false, false, true, 0x5000},
    {"left", HostKey::left, 0, false, false, false, 0x4B00},
    {"right", HostKey::right, 0, false, false, false, 0x4D00},
    {"delete", HostKey::del, 0, false, false, false, 0x5300},
    {"home", HostKey::home, 0, false, false, false, 0x4700},
    {"end", HostKey::end, 0, false, false, false, 0x4F00},
    {"page up", HostKey::page_up, 0, false, false, false, 0x4900},
    {"page down", HostKey::page_down, 0, false, false, false, 0x5100},
    {"f1", HostKey::f1, 0, false, false, false, 0x3B00},
    {"f10", HostKey::f10, 0, false, false, false, 0x4400},
    {"shift f1", HostKey::f1, 0, true, false, false, 0x5400},
    {"keypad 2 with num lock", HostKey::keypad_2, 0, false, false, true, 0x5032},
    {"keypad 2 without", HostKey::keypad_2, 0, false, false, false, 0x5000},
    {"keypad 8 with num lock", HostKey::keypad_8, 0, false, false, true, 0x4838},
    {"keypad 8 shifted with num lock", HostKey::keypad_8, 0, true, false, true, 0x4800},
    {"keypad 8 shifted without", HostKey::keypad_8, 0, true, false, false, 0x4838},
    {"keypad 0 without", HostKey::keypad_0, 0, false, false, false, 0x5200},
    {"keypad period without", HostKey::keypad_period, 0, false, false, false, 0x5300},
    {"keypad 5 without gives nothing", HostKey::keypad_5, 0, false, false, false, 0},
    {"keypad 5 with num lock", HostKey::keypad_5, 0, false, false, true, 0x4C35},
    {"keypad plus", HostKey::keypad_plus, 0, false, false, false, 0x4E2B},
    {"keypad minus", HostKey::keypad_minus, 0, false, false, true, 0x4A2D},
};

// The row's name is added to a failure, since the loop goes on after a mismatch and the words
// alone would not tell which row failed.
TEST(KeyTranslationTest, GivesWhatInterrupt16hGives) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(pc::translate_host_key(c.key, c.c, c.shift, c.ctrl, c.num_lock), c.expected)
        << c.what;
  }
}

// The range is 32 to 126, space to tilde.
TEST(KeyTranslationTest, EveryPrintableCharacterHasAScanCodeAndItsOwnCode) {
  for (int c = 32; c < 127; ++c) {
    // Shift is false even for characters typed with it, such as 'A' or '!', so the code must
    // follow the character and not the shift flag.
    const uint16_t key =
        pc::translate_host_key(HostKey::character, static_cast<char>(c), false, false, false);
    EXPECT_EQ(key & 0xFF, c) << char(c);
    // A scan code of 0 would look like a key without one, even if the character half were right.
    EXPECT_NE(key >> 8, 0) << char(c);
  }
}

}  // namespace
