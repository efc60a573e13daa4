// Music strings and tones, sequenced on the PC's clock through its queue of
// background tones.
#include <cctype>
#include <cmath>
#include <string>

#include "platform/pc.h"
#include "quizkit/quizkit.h"
#include "quizkit/runtime_parts.h"

namespace quizkit {

namespace {

constexpr double kLargestTicks = 65535;
constexpr double kLowestDivisor = 1;
constexpr double kHighestDivisor = 65535;
constexpr int kMinuteMs = 60000;
constexpr int kQuarterNotesInWhole = 4;
constexpr int kSemitones = 12;
constexpr int kHighestNote = 84;
constexpr int kHighestOctave = 6;
// Note 46 is the A of 440 Hz: octave 3's tenth note.
constexpr int kPitchNote = 46;
constexpr double kPitchHz = 440.0;

struct range {
  long low;
  long high;
};
constexpr range kLengthRange{1, 64};
constexpr range kTempoRange{32, 255};
constexpr range kOctaveRange{0, kHighestOctave};
constexpr range kNoteRange{0, kHighestNote};

// Semitones of the letters c d e f g a b above the octave's C.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g

// The music state lasts from one string to the next, as players expect.
bool background = false;
int note_length = 4;
int tempo = 120;
int octave = 4;

void queue_note(int note, int length, int dots) {
  double ms = static_cast<double>(kQuarterNotesInWhole) / length * kMinuteMs / tempo;
  for (int i = 0; i < dots; ++i) ms *= 1.5;
  int divisor = 0;
  if (note > 0) {
    const double hz =
        kPitchHz * std::pow(2.0, (note - kPitchNote) / static_cast<double>(kSemitones));
    divisor = static_cast<int>(std::lround(pc::kTimerInputHz / hz));
  }
  pc::queue_tone(divisor, ms);
}

struct music_reader : command_reader {
  // Digits within the range; false when none stand there or out of range.
  bool number(range allowed, long& value) {
    if (!digit_here()) return false;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      if (value <= allowed.high) value = value * 10 + (text[at] - '0');
      ++at;
    }
    return value >= allowed.low && value <= allowed.high;
  }
  int dots() {
    int count = 0;
    while (peek() == '.') {
      ++count;
      ++at;
    }
    return count;
  }
};

// Carries out one command; false when the string cannot be read on.
bool music_command(music_reader& in) {
  const char letter = in.peek();
  ++in.at;
  long value = 0;
  switch (letter) {
    case 'm': {
      const char kind = in.peek();
      ++in.at;
      if (kind == 'b') {
        background = true;
      } else if (kind == 'f') {
        background = false;
      } else if (kind != 'n' && kind != 'l' && kind != 's') {
        return false;  // n, l and s name articulations that the tones keep as written
      }
      return true;
    }
    case 'l':
      if (!in.number(kLengthRange, value)) return false;
      note_length = static_cast<int>(value);
      return true;
    case 't':
      if (!in.number(kTempoRange, value)) return false;
      tempo = static_cast<int>(value);
      return true;
    case 'o':
      if (!in.number(kOctaveRange, value)) return false;
      octave = static_cast<int>(value);
      return true;
    case '>':
      if (octave < kHighestOctave) ++octave;
      return true;
    case '<':
      if (octave > 0) --octave;
      return true;
    case 'n':
      if (!in.number(kNoteRange, value)) return false;
      queue_note(static_cast<int>(value), note_length, in.dots());
      return true;
    case 'p':
      if (!in.number(kLengthRange, value)) return false;
      queue_note(0, static_cast<int>(value), in.dots());
      return true;
    default:
      break;
  }
  if (letter < 'a' || letter > 'g') return false;
  int note = octave * kSemitones + kLetterSemitone[letter - 'a'] + 1;
  const char accidental = in.peek();
  if (accidental == '#' || accidental == '+') {
    ++note;
    ++in.at;
  } else if (accidental == '-') {
    --note;
    ++in.at;
  }
  if (note < 1 || note > kHighestNote) return false;
  int length = note_length;
  if (in.digit_here()) {
    if (!in.number(kLengthRange, value)) return false;
    length = static_cast<int>(value);
  }
  queue_note(note, length, in.dots());
  return true;
}

}  // namespace

void reset_music() {
  background = false;
  note_length = 4;
  tempo = 120;
  octave = 4;
}

void play_tune(const std::string& music) {
  music_reader in{{music}};
  while (in.more()) {
    const std::size_t start = in.at;
    if (!music_command(in)) {
      print_notice("Error: bad music command at character " + std::to_string(start + 1));
      break;
    }
  }
  if (!background) pc::wait_for_queued_tones();
}

void play_tone(double hertz, double ticks) {
  if (!(ticks > 0)) ticks = 0;  // NaN too
  if (ticks > kLargestTicks) ticks = kLargestTicks;
  const double ms = ticks * 1000.0 / kToneTicksPerSecond;
  // A pitch the timer cannot make sounds as a rest of the same length.
  int divisor = 0;
  if (hertz > 0 && std::isfinite(hertz)) {
    const double exact = pc::kTimerInputHz / hertz;
    if (exact >= kLowestDivisor - 0.5 && exact < kHighestDivisor + 0.5) {
      divisor = static_cast<int>(std::lround(exact));
    }
  }
  pc::queue_tone(divisor, ms);
  pc::wait_for_queued_tones();
}

void beep() { print_text("\a"); }

}  // namespace quizkit
