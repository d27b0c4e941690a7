// Position consistency check run by the game loop after every game move: it
// recomputes everything the position record keeps incrementally and compares.
// Any disagreement is a program error: it prints what it found and a dump,
// then ends the program with exit code 1. It never repairs anything.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Checks the root record; `label` ("Main(1)", "Main(2)") and `move` (the move
// just played) go into the dump. Returns only when everything agrees.
void CheckPositionConsistency(SearchRecord* record, const char* label, Move move);
