// Piece values and the rebuilding of a position record's derived state.
#pragma once

#include "records/position.h"

struct SearchRecord;

extern const int32_t piece_values[2][7];
extern const int32_t piece_units[7];

// Recomputes every PositionRecord field from board and ply_status[0]; empties the repetition lists.
void RebuildPositionState(SearchRecord* record);

// Clears the killers and repetition keys of the root record.
void ResetKillerAndRepetitionTables();
