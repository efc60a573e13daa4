// Host keys as the PC keyboard and BIOS give them: scan code << 8 | character.
#include <cctype>
#include <cstring>

#include "platform/host/backend.h"
#include "platform/pc.h"

namespace pc {
namespace {

// Scan codes of the main keys, by the character they type unshifted and
// shifted (US layout).
struct MainKey {
  uint8_t scan;
  char plain;
  char shifted;
};

// Apart from the space, which fills both columns of its row, each character stands in one place
// only, so the first match in translate_character() settles the key.
const MainKey kMainKeys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Keypad keys: scan code, the digit or sign with Num Lock, and the key
// without it (0: no key on function 0).
struct KeypadKey {
  HostKey key;
  // The same codes translate_host_key() gives the separate cursor and editing keys: keypad_7 and
  // home are both 0x47.
  uint8_t scan;
  char numeric;
  // False for keypad_5 alone, which gives no key when its digit is not wanted.
  bool has_plain;
};

const KeypadKey kKeypadKeys[] = {
    {HostKey::keypad_7, 0x47, '7', true},      {HostKey::keypad_8, 0x48, '8', true},
    {HostKey::keypad_9, 0x49, '9', true},      {HostKey::keypad_4, 0x4B, '4', true},
    {HostKey::keypad_5, 0x4C, '5', false},     {HostKey::keypad_6, 0x4D, '6', true},
    {HostKey::keypad_1, 0x4F, '1', true},      {HostKey::keypad_2, 0x50, '2', true},
    {HostKey::keypad_3, 0x51, '3', true},      {HostKey::keypad_0, 0x52, '0', true},
    {HostKey::keypad_period, 0x53, '.', true},
};

// key(0x1E, 'a') is 0x1E61. The mask keeps a negative character from spilling its sign bits over
// the scan code.
uint16_t key(int scan, int character) {
  return static_cast<uint16_t>(scan << 8 | (character & 0xFF));
}

// Shift is not passed in because c already shows it: 'a' gives 0x1E61 and 'A' gives 0x1E41, with
// the same scan code.
uint16_t translate_character(char c, bool ctrl) {
  const unsigned char code = static_cast<unsigned char>(c);
  // Only printable ASCII has a key here. The unsigned copy makes a char with its high bit set
  // count as above 126, not as negative.
  if (code < 32 || code > 126) return 0;
  for (const MainKey& main : kMainKeys) {
    if (c != main.plain && c != main.shifted) continue;
    if (!ctrl) return key(main.scan, code);
    // Ctrl with a letter gives 1 to 26, the same for either case: Ctrl+C is 'C' - 'A' + 1 = 3, so
    // 0x2E03.
    if (std::isalpha(code)) return key(main.scan, std::toupper(code) - 'A' + 1);
    switch (c) {  // the few other keys that give a code with Ctrl
      case '2':
      case '@':
        // The character is 0 but the scan code is not, so the result, 0x0300, is still told apart
        // from 0, which means no key.
        return key(0x03, 0);
      case '6':
      case '^':
        return key(0x07, 0x1E);
      case '-':
      case '_':
        return key(0x0C, 0x1F);
      case '[':
        return key(0x1A, 0x1B);
      case ']':
        return key(0x1B, 0x1D);
      case '\\':
        return key(0x2B, 0x1C);
      case ' ':
        return key(0x39, ' ');
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace

// Returns 0 when the key gives nothing, which push_host_key() then leaves out. Num Lock matters
// only to the keys in kKeypadKeys, and a character key ignores the shift argument.
uint16_t translate_host_key(HostKey host, char c, bool shift, bool ctrl, bool num_lock) {
  switch (host) {
    case HostKey::character:
      return translate_character(c, ctrl);
    case HostKey::enter:
    case HostKey::keypad_enter:
      // Both Enter keys give the same value, so a program can't tell which was pressed.
      return ctrl ? key(0x1C, 0x0A) : key(0x1C, 0x0D);
    case HostKey::escape:
      return key(0x01, 0x1B);
    case HostKey::backspace:
      return ctrl ? key(0x0E, 0x7F) : key(0x0E, 0x08);
    case HostKey::tab:
      // Shift+Tab is known by its character 0: 0x0F00 against 0x0F09 for Tab alone.
      return shift ? key(0x0F, 0) : key(0x0F, 0x09);
    case HostKey::up:
      return key(0x48, 0);
    case HostKey::down:
      return key(0x50, 0);
    case HostKey::left:
      // With Ctrl it is the scan code that changes, since the character is 0 either way.
      return ctrl ? key(0x73, 0) : key(0x4B, 0);
    case HostKey::right:
      return ctrl ? key(0x74, 0) : key(0x4D, 0);
    case HostKey::del:
      return key(0x53, 0);
    case HostKey::insert:
      return key(0x52, 0);
    case HostKey::home:
      return ctrl ? key(0x77, 0) : key(0x47, 0);
    case HostKey::end:
      return ctrl ? key(0x75, 0) : key(0x4F, 0);
    case HostKey::page_up:
      return ctrl ? key(0x84, 0) : key(0x49, 0);
    case HostKey::page_down:
      return ctrl ? key(0x76, 0) : key(0x51, 0);
    case HostKey::keypad_plus:
      return key(0x4E, '+');
    case HostKey::keypad_minus:
      return key(0x4A, '-');
    case HostKey::keypad_multiply:
      return key(0x37, '*');
    case HostKey::keypad_divide:
      // Equal to what the main '/' key gives, 0x352F, whereas the keypad's '*' differs from the
      // main one by its scan code.
      return key(0x35, '/');
    default:
      break;
  }
  // Needs f1 to f10 to be consecutive in HostKey. For F3, n is 2: 0x3D00 plain, 0x5600 with Shift,
  // 0x6000 with Ctrl, and Ctrl wins when both are held.
  if (host >= HostKey::f1 && host <= HostKey::f10) {
    const int n = static_cast<int>(host) - static_cast<int>(HostKey::f1);
    if (ctrl) return key(0x5E + n, 0);
    if (shift) return key(0x54 + n, 0);
    return key(0x3B + n, 0);
  }
  for (const KeypadKey& pad : kKeypadKeys) {
    if (pad.key != host) continue;
    // For keypad_7, Num Lock or Shift alone gives 0x4737; both together, or neither, give 0x4700.
    // Ctrl changes nothing here.
    if (num_lock != shift) return key(pad.scan, pad.numeric);  // Shift inverts Num Lock
    return pad.has_plain ? key(pad.scan, 0) : 0;
  }
  return 0;
}

// True means that the host key stands for a PC key, not that it was stored: push_key() may still
// drop it from a full buffer.
bool push_host_key(uint16_t key) {
  if (key == 0) return false;
  push_key(key);
  return true;
}

}  // namespace pc
