// Search, hash and thread settings: the hash table sizes, the thread count
// and split parameters, extensions and reductions, output noise, the root
// move restriction, pondering, swindle, trace and play mode. This header
// offers the adaptive hash sizing that "level" applies and the size reader.
//
// Who writes what: the main thread only, by the "adaptive" command; "level"
// reads them.
#pragma once

#include <cstdint>

#include "records/search_record.h"

// Applies a thread count that "mt" was given while the engine thought; the
// game loop calls it between searches.
void ApplyPendingThreadCount();

// "adaptive": expected nodes per second (0: off) and the bounds, in bytes,
// of the two hash tables.
extern int32_t adaptive_nps;
extern uint64_t adaptive_hash_min;
extern uint64_t adaptive_hash_max;
extern uint64_t adaptive_pawn_hash_min;
extern uint64_t adaptive_pawn_hash_max;

// "level" with adaptive sizing on (adaptive_nps not 0): sizes the
// transposition table to the nodes the time per move buys, within the
// adaptive bounds, and the pawn table to the same place within its bounds,
// through nested "hash=" and "hashp=" lines. Between searches only.
void ApplyAdaptiveHashSizes(SearchRecord* root);

// A size as typed: the leading integer (optional sign), times 1024 when the
// word holds "K" or "k", times 1048576 when it holds "M" or "m". False when
// the result does not fit a signed 64-bit number.
bool ReadSizeWord(const char* word, int64_t* size);
