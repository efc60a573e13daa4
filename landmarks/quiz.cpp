#include "landmarks/landmarks.h"

int run_landmark(int, char**) { return 0; }
