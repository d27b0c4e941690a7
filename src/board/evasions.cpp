#include "board/evasions.h"

#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "records/search_record.h"

namespace {

using namespace movegen;

// Men of `Side` that are the only man between their king and an enemy slider
// that moves along that line: each could only move along the pin, and a move
// along the pin can neither take a checker elsewhere nor block its line.
template <int Side>
inline Bitboard PinnedMen(const PositionRecord& pos, int king, Bitboard occupied) {
  const Bitboard enemies = pos.bitboards[Side ^ 1][0];
  Bitboard snipers = (RookAttacks(king, 0) & pos.rooks_queens & enemies) |
                     (BishopAttacks(king, 0) & pos.bishops_queens & enemies);
  Bitboard pinned = 0;
  while (snipers) {
    const Bitboard between = between_mask[king][std::countr_zero(snipers)] & occupied;
    snipers &= snipers - 1;
    if (CountBits(between) == 1) pinned |= between;
  }
  return pinned & pos.bitboards[Side][0];
}

// Squares next to the king that a sliding checker still reaches once the
// king steps away along its line. Every sliding checker counts, however
// many there are.
inline Bitboard ShadowSquares(const PositionRecord& pos, int king, Bitboard checkers) {
  Bitboard sliders = checkers & (pos.bishops_queens | pos.rooks_queens);
  Bitboard shadow = 0;
  while (sliders) {
    const int step = square_direction[std::countr_zero(sliders)][king];
    sliders &= sliders - 1;
    shadow |= ray_mask[RayIndex(step)][king];
  }
  return shadow;
}

// An en-passant capture takes a man that is not on the to-square, so two men
// leave the line the capture happens on: the pin test of the capturing pawn
// alone cannot see a slider behind both, or behind the victim only.
template <int Side>
inline bool ExposesKing(const PositionRecord& pos, int king, Bitboard occupied, int from, int to) {
  const int victim = to - kPushStep<Side>;
  const Bitboard after = occupied ^ set_mask[from] ^ set_mask[victim] ^ set_mask[to];
  const Bitboard enemies = pos.bitboards[Side ^ 1][0];
  return ((RookAttacks(king, after) & pos.rooks_queens) | (BishopAttacks(king, after) & pos.bishops_queens)) &
         enemies;
}

template <int Side, int Type>
inline Move* PieceEvasions(const PositionRecord& pos, Bitboard free, Bitboard targets, Bitboard occupied,
                           Move* list) {
  Bitboard men = pos.bitboards[Side][Type] & free;
  while (men) {
    const int from = TakeNextSquare<Side>(men);
    Bitboard to_set = PieceTargets<Type>(from, occupied) & targets;
    while (to_set) {
      const int to = TakeNextSquare<Side>(to_set);
      *list++ = MakeMove(from, to, Type, EnemyTypeOn<Side>(pos, to));
    }
  }
  return list;
}

// The four promotions of one pawn move, queen first.
inline Move* AllPromotions(Move move, Move* list) {
  list[0] = move | (kQueen << 18);
  list[1] = move | (kRook << 18);
  list[2] = move | (kBishop << 18);
  list[3] = move | (kKnight << 18);
  return list + 4;
}

template <int Side, int Step>
inline Move* PawnCaptureEvasions(const PositionRecord& pos, int king, Bitboard occupied, Bitboard to_set,
                                 Move* list) {
  while (to_set) {
    const int to = TakeNextSquare<Side>(to_set);
    const int from = to - Step;
    const int captured = EnemyTypeOn<Side>(pos, to);
    if (kLastRank<Side> & set_mask[to]) {
      list = AllPromotions(MakeMove(from, to, kPawn, captured), list);
    } else if (captured) {
      *list++ = MakeMove(from, to, kPawn, captured);
    } else if (!ExposesKing<Side>(pos, king, occupied, from, to)) {
      *list++ = MakeMove(from, to, kPawn, kPawn);
    }
  }
  return list;
}

template <int Side>
Move* EvasionMoves(const SearchRecord* record, int ply, Move* list) {
  constexpr int kOpp = Side ^ 1;
  const PositionRecord& pos = record->pos;
  const int king = pos.king_square[Side];
  const Bitboard own = pos.bitboards[Side][0];
  const Bitboard enemies = pos.bitboards[kOpp][0];
  const Bitboard occupied = own | enemies;
  const Bitboard checkers = AttackersOfSquare(record, king) & enemies;

  // King steps. The attack test runs with the king still on its square, so
  // the squares it shields from a sliding checker are ruled out separately.
  Bitboard steps = king_attacks[king] & ~own & ~ShadowSquares(pos, king, checkers);
  while (steps) {
    const int to = TakeNextSquare<Side>(steps);
    if (!IsSquareAttackedBy(record, to, kOpp)) *list++ = MakeMove(king, to, kKing, EnemyTypeOn<Side>(pos, to));
  }
  if (checkers & (checkers - 1)) return list;

  // One checker: take it or, when it slides, block its line. The enemy
  // king's square is a target too; it can only be attacked when the
  // opponent's last move left it en prise, and the callers use that.
  const int checker = std::countr_zero(checkers);
  const bool sliding = checkers & (pos.bishops_queens | pos.rooks_queens);
  const Bitboard targets =
      (sliding ? between_mask[checker][king] : 0) | checkers | pos.bitboards[kOpp][kKing];
  const Bitboard free = ~PinnedMen<Side>(pos, king, occupied);

  list = PieceEvasions<Side, kKnight>(pos, free, targets, occupied, list);
  list = PieceEvasions<Side, kBishop>(pos, free, targets, occupied, list);
  list = PieceEvasions<Side, kRook>(pos, free, targets, occupied, list);
  list = PieceEvasions<Side, kQueen>(pos, free, targets, occupied, list);

  // Pushes onto the squares between: double steps first, then single steps.
  const Bitboard pawns = pos.bitboards[Side][kPawn] & free;
  const Bitboard blocks = targets & ~occupied;
  const Bitboard singles = PawnStep<Side>(pawns) & ~occupied;
  Bitboard doubles = PawnStep<Side>(singles & kThirdRank<Side>) & blocks;
  while (doubles) {
    const int to = TakeNextSquare<Side>(doubles);
    *list++ = MakeMove(to - 2 * kPushStep<Side>, to, kPawn);
  }
  Bitboard single_blocks = singles & blocks;
  while (single_blocks) {
    const int to = TakeNextSquare<Side>(single_blocks);
    const Move move = MakeMove(to - kPushStep<Side>, to, kPawn);
    if (kLastRank<Side> & set_mask[to]) {
      list = AllPromotions(move, list);
    } else {
      *list++ = move;
    }
  }

  // Pawn captures of the checker; en passant when the victim is the checker
  // or the capture lands on the checking line.
  Bitboard capture_targets = enemies & targets;
  const int ep = record->ply_status[ply].ep_square;
  if (ep && ((targets & set_mask[ep]) || checker == ep - kPushStep<Side>)) capture_targets |= set_mask[ep];
  list = PawnCaptureEvasions<Side, kTowardA<Side>>(pos, king, occupied,
                                                  ShiftBy<kTowardA<Side>>(pawns & ~kFileA) & capture_targets, list);
  list = PawnCaptureEvasions<Side, kTowardH<Side>>(pos, king, occupied,
                                                  ShiftBy<kTowardH<Side>>(pawns & ~kFileH) & capture_targets, list);
  return list;
}

}  // namespace

Move* GenerateEvasionMoves(const SearchRecord* record, int ply, int wtm, Move* list) {
  return wtm ? EvasionMoves<kWhite>(record, ply, list) : EvasionMoves<kBlack>(record, ply, list);
}
