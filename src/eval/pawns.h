// Pawn structure: the pawn square table, doubled, isolated and backward
// pawns, islands and duos, and the facts later stages read from the pawns
// alone (passed, hidden passed and candidate files, open files, king
// shelter, outside passers), cached in the pawn hash table.
#pragma once

#include <cstdint>

#include "records/pawn_entry.h"

struct SearchRecord;

// [side][rank of the most advanced enemy pawn on the file]: shelter penalty.
extern const int32_t pawn_storm[2][8];

// Makes record->pawn_entry describe the record's pawns (the thread's copy,
// then the shared slot, else computed and stored) and returns its score.
int ScorePawnStructure(SearchRecord* record);

// Computes the entry for the record's pawns without touching any table.
void ComputePawnEntry(const SearchRecord* record, PawnHashEntry* entry);
