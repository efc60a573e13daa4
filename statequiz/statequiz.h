// zunstate, the states quiz: the 48 contiguous states on an outline map,
// asked by name, capital or abbreviation; the score goes to in.dat.
#pragma once

#include <cstdint>

// Entry of the program; takes no arguments. Returns the exit code.
int run_zunstate(int argc, char** argv);

// ---------------------------------------------------------------------------
// The state table: names and capitals in capitals with single blanks, and the
// point on the map that is both the capital's place and the seed of the
// state's fill.

constexpr int kStateCount = 48;
struct state_row {
  const char* name;
  int16_t x;
  int16_t y;
  const char* capital;
  const char* abbreviation;
};
extern const state_row kStateRows[kStateCount];

// The map picture's file.
constexpr char kMapFile[] = "outline.PIC";
