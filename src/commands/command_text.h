// Small text helpers of the command interpreter: command-word matching,
// character counts, the refusal of a file name cut to fit a word, clock
// times typed with colons, and fixed-width texts of memory sizes and clock
// times (one static buffer each, overwritten by the next call).
#pragma once

#include <cstdint>

// 1 when `word` is `name` or a leading part of it (case-sensitive); an empty
// word selects every name.
int MatchCommandPrefix(const char* name, const char* word);

// How many bytes of `text` equal `character`.
int CountCharacter(const char* text, char character);

// For a command whose words name files, after the split of its line: a word
// cut to fit a token would name another file, so the command must do
// nothing. True, with the message printed, when the last split cut a word.
bool FileNameCut();

// Digits with ":" between fields, each ":" multiplying what came before by 60
// ("1:30" is 90). Any other character prints a message and is skipped. A time
// above `limit` gives -1.
int ParseColonTime(const char* text, int limit);

// A whole number typed for a setting: an optional "-", then digits only. True,
// with *value set, when it is one and lies in [low, high]; else false and
// *value unchanged.
bool ReadBoundedInt(const char* text, int64_t low, int64_t high, int* value);

// "%5d" below one unit, "%4dM" for exact multiples of the big unit, else
// "%4dK"; steps of 1024 when `base_1024` is non-zero, else of 1000.
const char* FormatSizeUnits(uint64_t value, int base_1024);

// "%3u:%02u": whole hours and the minutes within the hour.
const char* FormatHoursMinutes(uint32_t centiseconds);
