#include "activities/activities.h"

int run_lexor(int, char**) { return 0; }
