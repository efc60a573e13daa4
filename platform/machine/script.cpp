// The key script: typed keys, waits and the screenshot directives, and the
// rules by which they arrive.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/machine/machine.h"

namespace pc {
namespace {

// Turns script text into a list of items, each with the wait before it, and plays that list to the
// program from machine().script. The parser builds the list and the append calls lengthen it. The
// scheduler asks next_timed_script_ms when the item at position is due and calls deliver_script
// then, which carries out what may arrive and moves position on. Each wait counts from
// last_arrival_ms, so delivery must keep that up to date. kNever is infinite so that it loses to
// every real time in the scheduler's std::min.
constexpr double kNever = std::numeric_limits<double>::infinity();

struct NamedKey {
  const char* name;
  HostKey key;
  char character;
};

// Names are in lower case because the parser lowers a directive's name before it compares. Only
// space needs a character, as it is typed as HostKey::character.
const NamedKey kNamedKeys[] = {
    {"enter", HostKey::enter, 0},
    {"esc", HostKey::escape, 0},
    {"bs", HostKey::backspace, 0},
    {"tab", HostKey::tab, 0},
    {"space", HostKey::character, ' '},
    {"up", HostKey::up, 0},
    {"down", HostKey::down, 0},
    {"left", HostKey::left, 0},
    {"right", HostKey::right, 0},
    {"del", HostKey::del, 0},
    {"ins", HostKey::insert, 0},
    {"home", HostKey::home, 0},
    {"end", HostKey::end, 0},
    {"pgup", HostKey::page_up, 0},
    {"pgdn", HostKey::page_down, 0},
    {"f1", HostKey::f1, 0},
    {"f2", HostKey::f2, 0},
    {"f3", HostKey::f3, 0},
    {"f4", HostKey::f4, 0},
    {"f5", HostKey::f5, 0},
    {"f6", HostKey::f6, 0},
    {"f7", HostKey::f7, 0},
    {"f8", HostKey::f8, 0},
    {"f9", HostKey::f9, 0},
    {"f10", HostKey::f10, 0},
};

std::string lower(std::string text) {
  // Without the cast a negative char would be undefined behaviour in std::tolower.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line of a position, counted on from the last position asked: the
// parser only moves forward, so a long script is read in linear time.
struct LineCounter {
  const std::string& text;
  std::size_t counted = 0;
  int line = 1;
  // Positions must not go backwards, or the answer is the later line. A newline at position itself
  // is not counted: in "a\nb", at(1) is 1 and at(2) is 2.
  int at(std::size_t position) {
    for (; counted < position && counted < text.size(); ++counted) line += text[counted] == '\n';
    return line;
  }
};

// Headless, the virtual clock runs every tick of a wait, so a wait of years
// would never end; an hour before one key is far more than a script needs.
constexpr double kLongestWaitSeconds = 3600;

bool parse_seconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  // The first character must be a digit, which keeps out forms strtod would take, such as " 5",
  // "+5", ".5" and "inf". "1e999" overflows to infinity and fails isfinite.
  return *end == '\0' && std::isfinite(seconds) && seconds >= 0 &&
         std::isdigit(static_cast<unsigned char>(text[0]));
}

// A directive's whole text, from its brace on, for messages.
std::string directive_text(const std::string& body) { return "{" + body + "}"; }

std::filesystem::path shot_path(const std::string& name) {
  const std::filesystem::path folder(machine().files.in_play_folder(machine().script.shots_dir));
  std::error_code ignored;
  // A failure here is passed over, since the write into the folder then fails and carry_out
  // reports it.
  std::filesystem::create_directories(folder, ignored);
  return folder / name;
}

bool write_bytes(const std::filesystem::path& path, const void* bytes, std::size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  // fclose comes first so that the file is closed even after a short write; it can also fail
  // itself, when the last buffered bytes go out.
  return std::fclose(file) == 0 && written;
}

bool write_screen_image(const std::filesystem::path& path) {
  std::string bytes(reinterpret_cast<const char*>(kScreenImageHeader), kScreenImageHeaderBytes);
  bytes.append(reinterpret_cast<const char*>(machine().adapter.graphics), kScreenMemoryBytes);
  return write_bytes(path, bytes.data(), bytes.size());
}

bool write_text_screen(const std::filesystem::path& path) {
  std::string text;
  for (const auto& row : machine().adapter.text) {
    std::string line;
    for (uint16_t cell : row) {
      // The low byte of a cell is its character code; the attribute in the high byte is dropped.
      const uint8_t code = cell & 0xFF;
      line += code < 32 ? ' ' : static_cast<char>(code);
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return write_bytes(path, text.data(), text.size());
}

void carry_out(const ScriptItem& item) {
  bool written = true;
  std::filesystem::path path;
  switch (item.kind) {
    case ScriptItem::Kind::key:
      push_key(item.key);
      return;
    case ScriptItem::Kind::nothing:
      return;
    case ScriptItem::Kind::shot:
      path = shot_path(item.name + ".png");
      written = write_png(path.string(), render_frame(machine().adapter));
      break;
    case ScriptItem::Kind::dump:
      path = shot_path(item.name);
      written = write_screen_image(path);
      break;
    case ScriptItem::Kind::text:
      path = shot_path(item.name);
      written = write_text_screen(path);
      break;
  }
  // A failed write is only reported; the script goes on with its next item.
  if (!written) std::fprintf(stderr, "zun: cannot write %s\n", path.c_str());
}

}  // namespace

// On failure items keeps what was parsed before the error, so a caller that must not lose a
// running script parses into a vector of its own.
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  // Negative means no wait was given, which differs from {wait 0}: that makes a timed item, due at
  // once.
  double pending_wait_ms = -1;
  auto add = [&](ScriptItem item) {
    item.wait_ms = pending_wait_ms;
    pending_wait_ms = -1;
    items.push_back(std::move(item));
  };
  auto add_key = [&](uint16_t key) {
    ScriptItem item;
    item.key = key;
    add(item);
  };
  LineCounter lines{text};
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Line breaks and tabs only lay out the script and type nothing; the Enter key is {enter}.
    // Spaces are typed.
    if (c == '\n' || c == '\r' || c == '\t') {
      ++i;
      continue;
    }
    if (c != '{') {
      if (c < 32 || c > 126) {
        error = "line " + std::to_string(lines.at(i)) + ": the character code " +
                std::to_string(c) + " cannot be typed";
        return false;
      }
      add_key(translate_host_key(HostKey::character, static_cast<char>(c), false, false, false));
      ++i;
      continue;
    }
    // "{{" types one opening brace. A "}" outside a directive needs no doubling and is typed as it
    // stands.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      add_key(translate_host_key(HostKey::character, '{', false, false, false));
      i += 2;
      continue;
    }
    const std::size_t close = text.find('}', i);
    const std::size_t line_end = text.find('\n', i);
    // A directive must close on its own line. On the last line line_end is npos, the largest
    // value, so any brace found passes, and a missing one needs the test of its own.
    if (close == std::string::npos || close > line_end) {
      error = "line " + std::to_string(lines.at(i)) + ": a directive has no closing brace";
      return false;
    }
    const std::string body = text.substr(i + 1, close - i - 1);
    const int line = lines.at(i);
    i = close + 1;
    // "{ Shot  Title }" gives the name "shot" and the argument "Title": only the name is lowered,
    // so file names keep their case.
    const std::string inside = trimmed(body);
    const std::size_t space = inside.find_first_of(" \t");
    const std::string name = lower(inside.substr(0, space));
    const std::string argument = space == std::string::npos ? "" : trimmed(inside.substr(space));

