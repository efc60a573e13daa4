#include "activities/activities.h"
#include "platform/pc.h"

// Tells the driver that the program file of this name is this one, which it
// may run through its entry instead of as a child process.
[[gnu::used]] const char kProgramMark[] = ZUN_PROGRAM_MARK("chronal");

int main(int argc, char** argv) { return pc::run_program(argc, argv, run_chronal); }
