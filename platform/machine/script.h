// The key script: typed keys, waits and the screenshot directives, and the
// rules by which they arrive. Private to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct ScriptItem {
  enum class Kind { key, shot, dump, text, nothing };
  Kind kind = Kind::key;
  uint16_t key = 0;
  std::string name;
  double wait_ms = -1;  // below 0: the item arrives when the program looks
};

struct KeyScript {
  std::vector<ScriptItem> items;
  std::size_t position = 0;  // the next item to arrive
  double last_arrival_ms = 0;
  bool delivering = false;
  double idle_since_ms = -1;  // program time of the first look after the script was used up
  std::string shots_dir = ".";
};

bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error);
// The same from a file; the error names it.
// Reads the script at opened_path, which the player named path.
bool read_key_script(const std::string& path, const std::string& opened_path,
                     std::vector<ScriptItem>& items, std::string& error);
// Carries out the items due now; looking: the program looks at the keyboard.
void deliver_script(bool looking);
// Machine time at which the next item with a wait is due, or infinity.
double next_timed_script_ms();

}  // namespace pc
