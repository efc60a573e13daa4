// How much of a processor zunstate takes while a question waits for typing,
// in the window: the goal is at most 0.2% of one core for the whole
// process. The quiz polls the keyboard and halts the PC until its next
// interrupt when no key is there. In a scratch game folder the key script
// declines the instructions and asks for the states by name; its
// screenshot, taken when the first question first looks at the keyboard,
// says the wait has begun.
//
//   bench_quiz_idle [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#include "bench/window_idle.h"

int main(int argc, char** argv) {
  return bench_support::idle_bench_main(argc, argv,
                                        {.bench = "bench_quiz_idle",
                                         .program = "zunstate",
                                         .args = {},
                                         .needs = {"outline.PIC"},
                                         .keys = "n{enter}1{enter}",
                                         .shot = "question",
                                         .waiting = "at a question"});
}
