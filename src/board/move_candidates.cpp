/*
 * Gathers the moves a typed text may mean and tests moves for legality by playing them. Without
 * the ponder list, both generators fill the caller's list with pseudo-legal moves, which still
 * need a legality test. All trial moves are made and taken back at kScratchPly, and the generators
 * read castling rights and the en-passant square there, so that ply's status must be filled before
 * they run.
 */
#include "board/move_candidates.h"

#include <algorithm>
#include <cstring>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "records/search_record.h"

namespace {

// Room for every pseudo-legal move of any board whatever: at most 63 men of
// the side, each with at most 27 targets (a pawn has at most 3 targets times
// 4 promotions), plus two castlings. Legal positions need far less.
constexpr int kVerifyListSize = 63 * 27 + 2;

}  // namespace

Move ponder_legal_moves[kMoveCandidateRoom];
int32_t ponder_legal_count = 0;

int PieceLetterType(char c) {
  // strchr also finds the terminating zero, so it is turned away first. The letters stand in
  // pairs: 'n' has index 5, and 5 / 2 gives 2.
  if (c == '\0') return -1;
  const char* found = std::strchr(kPieceLetters, c);
  return found ? static_cast<int>(found - kPieceLetters) / 2 : -1;
}

int CollectMoveCandidates(SearchRecord* record, int wtm, int use_ponder_list, Move* list) {
  if (use_ponder_list) {
    const int count = std::clamp<int>(ponder_legal_count, 0, kMoveCandidateRoom);
    std::copy(ponder_legal_moves, ponder_legal_moves + count, list);
    return count;
  }
  Move* end = GenerateCaptureMoves(record, kScratchPly, wtm, list);
  end = GenerateQuietMoves(record, kScratchPly, wtm, end);
  return static_cast<int>(end - list);
}

bool PassesLegalityTests(SearchRecord* record, Move move, int wtm, bool must_check) {
  ApplyMove(record, kScratchPly, move, wtm);
  // Read after the move is made, so a king move is judged on the square it reaches.
  bool keep = !IsSquareAttackedBy(record, record->pos.king_square[wtm], 1 - wtm);
  if (keep && must_check) {
    const int king = record->pos.king_square[1 - wtm];
    keep = king != kNoSquare && IsSquareAttackedBy(record, king, wtm);
  }
  RetractMove(record, kScratchPly, move, wtm);
  return keep;
}

int VerifyMoveLegal(SearchRecord* record, int ply, int wtm, Move move) {
  if (move == 0) return 0;
  record->ply_status[kScratchPly] = record->ply_status[ply];
  Move list[kVerifyListSize];
  Move* end = GenerateCaptureMoves(record, kScratchPly, wtm, list);
  end = GenerateQuietMoves(record, kScratchPly, wtm, end);
  for (Move* m = list; m < end; m++) {
    ApplyMove(record, kScratchPly, *m, wtm);
    const bool legal = !IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1);
    RetractMove(record, kScratchPly, *m, wtm);
    if (legal && *m == move) return 1;
  }
  return 0;
}
