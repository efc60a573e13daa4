// What the run-time's files share among themselves. Private to quizkit/.
#pragma once

#include <string>

// A one-line notice on the console that does not end the program, for a
// draw or music string the run-time cannot read.
void print_notice(const std::string& text);
// Clipped filled rectangle with its corners in either order.
void fill_rectangle(long long x1, long long y1, long long x2, long long y2, int colour);

// Each part's state as a program starts with it.
void reset_turtle();
void reset_music();
void reset_files();
