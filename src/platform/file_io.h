// Byte positions of large files: seeks and lengths with 64-bit offsets, so
// table files of any size are reached in one step.
#pragma once

#include <cstdint>
#include <cstdio>

// Puts the stream at byte `position` from the start; false when that fails.
bool SeekStreamTo(FILE* stream, uint64_t position);

// Bytes from the stream's position to its end, the position kept; -1 when
// the stream cannot tell (a pipe).
int64_t StreamBytesLeft(FILE* stream);
