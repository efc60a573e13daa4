#include "statequiz/statequiz.h"

int run_zunstate(int, char**) { return 0; }