    bool known = false;
    for (const NamedKey& named : kNamedKeys) {
      // A key name with an argument, as in {up 3}, does not match and ends as an unknown
      // directive.
      if (name == named.name && argument.empty()) {
        add_key(translate_host_key(named.key, named.character, false, false, false));
        known = true;
        break;
      }
    }
    if (known) continue;
    if (name == "wait") {
      double seconds = 0;
      if (!parse_seconds(argument, seconds)) {
        error = "line " + std::to_string(line) + ": " + directive_text(body) +
                " needs a number of seconds";
        return false;
      }
      // Waits in a row add up: {wait 1}{wait 2.5}a gives a 3500 ms. The max lifts the -1 of "no
      // wait" to 0 first, or the sum would be 1 ms short.
      pending_wait_ms = std::max(pending_wait_ms, 0.0) + seconds * 1000.0;
      // The sum is tested, not the single wait, so {wait 3600} passes but a {wait 1} right after
      // it is refused.
      if (pending_wait_ms > kLongestWaitSeconds * 1000.0) {
        error = "line " + std::to_string(line) + ": " + directive_text(body) +
                " makes a wait of more than 3600 seconds";
        return false;
      }
      continue;
    }
    ScriptItem item;
    if (name == "shot") {
      item.kind = ScriptItem::Kind::shot;
    } else if (name == "dump") {
      item.kind = ScriptItem::Kind::dump;
    } else if (name == "text") {
      item.kind = ScriptItem::Kind::text;
    } else {
      error = "line " + std::to_string(line) + ": unknown directive " + directive_text(body);
      return false;
    }
    if (argument.empty()) {
      error = "line " + std::to_string(line) + ": " + directive_text(body) + " needs a name";
      return false;
    }
    item.name = argument;
    add(item);
  }
  if (pending_wait_ms >= 0) {  // a last wait still holds the script open
    ScriptItem item;
    item.kind = ScriptItem::Kind::nothing;
    add(item);
  }
  return true;
}

