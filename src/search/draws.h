// Draws by rule inside the search: the fifty-move rule, and a position that
// already occurred with the same side to move since the last capture or pawn
// move (one earlier occurrence is enough in the search). The scan of the
// repetition list is shared with the book's line test and the game's claims.
#pragma once

#include "records/search_record.h"

// How many of the newest `newest` entries of wtm's repetition list hold the
// record's current key, counting no further than `enough`.
inline int CountRepetitions(const SearchRecord* record, int wtm, int newest, int enough) {
  const uint64_t key = record->pos.hash_key;
  int count = record->repetition_count[wtm];
  if (count > kRepetitionCapacity) count = kRepetitionCapacity;
  const int oldest = count > newest ? count - newest : 0;
  int found = 0;
  for (int i = count - 1; i >= oldest && found < enough; --i) found += record->repetition_list[wtm][i] == key;
  return found;
}

// 1 when the position at `ply` with `wtm` to move is a draw by rule, else 0.
int DetectRepetitionDraw(const SearchRecord* record, int ply, int wtm);
