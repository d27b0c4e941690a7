// The search's one entry into the endgame tables: the exact value of a
// position from the side to move's view, when a registered table holds it.
#pragma once

#include <cstdint>

struct SearchRecord;

// Largest number of men of the registered tables; 0 when there are none.
extern int32_t tb_men_available;

// Returns 1 and writes *value (side to move's view) when the position at `ply`
// of the record is answered by a table; 0 otherwise. Changes nothing.
int ProbeEndgameTables(SearchRecord* record, int ply, int wtm, int32_t* value);
