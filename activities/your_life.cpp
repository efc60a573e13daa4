#include "activities/activities.h"

int run_mybio(int, char**) { return 0; }
