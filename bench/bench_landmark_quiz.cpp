// How much of a processor landmark takes in the window while a question
// waits for a choice, and while a throw plays out. A question polls the
// keyboard and halts the PC until its next interrupt, so its own thread
// should stay under 1% of one core; a throw redraws the screen all along
// (the disc hops, Zun carries it, the launcher rumbles, the disc flies and
// lands), so the window's drawing threads and the X server count there. In a
// scratch game folder the key script asks for three questions; its
// screenshot, taken when the first question first looks at the keyboard,
// says the wait has begun. For the throw the script answers 1 s later, when
// the measurement starts; in the window the verdict shows 5.5-6 s after the
// answer, so 5 s of measurement are all throw.
//
//   bench_landmark_quiz [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#include "bench/window_idle.h"

int main(int argc, char** argv) {
  const bench_support::IdleRun at_question{.bench = "bench_landmark_quiz",
                                           .program = "landmark",
                                           .args = {},
                                           .needs = {"ZUNDATA.DAT"},
                                           .keys = "3{enter}",
                                           .shot = "question",
                                           .waiting = "at a question",
                                           .out_dat = "Ann\r\nLee\r\n2\r\n"};
  bench_support::IdleRun throwing = at_question;
  throwing.waiting = "during a throw";
  throwing.after_shot = "{wait 1}a";
  throwing.measure_for = 5.0;
  return bench_support::idle_bench_main(argc, argv, {at_question, throwing});
}
