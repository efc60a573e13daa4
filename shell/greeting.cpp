#include "platform/pc.h"
#include "shell/shell.h"

void greet_player() {}
void say_goodbye() { pc::exit_program(8); }
