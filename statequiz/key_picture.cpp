/*
 * Defines the key picture's table of string pointers, all null here.
 */
#include "statequiz/statequiz.h"

const char* const kKeyPicture[kKeyPictureStrings] = {};
