// The BIOS keyboard buffer. Private to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace pc {

// The ring of kKeyboardBufferSize keys that the keyboard interrupt fills and
// interrupt 16h empties, oldest first.
class KeyBuffer {
 public:
  // False, keeping nothing, when the buffer is full.
  bool put(uint16_t key);
  // False when there is no key.
  bool take(uint16_t& key);
  int count() const { return count_; }

 private:
  uint16_t keys_[kKeyboardBufferSize] = {};
  int head_ = 0;
  int count_ = 0;
};

struct Keyboard {
  KeyBuffer buffer;
  // A key dropped from a full buffer beeps at the program's next look: keys
  // may come from inside the backend, where time cannot pass.
  bool drop_beep_pending = false;
  ExpectedKeys expected;
  std::vector<std::string> expected_at_reads;  // a test's record
};

}  // namespace pc
