// The text files of the test tools (test suites, EPD files and the
// evaluation test): opening them, and reading them one line at a time as
// the command line buffer holds one.
#pragma once

#include <cstdio>

// Reads one line of at most kLineSize - 1 characters into `line` (at least
// kLineSize bytes; a longer line goes on as the next one): the first newline
// is cut and the first carriage return made a blank. False at the end of the
// file.
bool ReadTestLine(FILE* file, char* line);

// Opens a test file for reading; null after "file %s does not exist." on
// standard output when it cannot be opened.
FILE* OpenTestFile(const char* name);
