// landmark, the landmarks quiz: a clue names two places of a state, the
// player picks the state from three, and Zun throws the answer disc at a
// goal; the score goes to in.dat.
#pragma once

#include <cstdint>

// Entry of the program; takes no arguments. Returns the exit code.
int run_landmark(int argc, char** argv);

// ---------------------------------------------------------------------------
// The question table: each row a clue and its state, split at the comma.

constexpr int kQuestionRows = 50;
extern const char* const kQuestionTable[kQuestionRows];

// ---------------------------------------------------------------------------
// The fourteen pictures of ZUNDATA.DAT, in the file's order: the rectangle
// whose get_image gives each array its width word, and how many numbers of
// the file go into its words 1, 2, ... (the height, then pixel words).

constexpr char kPictureFile[] = "ZUNDATA.DAT";
constexpr int kPictureCount = 14;
struct picture_slot {
  const char* name;
  int16_t x1, y1, x2, y2;
  int16_t numbers;
};
constexpr picture_slot kPictureSlots[kPictureCount] = {
    {"host frame 1", 10, 63, 52, 114, 273},      {"host frame 2", 57, 63, 99, 114, 281},
    {"host frame 3", 107, 63, 151, 114, 298},    {"host frame 4", 151, 63, 193, 114, 279},
    {"host frame 5", 204, 63, 247, 114, 265},    {"host frame 6", 250, 63, 292, 114, 275},
    {"host frame 7", 15, 136, 57, 188, 252},     {"held item", 105, 138, 115, 150, 20},
    {"board top bar", 128, 4, 302, 10, 155},     {"board side bar", 128, 11, 136, 75, 99},
    {"board bottom bar", 128, 76, 302, 83, 177}, {"launcher", 60, 166, 94, 188, 103},
    {"goal post", 197, 168, 205, 181, 22},       {"goal base", 197, 182, 248, 187, 40},
};
constexpr int kPictureNumbers = 2539;  // all the numbers the file must hold
