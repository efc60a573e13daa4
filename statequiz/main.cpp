#include "platform/pc.h"
#include "statequiz/statequiz.h"

// The result of pc::run_program becomes the exit code of the process.
int main(int argc, char** argv) { return pc::run_program(argc, argv, run_zunstate); }
