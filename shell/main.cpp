/*
 * Starts the menu program by handing shell::run_geomenu to pc::run_program and returning its
 * result.
 */
#include "platform/pc.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return pc::run_program(argc, argv, shell::run_geomenu); }
