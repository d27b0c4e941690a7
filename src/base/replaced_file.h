// Files a command writes whole ("savegame", "savepos", "personality save",
// "evaluation save", a copy of the log): the text goes to a new
// file beside the target, and only once every write, the flush to the disk
// and the close have worked is it renamed over the target. A process killed
// at any moment leaves the target as it was or as written, never half; a
// failure is said, the new file removed and the old one kept.
#pragma once

#include <cstdio>

constexpr int kReplacementPathSize = 4096 + 16;
constexpr int kReplacementBufferSize = 1 << 16;

struct ReplacedFile {
  FILE* stream = nullptr;
  char temporary[kReplacementPathSize] = "";
  char target[kReplacementPathSize] = "";
  char buffer[kReplacementBufferSize];  // the stream's, until it is closed
};

// Opens the new file beside `target` and returns its stream; null when it
// cannot be made (or `target` exists and may not be written).
FILE* BeginReplacement(ReplacedFile* file, const char* target);

// Finishes the file: true when the target now holds it whole. Otherwise
// prints "ERROR.  unable to write <name>: <reason>", removes the new file and
// leaves the target untouched.
bool FinishReplacement(ReplacedFile* file, const char* name);
