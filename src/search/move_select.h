// Move selection for the interior search: one move at a time, in phases
// (hash move, captures by gain or exchange value, two killers, quiet moves),
// so that a cutoff on an early move saves the rest of the generation; in
// check all legal evasions at once, ordered. Also the test that a move from
// elsewhere (hash move, killer) can be made here, and the killer record.
#pragma once

#include "board/movegen.h"
#include "records/search_record.h"
#include "records/types.h"

// Selection phases (next_status[ply].phase) and the values the selectors return.
enum MovePhase : int {
  PHASE_HASH_MOVE = 1,
  PHASE_GENERATE_CAPTURES = 2,
  PHASE_GOOD_CAPTURES = 3,
  PHASE_KILLER_1 = 4,
  PHASE_KILLER_2 = 5,
  PHASE_GENERATE_QUIET = 6,
  PHASE_SORT_EVASIONS = 7,
  PHASE_REMAINING = 8,
};

// The score that sinks an already tried hash move to the end of a sorted list.
constexpr int kTriedHashMoveScore = -999999;

// True when a node at `ply` can generate all its moves below the notation
// writer's scratch room of the move list.
inline bool MoveListHasRoom(const SearchRecord* record, int ply) {
  return record->move_list_end[ply - 1] + kMaxGeneratedMoves <= record->move_list + kSanScratchStart;
}

// Next move of a node whose side is not in check: puts it into
// current_move[ply] and returns its phase (1, 3, 4, 5 or 8), 0 when none is left.
int SelectNextMove(SearchRecord* record, int ply, int wtm);

// The same for a side in check; returns 1 (hash move), 8 or 0.
int SelectNextEvasion(SearchRecord* record, int ply, int wtm);

// 1 when `move` can be made by `wtm` in the position with ply_status[ply];
// the own king's safety afterwards is not tested.
int IsMovePlayable(const SearchRecord* record, int ply, int wtm, Move move);

// Keeps a quiet move that cut off or was best at `ply` as the newest killer.
void RecordKillerMove(SearchRecord* record, int ply, Move move);

// Sorts moves with their scores, highest first; equal scores keep their order.
void SortMovesByScore(Move* moves, int32_t* scores, int count);
