// How much of a processor geomenu takes while its name entry waits for the
// first letter, in the window: the goal is at most 0.2% of one core for the
// whole process. The key script's screenshot, taken when the entry first
// looks at the keyboard, says the wait has begun.
//
//   bench_name_idle [GAME_DIR]   (under X: tools/xvfb-run-window.sh -- ...)
#include "bench/window_idle.h"

int main(int argc, char** argv) {
  return bench_support::idle_bench_main(argc, argv,
                                        {.bench = "bench_name_idle",
                                         .program = "geomenu",
                                         .args = {},
                                         .needs = {"chrset.cpr"},
                                         .keys = "",
                                         .shot = "names",
                                         .waiting = "at the name entry"});
}
