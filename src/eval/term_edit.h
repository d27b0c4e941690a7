// Changing the evaluation terms: a row's new values, and the tables derived
// from the term table (the Black halves, the king-safety table and the lazy
// evaluation bounds) rebuilt after every change.
#pragma once

#include <cstdint>

// Replaces the values of one row, given in the order the listing shows them
// (rank 8 first for a board), then rebuilds the derived tables. Returns 1, or
// 0 with nothing changed when the row holds no values or count is not its size.
int SetTermValues(int row, const int32_t* values, int count);

// Black halves of the two-coloured arrays from the White halves, then the king-safety
// table and the lazy evaluation bounds.
void RebuildDerivedEvalTables();
