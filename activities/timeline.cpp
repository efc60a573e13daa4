#include "activities/activities.h"

int run_chronal(int, char**) { return 0; }