bool read_key_script(const std::string& path, const std::string& opened_path,
                     std::vector<ScriptItem>& items, std::string& error) {
  std::ifstream in(opened_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // This tests in, which tells whether the file opened. An empty file sets the fail bit on text
  // instead, and counts as a script without items.
  if (!in) {
    error = "cannot read the key script " + path;
    return false;
  }
  if (!parse_key_script(text.str(), items, error)) {
    error = "key script " + path + ": " + error;
    return false;
  }
  return true;
}

namespace {
// last_arrival_ms stays as it is, so a wait at the head of the new items counts from the last
// arrival, not from the moment of appending.
void append_items(std::vector<ScriptItem> items) {
  KeyScript& script = machine().script;
  for (ScriptItem& item : items) script.items.push_back(std::move(item));
  script.idle_since_ms = -1;  // the script goes on, so it is not idle
}
}  // namespace

void append_script_key(uint16_t key) {
  ScriptItem item;
  // The key goes past the parser, so it must already be the translated code that push_key takes.
  item.key = key;
  append_items({item});
}

bool append_script_text(const std::string& text, std::string& error) {
  std::vector<ScriptItem> items;
  // Parsing into a local list first means that a faulty text appends nothing.
  if (!parse_key_script(text, items, error)) return false;
  append_items(std::move(items));
  return true;
}

double next_timed_script_ms() {
  const KeyScript& script = machine().script;
  // During a delivery deliver_script returns at once, so a due time given here would keep
  // pass_time_to looping on an item that never leaves the list.
  if (script.delivering || script.position >= script.items.size()) return kNever;
  const ScriptItem& item = script.items[script.position];
  // An item without a wait has no time of its own; it hangs on the program's look at the keyboard.
  if (item.wait_ms < 0) return kNever;
  return script.last_arrival_ms + item.wait_ms;
}

// An item with a wait arrives at its time whatever the program does; one
// without arrives when the program looks at an empty keyboard buffer. A
// directive right after another is carried out at the same moment.
void deliver_script(bool looking) {
  Machine& m = machine();
  KeyScript& script = m.script;
  if (script.delivering) return;
  script.delivering = true;
  bool after_directive = false;
  while (script.position < script.items.size()) {
    const ScriptItem& item = script.items[script.position];
    const bool directive = item.kind != ScriptItem::Kind::key;
    if (item.wait_ms >= 0) {
      const double due = script.last_arrival_ms + item.wait_ms;
      if (machine_now_ms() < due) break;
      // The due time is kept, not the present one, so lateness does not add up: with 500 ms waits
      // after 1000, an item delivered at 1507 still leaves the next due at 2000.
      script.last_arrival_ms = due;
    } else {
      // The buffer is counted afresh for each item, so once a key lies in it the next untimed key
      // stays back until the program has read it. In "a{shot x}b" the first look brings a, and a
      // look after a is read brings the shot and then b.
      const bool program_waits = looking && m.keyboard.buffer.count() == 0;
      if (!program_waits && !(directive && after_directive)) break;
      script.last_arrival_ms = machine_now_ms();
    }
    // The position moves on before the item is carried out, so the item already counts as taken
    // meanwhile. item refers into script.items, which an append may move, so it is not used after
    // carry_out.
    ++script.position;
    carry_out(item);
    after_directive = directive;
  }
  script.delivering = false;
}

}  // namespace pc
