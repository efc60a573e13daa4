#include "platform/pc.h"
#include "shell/shell.h"

void run_menu() { pc::exit_program(0); }
