// Short texts of times (centiseconds), scores (centipawns, shown from White's
// side) and counts for search output, kibitz lines and replies. Each formatter
// owns one buffer per thread: its text stays valid until the same thread
// calls the same formatter again.
#pragma once

#include <cstdint>

// "%6.2f" seconds below a minute, else "%3u:%02u" minutes and seconds.
const char* FormatTimeWide(uint32_t centiseconds);
// "%.2f" seconds below a minute, else "%u:%02u".
const char* FormatTimeCompact(uint32_t centiseconds);
// "%7.2f" pawns, or the mate and open-bound forms, seven or eight wide.
const char* FormatScoreWide(int32_t score, int32_t wtm);
// "%+.2f" pawns, or "Mate", "Mat%.2d", "+infnty" with the winner's sign.
const char* FormatScoreCompact(int32_t score, int32_t wtm);
// "%d" below 1000, "%dK" below a million, else "%.1fM".
const char* FormatKiloMega(uint64_t count);

// A count as typed: one or more digits and nothing else.
bool IsDigitsOnly(const char* text);
// Digits with at most one "." among them (at least one digit), nothing else.
bool IsPlainDecimal(const char* text);

// Copies `text` into a buffer of `size` bytes, cut to fit and terminated.
// Returns false when the text had to be cut.
bool CopyBounded(char* buffer, int size, const char* text);
