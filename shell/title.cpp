#include "shell/shell.h"

void run_title() {}
void enter_names() {}
