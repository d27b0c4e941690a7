// Writing a move in standard algebraic notation: the shortest text that the
// move reader takes as this move alone (so reader and writer always agree),
// with "+" or "#" when it gives check or mate; the long form (Ng1f3, e7xd8=Q)
// when long_output is set.
//
// Who writes what: long_output: the main thread, by "output long|short".
// san_text is thread-local: each thread writes its own.
#pragma once

#include <cstdint>

#include "records/types.h"

struct SearchRecord;

constexpr int kSanTextSize = 12;

// The result of the calling thread's last MoveToSan; the next call on the
// same thread overwrites it, so a caller that keeps the text copies it.
extern thread_local char san_text[kSanTextSize];

// Moves are written in the long form when 1 or more.
extern int32_t long_output;

// Writes `move`, legal for side `wtm` in the position of `record` at `ply` and
// not yet made, into san_text and returns it. Move 0 gives "null". Uses
// scratch plies 65 and 66 and move_list from entry 4800 on; the position is
// unchanged on return.
const char* MoveToSan(SearchRecord* record, int ply, int wtm, Move move);
