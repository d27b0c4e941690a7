/*
 * Opens test files and reads them line by line, with the line ends removed.
 */
#include "tools/test_file.h"

#include <cstring>

#include "base/input.h"
#include "base/output.h"

bool ReadTestLine(FILE* file, char* line) {
  if (std::fgets(line, kLineSize, file) == nullptr) return false;
  if (char* newline = std::strchr(line, '\n')) *newline = '\0';
  // A line ending in "\r\n" thus keeps a trailing blank.
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
  return true;
}

FILE* OpenTestFile(const char* name) {
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    PrintConsole("file %s does not exist.\n", name);
    FlushConsole();
  }
  return file;
}
