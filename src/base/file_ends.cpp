/*
 * Compares a few bytes at either end of a file read in binary mode; one that cannot be opened
 * gives false.
 */
#include "base/file_ends.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr long kTailBytes = 64;

}  // namespace

bool FileBeginsWith(const char* path, const char* start) {
  const size_t length = std::strlen(start);
  char head[kTailBytes] = "";
  if (length >= sizeof head) return false;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const size_t got = std::fread(head, 1, length, file);
  std::fclose(file);
  // Only the bytes got are compared: a file holding just "ex" matches "exit", an empty one does
  // not.
  return got > 0 && std::memcmp(head, start, got) == 0;
}

bool FileEndsWith(const char* path, const char* end) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char tail[kTailBytes + 1] = "";
  size_t got = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    const long from = size > kTailBytes ? size - kTailBytes : 0;
    if (size > 0 && std::fseek(file, from, SEEK_SET) == 0)
      got = std::fread(tail, 1, static_cast<size_t>(size - from), file);
  }
  std::fclose(file);
  tail[got] = '\0';
  // This test must come before the stripping below, which would remove the newline it looks for.
  if (std::strcmp(end, "\n") == 0) return got > 0 && tail[got - 1] == '\n';
  while (got > 0 && std::strchr(" \t\r\n", tail[got - 1]) != nullptr) tail[--got] = '\0';
  // A whole word: "exit" at the end, not the end of another word.
  const size_t length = std::strlen(end);
  if (got < length || std::memcmp(tail + got - length, end, length) != 0) return false;
  // For "exit", the text "1-0 exit" has got 8 and a blank at tail[3], so true; "noexit" has 'o'
  // before the word, so false.
  return got == length || std::strchr(" \t\r\n", tail[got - length - 1]) != nullptr;
}
