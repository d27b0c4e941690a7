/*
 * Moves come out one per call, and next_status[ply] carries the place between calls: the phase,
 * the cursor into the list and the number of good captures left. The caller starts a node at
 * PHASE_HASH_MOVE; each phase sets its successor and falls through when it has nothing to give.
 * Lists are stacked in one array, so a ply's moves run from move_list_end[ply - 1] to
 * move_list_end[ply], and the parent's end must be set first. A zeroed entry has been handed out
 * and is passed over. Hash moves and killers come from other positions and are tested against the
 * board before use.
 */
#include "search/move_select.h"

#include <cstdio>

#include "base/output.h"
#include "board/attack_tests.h"
#include "board/evasions.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "records/shared.h"

namespace {

constexpr int kOrderScoreSize = sizeof(SearchRecord::order_score) / sizeof(int32_t);

// Ordering score of a capture or evasion: the plain gain when a cheaper man
// takes a dearer one, else the exchange evaluator's verdict.
inline int32_t CaptureOrderScore(const SearchRecord* record, Move move, int wtm) {
  // With a mover worth 3 and a victim worth 5 the score is 2, without an exchange evaluation.
  // Equal or dearer movers, and evasions that capture nothing, go to the evaluator, which may
  // return a negative score.
  const int mover = exchange_values[Piece(move)];
  const int victim = exchange_values[Captured(move)];
  if (mover < victim) return victim - mover;
  return StaticExchangeEval(record, From(move), To(move), wtm);
}

// Hands out the first non-zero move from the cursor on, zeroing it.
inline int TakeRemaining(SearchRecord* record, int ply) {
  NextStatus& status = record->next_status[ply];
  Move* end = record->move_list_end[ply];
  while (status.cursor < end) {
    Move* entry = status.cursor++;
    if (*entry != 0) {
      record->current_move[ply] = *entry;
      *entry = 0;
      return PHASE_REMAINING;
    }
  }
  return 0;
}

}  // namespace

void SortMovesByScore(Move* moves, int32_t* scores, int count) {
  for (int i = 1; i < count; ++i) {
    const Move move = moves[i];
    const int32_t score = scores[i];
    int j = i - 1;
    // The strict comparison stops at an equal score, which keeps the sort stable. Scores 1, 3, 2
    // become 3, 1, 2 and then 3, 2, 1.
    while (j >= 0 && scores[j] < score) {
      moves[j + 1] = moves[j];
      scores[j + 1] = scores[j];
      --j;
    }
    moves[j + 1] = move;
    scores[j + 1] = score;
  }
}

