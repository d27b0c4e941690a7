#include "board/perft.h"

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "records/types.h"
#include "records/search_record.h"

uint64_t leaf_count = 0;
int32_t leaf_count_incomplete = 0;

namespace {

// The walk itself; depth and ply are known to fit.
void CountBelow(SearchRecord* record, int ply, int depth, int wtm) {
  Move* const first = record->move_list_end[ply - 1];
  if (record->move_list + kMoveListSize - first < kMaxGeneratedMoves) {
    leaf_count_incomplete = 1;
    return;
  }
  Move* end = GenerateCaptureMoves(record, ply, wtm, first);
  // A capture of the king means the move that led here left it en prise:
  // the path is illegal and adds nothing.
  for (const Move* m = first; m < end; m++)
    if (Captured(*m) == kKing) {
      record->move_list_end[ply] = end;
      return;
    }
  end = GenerateQuietMoves(record, ply, wtm, end);
  record->move_list_end[ply] = end;

  const int opp = wtm ^ 1;
  if (depth == 1) {
    // Counted locally: the calls in the loop keep a global from staying in
    // a register.
    uint64_t leaves = 0;
    for (const Move* m = first; m < end; m++) {
      ApplyMove(record, ply, *m, wtm);
      leaves += !IsSquareAttackedBy(record, record->pos.king_square[wtm], opp);
      RetractMove(record, ply, *m, wtm);
    }
    leaf_count += leaves;
    return;
  }
  for (const Move* m = first; m < end; m++) {
    ApplyMove(record, ply, *m, wtm);
    CountBelow(record, ply + 1, depth - 1, opp);
    RetractMove(record, ply, *m, wtm);
  }
}

}  // namespace

void CountLeafNodes(SearchRecord* record, int ply, int depth, int wtm) {
  if (!LeafCountDepthFits(ply, depth)) {
    leaf_count_incomplete = 1;
    return;
  }
  CountBelow(record, ply, depth, wtm);
}
