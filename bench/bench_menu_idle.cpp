// How much of a processor geomenu takes while the garage menu blinks and
// waits for the player, in the window: the goal is at most 0.6% of one
// core for the whole process. A return run in a scratch game folder takes
// the certificate with a key and declines the printout; the key script's
// screenshot, taken when the menu first looks at the keyboard, says the
// blink loop has begun.
//
//   bench_menu_idle [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#include "bench/window_idle.h"

int main(int argc, char** argv) {
  return bench_support::idle_bench_main(argc, argv,
                                        {.bench = "bench_menu_idle",
                                         .program = "geomenu",
                                         .args = {"1"},
                                         .needs = {"chrset.cpr"},
                                         .keys = "xn",
                                         .shot = "menu",
                                         .waiting = "in the menu"});
}
