// Timer ticks as a flag set by a hook on interrupt 1Ch, and speaker tones
// through timer channel 2.
#include "platform/pc.h"
#include "shell/shell.h"

namespace shell {

volatile uint16_t tick_flag = 0;
uint16_t hook_installed = 0;

namespace {

pc::InterruptHandler previous_tick_handler = nullptr;

}  // namespace

// The equal-tempered scale from C of octave 0 to B of octave 7, to two
// decimals, with A of octave 4 at 440 Hz.
const float note_table[8][12] = {
    {16.35f, 17.32f, 18.35f, 19.45f, 20.60f, 21.83f, 23.12f, 24.50f, 25.96f, 27.50f, 29.14f,
     30.87f},
    {32.70f, 34.65f, 36.71f, 38.89f, 41.20f, 43.65f, 46.25f, 49.00f, 51.91f, 55.00f, 58.27f,
     61.74f},
    {65.41f, 69.30f, 73.42f, 77.78f, 82.41f, 87.31f, 92.50f, 98.00f, 103.83f, 110.00f, 116.54f,
     123.47f},
    {130.81f, 138.59f, 146.83f, 155.56f, 164.81f, 174.61f, 185.00f, 196.00f, 207.65f, 220.00f,
     233.08f, 246.94f},
    {261.63f, 277.18f, 293.66f, 311.13f, 329.63f, 349.23f, 369.99f, 392.00f, 415.30f, 440.00f,
     466.16f, 493.88f},
    {523.25f, 554.37f, 587.33f, 622.25f, 659.26f, 698.46f, 739.99f, 783.99f, 830.61f, 880.00f,
     932.33f, 987.77f},
    {1046.50f, 1108.73f, 1174.66f, 1244.51f, 1318.51f, 1396.91f, 1479.98f, 1567.98f, 1661.22f,
     1760.00f, 1864.66f, 1975.53f},
    {2093.00f, 2217.46f, 2349.32f, 2489.02f, 2637.02f, 2793.83f, 2959.96f, 3135.96f, 3322.44f,
     3520.00f, 3729.31f, 3951.07f},
};

void tick_handler() {
  tick_flag = 1;
  // Every tick goes on to whoever had the vector before us.
  if (previous_tick_handler != nullptr) previous_tick_handler();
}

void install_tick_hook() {
  if (hook_installed != 0) return;
  previous_tick_handler = pc::get_interrupt_vector(pc::kUserTimerVector);
  pc::set_interrupt_vector(pc::kUserTimerVector, tick_handler);
  hook_installed = 1;
}

void remove_tick_hook() {
  if (hook_installed == 0) return;
  pc::set_interrupt_vector(pc::kUserTimerVector, previous_tick_handler);
  hook_installed = 0;
}

void wait_ticks(int16_t n) {
  if (hook_installed == 0) return;
  tick_flag = 0;
  while (n > 0) {
    if (tick_flag != 0) {
      tick_flag = 0;
      --n;
    } else {
      pc::halt();  // the next interrupt is the earliest the flag can change
    }
  }
}

void play_note(int16_t semitone, int16_t octave, int16_t duration) {
  if (semitone < 0 || semitone > 11 || octave < 0 || octave > 7) return;
  const double frequency = note_table[octave][semitone];
  speaker_on(static_cast<uint16_t>(pc::kTimerInputHz / frequency));
  busy_wait(duration);
  speaker_off();
}

void speaker_on(uint16_t divisor) {
  pc::port_out(pc::kPortTimerMode, pc::kTimer2SquareWave);
  pc::port_out(pc::kPortTimer2Data, static_cast<uint8_t>(divisor & 0xFF));
  pc::port_out(pc::kPortTimer2Data, static_cast<uint8_t>(divisor >> 8));
  pc::port_out(pc::kPortSpeakerGate, pc::port_in(pc::kPortSpeakerGate) | pc::kSpeakerGateBits);
}

void speaker_off() {
  pc::port_out(pc::kPortSpeakerGate, pc::port_in(pc::kPortSpeakerGate) & ~pc::kSpeakerGateBits);
}

void busy_wait(int16_t n) {
  constexpr long kIterationsPerPass = 501;
  if (n <= 0) return;
  pc::spend_loop_iterations(kIterationsPerPass * n);
}

void sweep_tone(int32_t start, int32_t end, int32_t step, int16_t passes) {
  if (step == 0) return;  // would never end
  constexpr long kInnerIterations = 51;
  for (int32_t d = start; step > 0 ? d <= end : d >= end; d += step) {
    speaker_on(static_cast<uint16_t>(d));
    pc::spend_loop_iterations(kInnerIterations * (static_cast<long>(passes) + 1));
  }
  speaker_off();
}

}  // namespace shell
