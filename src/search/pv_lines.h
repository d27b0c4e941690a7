// The two ways a node leaves its principal variation in the parent's slot
// pv[ply - 1]: a one-move line when it ends early, and its own line behind
// the parent's move when it ends inside its window.
#pragma once

#include "records/search_record.h"
#include "records/shared.h"

// The parent's line ends with the move that led here (end_kind 0 ordinary,
// 1 transposition hit, 2 tablebase hit).
inline void WriteOneMoveLine(SearchRecord* record, int ply, int end_kind) {
  PvLine& line = record->pv[ply - 1];
  line.path[ply - 1] = record->current_move[ply - 1];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.end_kind = static_cast<uint8_t>(end_kind);
  line.depth = static_cast<uint8_t>(shared->iteration_number.load());
}

// Copies the node's line pv[ply] behind the parent's move into pv[ply - 1].
inline void BackUpLine(SearchRecord* record, int ply) {
  const PvLine& own = record->pv[ply];
  PvLine& parent = record->pv[ply - 1];
  for (int q = ply; q <= own.pathl && q < 65; ++q) parent.path[q] = own.path[q];
  parent.end_kind = own.end_kind;
  parent.pathl = own.pathl;
  parent.depth = own.depth;
  parent.path[ply - 1] = record->current_move[ply - 1];
}
