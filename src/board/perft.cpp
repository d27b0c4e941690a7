#include "board/perft.h"

#include "board/attack_tests.h"
#include "board/make_unmake.h"
#include "board/movegen.h"
#include "records/search_record.h"
#include "records/types.h"

uint64_t leaf_count = 0;
int32_t leaf_count_incomplete = 0;

namespace {

// Keeps the compiler from carrying anything across it in registers or from
// dropping stores before it: with ApplyMove and RetractMove inlined into one
// loop, it could otherwise see that RetractMove overwrites the keys, the
// mailbox and the counts that the attack test never reads, and leave that
// part of every leaf move undone. The count is meant to time whole moves.
inline void WholeMoveBarrier() { asm volatile("" ::: "memory"); }

// One leaf move of a known kind: made, its own king tested, taken back;
// 1 when the move was legal. The barriers keep all of it.
template <int Side, int Piece, bool Capture>
struct LeafMove {
  [[gnu::always_inline]] static int Run(Move move, SearchRecord* record, int ply) {
    make_unmake::ApplyKind<Side, Piece, Capture>::Run(move, record, ply);
    WholeMoveBarrier();
    const int legal = !IsSquareAttackedBy(record, record->pos.king_square[Side], Side ^ 1);
    WholeMoveBarrier();
    make_unmake::RetractKind<Side, Piece, Capture>::Run(move, record, ply);
    return legal;
  }
};

// The last ply, in a function of its own so that its loop does not share
// registers with the walk above it; each move's kind is picked once for its
// make, test and unmake. Counted locally: the barriers would have a global
// counter stored and loaded again around every move.
template <int Side>
[[gnu::noinline]] uint64_t CountLeafMoves(SearchRecord* record, int ply, const Move* first, const Move* end) {
  uint64_t leaves = 0;
  for (const Move* m = first; m < end; m++) leaves += make_unmake::ForKind<Side, LeafMove>(*m, record, ply);
  return leaves;
}

// The walk itself, with the side to move as a template argument so that the
// inlined make and unmake index the side's sets at fixed offsets; depth and
// ply are known to fit.
template <int Side>
void CountBelow(SearchRecord* record, int ply, int depth) {
  constexpr int kOpp = Side ^ 1;
  Move* const first = record->move_list_end[ply - 1];
  if (record->move_list + kMoveListSize - first < kMaxGeneratedMoves) {
    leaf_count_incomplete = 1;
    return;
  }
  Move* end = GenerateCaptureMoves(record, ply, Side, first);
  // A capture of the king means the move that led here left it en prise:
  // the path is illegal and adds nothing.
  for (const Move* m = first; m < end; m++)
    if (Captured(*m) == kKing) {
      record->move_list_end[ply] = end;
      return;
    }
  end = GenerateQuietMoves(record, ply, Side, end);
  record->move_list_end[ply] = end;

  if (depth == 1) {
    leaf_count += CountLeafMoves<Side>(record, ply, first, end);
    return;
  }
  for (const Move* m = first; m < end; m++) {
    const Move move = *m;
    make_unmake::ApplyMoveFor<Side>(record, ply, move);
    CountBelow<kOpp>(record, ply + 1, depth - 1);
    make_unmake::RetractMoveFor<Side>(record, ply, move);
  }
}

}  // namespace

void CountLeafNodes(SearchRecord* record, int ply, int depth, int wtm) {
  if (!LeafCountDepthFits(ply, depth)) {
    leaf_count_incomplete = 1;
    return;
  }
  if (wtm) {
    CountBelow<kWhite>(record, ply, depth);
  } else {
    CountBelow<kBlack>(record, ply, depth);
  }
}
