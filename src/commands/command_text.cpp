/*
 * Matches, parses and formats the short texts that commands take and print. Both number parsers
 * gather digits in 64 bits and test the size as they go, so long input cannot overflow. They
 * differ on a bad character: ReadBoundedInt refuses the whole word, while ParseColonTime reports
 * it and reads on.
 */
#include "commands/command_text.h"

#include <cstdio>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "records/shared.h"

int MatchCommandPrefix(const char* name, const char* word) {
  size_t length = std::strlen(word);
  return length <= std::strlen(name) && std::strncmp(name, word, length) == 0 ? 1 : 0;
}

int CountCharacter(const char* text, char character) {
  int count = 0;
  for (; *text != '\0'; text++)
    if (*text == character) count++;
  return count;
}

bool FileNameCut() {
  if (!token_cut) return false;
  PrintMasked(PRINT_ALWAYS, "ERROR.  file name longer than %d characters, nothing done.\n", kTokenSize - 1);
  return true;
}

int ParseColonTime(const char* text, int limit) {
  // 64 bits and a stop at the limit: no field or product can overflow.
  int64_t value = 0;
  int64_t field = 0;
  bool too_large = false;
  for (; *text != '\0'; text++) {
    if (*text >= '0' && *text <= '9') {
      field = field * 10 + (*text - '0');
    } else if (*text == ':') {
      // Each colon closes a field: "1:30:15" makes value 1, then 90, and the last field after the
      // loop gives 90 * 60 + 15 = 5415.
      value = value * 60 + field;
      field = 0;
    } else {
      PrintMasked(PRINT_ALWAYS, "illegal character in time, please re-enter\n");
    }
    if (value > limit || field > limit) {
      too_large = true;
      // Reading goes on from zero so that later illegal characters are still reported; too_large
      // keeps the verdict.
      value = field = 0;
    }
  }
  const int64_t total = value * 60 + field;
  return too_large || total > limit ? -1 : static_cast<int>(total);
}

bool ReadBoundedInt(const char* text, int64_t low, int64_t high, int* value) {
  const bool negative = *text == '-';
  if (negative) text++;
  if (*text == '\0') return false;
  int64_t magnitude = 0;
  for (; *text != '\0'; text++) {
    if (*text < '0' || *text > '9') return false;
    magnitude = magnitude * 10 + (*text - '0');
    // Stopping here keeps the later cast to int in range. It also refuses -2147483648, whatever
    // `low` allows.
    if (magnitude > INT32_MAX) return false;
  }
  const int64_t number = negative ? -magnitude : magnitude;
  if (number < low || number > high) return false;
  *value = static_cast<int>(number);
  return true;
}

const char* FormatSizeUnits(uint64_t value, int base_1024) {
  static char buffer[32];
  uint64_t unit = base_1024 ? 1024 : 1000;
  uint64_t big = unit * unit;
  // With steps of 1024, 3145728 prints as 3M, but 1572864 is no whole multiple and prints as
  // 1536K. The K form drops the remainder.
  if (value >= big && value % big == 0)
    std::snprintf(buffer, sizeof buffer, "%4dM", static_cast<int32_t>(value / big));
  else if (value < unit)
    std::snprintf(buffer, sizeof buffer, "%5d", static_cast<int32_t>(value));
  else
    std::snprintf(buffer, sizeof buffer, "%4dK", static_cast<int32_t>(value / unit));
  return buffer;
}

const char* FormatHoursMinutes(uint32_t centiseconds) {
  static char buffer[16];
  // An hour is 360000 centiseconds and a minute 6000, so 549000 gives "  1:31"; the odd seconds
  // are dropped.
  std::snprintf(buffer, sizeof buffer, "%3u:%02u", centiseconds / 360000, (centiseconds / 6000) % 60);
  return buffer;
}
