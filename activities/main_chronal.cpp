#include "activities/activities.h"
#include "platform/pc.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, run_chronal); }
