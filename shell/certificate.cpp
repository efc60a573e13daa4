#include "platform/pc.h"
#include "shell/shell.h"

void show_certificate() { run_menu(); }