int SelectNextMove(SearchRecord* record, int ply, int wtm) {
  NextStatus& status = record->next_status[ply];
  switch (status.phase) {
    case PHASE_HASH_MOVE:
      // The phase advances before the test, so the hash move is tried once whether or not it
      // proves playable. The value left in current_move by a failed test is overwritten by the
      // next move handed out.
      status.phase = PHASE_GENERATE_CAPTURES;
      if (record->hash_move[ply] != 0) {
        record->current_move[ply] = record->hash_move[ply];
        if (IsMovePlayable(record, ply, wtm, record->hash_move[ply])) return PHASE_HASH_MOVE;
      }
      [[fallthrough]];

    case PHASE_GENERATE_CAPTURES: {
      status.phase = PHASE_GOOD_CAPTURES;
      Move* start = record->move_list_end[ply - 1];
      Move* end = GenerateCaptureMoves(record, ply, wtm, start);
      record->move_list_end[ply] = end;
      int count = static_cast<int>(end - start);
      // At most 16 men with 8 captures each and a few pushes: always fits.
      if (count > kOrderScoreSize) count = kOrderScoreSize;
      // One score array serves every ply of the record, and the search below this node overwrites
      // it. Scores are therefore used only up to the sort, and the count in status.remaining
      // stands in for them on later calls.
      int32_t* scores = record->order_score;
      status.remaining = 0;
      for (int i = 0; i < count; ++i) {
        const Move move = start[i];
        // A hash move found here is zeroed so that it is not handed out again. One that is not in
        // this list stays in hash_move, where the killer phases compare against it.
        if (move == record->hash_move[ply]) {
          scores[i] = kTriedHashMoveScore;
          start[i] = 0;
          record->hash_move[ply] = 0;
          continue;
        }
        scores[i] = CaptureOrderScore(record, move, wtm);
        // After the descending sort these moves are the first entries of the list. Scores 4, 0, -2
        // give a count of 2, and the losing capture waits for PHASE_REMAINING.
        if (scores[i] >= 0) ++status.remaining;
      }
      SortMovesByScore(start, scores, count);
      status.cursor = start;
    }
      [[fallthrough]];

    case PHASE_GOOD_CAPTURES:
      if (status.remaining > 0) {
        record->current_move[ply] = *status.cursor;
        *status.cursor++ = 0;
        if (--status.remaining == 0) status.phase = PHASE_KILLER_1;
        return PHASE_GOOD_CAPTURES;
      }
      status.phase = PHASE_KILLER_1;
      [[fallthrough]];

    case PHASE_KILLER_1: {
      const Move killer = record->killers[ply][0];
      if (killer != record->hash_move[ply] && IsMovePlayable(record, ply, wtm, killer)) {
        record->current_move[ply] = killer;
        status.phase = PHASE_KILLER_2;
        return PHASE_KILLER_1;
      }
    }
      [[fallthrough]];

    case PHASE_KILLER_2: {
      const Move killer = record->killers[ply][1];
      if (killer != record->hash_move[ply] && IsMovePlayable(record, ply, wtm, killer)) {
        record->current_move[ply] = killer;
        status.phase = PHASE_GENERATE_QUIET;
        return PHASE_KILLER_2;
      }
      status.phase = PHASE_GENERATE_QUIET;
    }
      [[fallthrough]];

    case PHASE_GENERATE_QUIET:
      // Quiet moves are appended behind the captures, so the list must still end where the capture
      // phase left it.
      record->move_list_end[ply] = GenerateQuietMoves(record, ply, wtm, record->move_list_end[ply]);
      status.phase = PHASE_REMAINING;
      // The cursor goes back to the start of the captures: the good ones are zero by now, and the
      // losing ones come out before the quiet moves.
      status.cursor = record->move_list_end[ply - 1];
      [[fallthrough]];

    case PHASE_REMAINING:
      return TakeRemaining(record, ply);

    default:
      PrintMasked(PRINT_ALWAYS, "oops!  next_status.phase is bad! [normal %d]\n", status.phase);
      return 0;
  }
}

int SelectNextEvasion(SearchRecord* record, int ply, int wtm) {
  NextStatus& status = record->next_status[ply];
  switch (status.phase) {
    case PHASE_HASH_MOVE: {
      Move* start = record->move_list_end[ply - 1];
      // The full list is built before the hash move is tried, because membership in it is the test
      // of legality.
      Move* end = GenerateEvasionMoves(record, ply, wtm, start);
      record->move_list_end[ply] = end;
      status.phase = PHASE_SORT_EVASIONS;
      const Move hash = record->hash_move[ply];
      if (hash != 0) {
        record->current_move[ply] = hash;
        // The search makes evasions without testing its own king, so a hash
        // move (possibly from a colliding key) is used only when it is one of
        // the legal evasions just generated; such a move is always playable.
        for (Move* m = start; m < end; ++m) {
          if (*m == hash) return PHASE_HASH_MOVE;
        }
      }
    }
      [[fallthrough]];

    case PHASE_SORT_EVASIONS: {
      status.phase = PHASE_REMAINING;
      Move* start = record->move_list_end[ply - 1];
      int count = static_cast<int>(record->move_list_end[ply] - start);
      if (count > kOrderScoreSize) count = kOrderScoreSize;
      int32_t* scores = record->order_score;
      for (int i = 0; i < count; ++i) {
        if (start[i] == record->hash_move[ply]) {
          scores[i] = kTriedHashMoveScore;
          start[i] = 0;
        } else {
          scores[i] = CaptureOrderScore(record, start[i], wtm);
        }
      }
      SortMovesByScore(start, scores, count);
      status.cursor = start;
    }
      [[fallthrough]];

    case PHASE_REMAINING:
      return TakeRemaining(record, ply);

    default:
      PrintConsole("oops!  next_status.phase is bad! [evasion %d]\n", status.phase);
      FlushConsole();
      return 0;
  }
}

