#include <cstdlib>

#include "driver/driver.h"

// Through exit, not a return: in a browser, main returning after the game's
// first wait for the page ends nothing, and exit also tells the page.
int main(int argc, char** argv) { std::exit(run_zungeo(argc, argv)); }
