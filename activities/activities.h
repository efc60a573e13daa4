// Our own three activities beside the two quizzes, on the quiz run-time and
// Zun's stage: Terms (lexor), Zun's word book; Timeline (chronal), which
// state joined first; Your Life (mybio), my state and its neighbours on the
// map. Each keeps the hand-off of the quizzes: the names from out.dat, two
// numbers to in.dat.
#pragma once

#include <cstdint>

// Entries of the three programs; they take no arguments. Each returns the
// exit code.
int run_lexor(int argc, char** argv);
int run_chronal(int argc, char** argv);
int run_mybio(int argc, char** argv);

// ---------------------------------------------------------------------------
// Terms

// ---------------------------------------------------------------------------
// Timeline and Your Life: the 50 states and the years they joined the Union