int IsMovePlayable(const SearchRecord* record, int ply, int wtm, Move move) {
  const PositionRecord& pos = record->pos;
  const int from = From(move);
  const int to = To(move);
  const int piece = Piece(move);
  const int captured = Captured(move);
  const int promotion = Promote(move);
  // The piece, capture and promotion codes are bounded first, as the move may stem from an
  // unrelated position.
  if (piece == kNone || piece > kKing || captured > kKing || promotion > kQueen) return 0;
  if (pos.board[from] != (wtm ? piece : -piece)) return 0;
  // Only a pawn reaching the last rank promotes, and it must.
  const int last_rank = wtm ? 7 : 0;
  if (piece == kPawn) {
    // A pawn move to the last rank without a promotion fails here, and so does a promotion on any
    // other rank.
    if ((Rank(to) == last_rank) != (promotion != 0) || promotion == kPawn) return 0;
  } else if (promotion != 0) {
    return 0;
  }
  const Bitboard occupied = pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0];

  switch (piece) {
    case kPawn: {
      // Pawns move forward only: up the board for White, down for Black.
      const int forward = wtm ? 8 : -8;
      if (to == from + forward) return captured == 0 && pos.board[to] == 0;
      if (to == from + 2 * forward) {
        return captured == 0 && pos.board[to] == 0 && pos.board[from + forward] == 0;
      }
      if (captured == 0) return 0;
      // The square of the file difference is 1 only for neighbouring files. The rank test also
      // stops wraps round the board edge: 31 + 9 = 40 goes from rank 3 to rank 5.
      if (Rank(to) != Rank(from) + (wtm ? 1 : -1) || (File(to) - File(from)) * (File(to) - File(from)) != 1) {
        return 0;
      }
      if (pos.board[to] == 0) {
        // The captured pawn stands behind the empty target square. White going from 36 to 43 needs
        // a black pawn on 43 - 8 = 35.
        const int behind = to - forward;
        const int ep = record->ply_status[ply].ep_square;
        if (ep != 0 && to == ep && captured == kPawn && pos.board[behind] == (wtm ? -kPawn : kPawn)) return 1;
      }
      break;
    }
    case kKnight:
      if ((knight_attacks[from] & set_mask[to]) == 0) return 0;
      break;
    case kBishop:
    case kRook:
    case kQueen:
      // Only the squares between are tested here; the man on the target square is left to the
      // final comparison.
      if (between_mask[from][to] & occupied) return 0;
      break;
    case kKing: {
      const int distance = to - from;
      if (distance == 2 || distance == -2) {
        const int castle = record->ply_status[ply].castle[wtm];
        if (castle <= 0 || captured != 0) return 0;
        const int back = wtm ? 0 : 56;
        if (from != back + 4) return 0;
        const int enemy = wtm ^ 1;
        if (to == back + 2) {
          if ((castle & 2) == 0) return 0;
          if (pos.board[back + 1] || pos.board[back + 2] || pos.board[back + 3]) return 0;
          // The king's start, transit and target squares must all be free of attack. The square at
          // back + 1 must be empty but may be attacked, since only the rook crosses it.
          for (int sq = back + 2; sq <= back + 4; ++sq) {
            if (AttackersOfSquare(record, sq) & pos.bitboards[enemy][0]) return 0;
          }
          return 1;
        }
        if (to == back + 6) {
          if ((castle & 1) == 0) return 0;
          if (pos.board[back + 5] || pos.board[back + 6]) return 0;
          for (int sq = back + 4; sq <= back + 6; ++sq) {
            if (AttackersOfSquare(record, sq) & pos.bitboards[enemy][0]) return 0;
          }
          return 1;
        }
        return 0;
      }
      if ((king_attacks[from] & set_mask[to]) == 0) return 0;
      break;
    }
    default:
      return 0;
  }

  // The man on `to`, seen from the mover's side, must be the captured type.
  const int victim = wtm ? -pos.board[to] : pos.board[to];
  return victim == captured && captured != kKing;
}

void RecordKillerMove(SearchRecord* record, int ply, Move move) {
  if (IsCaptureOrPromotion(move)) return;
  // Without this test a repeated killer would fill both slots. With killers A and B, recording B
  // gives B and A.
  if (record->killers[ply][0] != move) {
    record->killers[ply][1] = record->killers[ply][0];
    record->killers[ply][0] = move;
  }
}
