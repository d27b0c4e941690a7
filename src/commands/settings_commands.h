// Personality files, evaluation terms, skill, draw score and the four
// directory settings. A personality file is command lines: "personality
// save" writes the skill, the search extensions, the null-move reductions
// and every evaluation term; "personality load" runs the lines back.
//
// Who writes what: the main thread only, while "personality load" runs its
// lines.
#pragma once

#include <cstdint>

// 1 while "personality load" runs the lines of a file: the settings commands
// it runs then keep their confirmations to themselves.
extern int32_t loading_personality;

// Makes one line of a personality file, as read (at most kLineSize - 1
// bytes, its newline kept), the command line it runs: the line ends at its
// newline or at an "->" (the term names a saved file shows), and its first
// carriage return becomes a blank.
void PreparePersonalityLine(char* line);
