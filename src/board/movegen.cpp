#include "board/movegen.h"

#include "board/attack_tests.h"
#include "board/tables.h"
#include "records/search_record.h"

namespace {

using namespace movegen;

// Moves of every man of one kind onto `targets`, in generation order. The
// king goes through the same loop over its set, so a board without a king
// (which the set-up rejects) cannot index past the tables.
template <int Side, int Type, bool Captures>
inline Move* PieceMoves(const PositionRecord& pos, Bitboard targets, Bitboard occupied, Move* list) {
  Bitboard men = pos.bitboards[Side][Type];
  while (men) {
    const int from = TakeNextSquare<Side>(men);
    Bitboard to_set = PieceTargets<Type>(from, occupied) & targets;
    const Move base = MakeMove(from, 0, Type);
    while (to_set) {
      const int to = TakeNextSquare<Side>(to_set);
      Move move = base | static_cast<Move>(to << 6);
      if constexpr (Captures) move |= static_cast<Move>(EnemyTypeOn<Side>(pos, to) << 15);
      *list++ = move;
    }
  }
  return list;
}

// Pawn captures by one capture step onto `to_set`. The last rank holds the
// first targets in either side's scan order, so a branch per target costs
// little. An empty target is the en-passant square: the victim is a pawn.
template <int Side, int Step>
inline Move* PawnCaptures(const PositionRecord& pos, Bitboard to_set, Move* list) {
  while (to_set) {
    const int to = TakeNextSquare<Side>(to_set);
    const int captured = EnemyTypeOn<Side>(pos, to);
    if (kLastRank<Side> & set_mask[to]) {
      *list++ = MakeMove(to - Step, to, kPawn, captured, kQueen);
    } else {
      *list++ = MakeMove(to - Step, to, kPawn, captured + (captured == 0));
    }
  }
  return list;
}

// The three under-promotions of one pawn move, rook first.
inline Move* UnderPromotions(Move move, Move* list) {
  list[0] = move | (kRook << 18);
  list[1] = move | (kBishop << 18);
  list[2] = move | (kKnight << 18);
  return list + 3;
}

template <int Side, int Step>
inline Move* UnderPromotionCaptures(const PositionRecord& pos, Bitboard to_set, Move* list) {
  while (to_set) {
    const int to = TakeNextSquare<Side>(to_set);
    list = UnderPromotions(MakeMove(to - Step, to, kPawn, EnemyTypeOn<Side>(pos, to)), list);
  }
  return list;
}

// Castling. A held right implies the king and the rook at home while the
// status agrees with the board; testing both too costs nothing and keeps a
// set-up with stray rights from moving a man that is not there.
template <int Side>
inline Move* CastlingMoves(const SearchRecord* record, int castle, Bitboard occupied, Move* list) {
  constexpr int kOpp = Side ^ 1;
  constexpr int kHome = Side == kWhite ? 4 : 60;
  constexpr int kKingCode = Side == kWhite ? kKing : -kKing;
  constexpr int kRookCode = Side == kWhite ? kRook : -kRook;
  const PositionRecord& pos = record->pos;
  if (pos.board[kHome] != kKingCode) return list;
  constexpr Bitboard kKingSideGap = Bitboard{3} << (kHome + 1);
  constexpr Bitboard kQueenSideGap = Bitboard{7} << (kHome - 3);
  const bool king_side = (castle & 1) && pos.board[kHome + 3] == kRookCode && !(occupied & kKingSideGap);
  const bool queen_side = (castle & 2) && pos.board[kHome - 4] == kRookCode && !(occupied & kQueenSideGap);
  if (!(king_side || queen_side) || IsSquareAttackedBy(record, kHome, kOpp)) return list;
  if (king_side && !IsSquareAttackedBy(record, kHome + 1, kOpp) && !IsSquareAttackedBy(record, kHome + 2, kOpp)) {
    *list++ = MakeMove(kHome, kHome + 2, kKing);
  }
  if (queen_side && !IsSquareAttackedBy(record, kHome - 1, kOpp) && !IsSquareAttackedBy(record, kHome - 2, kOpp)) {
    *list++ = MakeMove(kHome, kHome - 2, kKing);
  }
  return list;
}

template <int Side>
Move* CaptureMoves(const SearchRecord* record, int ply, Move* list) {
  const PositionRecord& pos = record->pos;
  const Bitboard enemies = pos.bitboards[Side ^ 1][0];
  const Bitboard occupied = enemies | pos.bitboards[Side][0];

  list = PieceMoves<Side, kKnight, true>(pos, enemies, occupied, list);
  list = PieceMoves<Side, kBishop, true>(pos, enemies, occupied, list);
  list = PieceMoves<Side, kRook, true>(pos, enemies, occupied, list);
  list = PieceMoves<Side, kQueen, true>(pos, enemies, occupied, list);
  list = PieceMoves<Side, kKing, true>(pos, enemies, occupied, list);

  // Queen promotions by a push go lowest target first for both sides.
  const Bitboard pawns = pos.bitboards[Side][kPawn];
  Bitboard pushes = PawnStep<Side>(pawns & kSeventhRank<Side>) & ~occupied;
  while (pushes) {
    const int to = TakeNextSquare<kBlack>(pushes);
    *list++ = MakeMove(to - kPushStep<Side>, to, kPawn, 0, kQueen);
  }

  const int ep = record->ply_status[ply].ep_square;
  const Bitboard targets = enemies | (static_cast<Bitboard>(ep != 0) << ep);
  list = PawnCaptures<Side, kTowardA<Side>>(pos, ShiftBy<kTowardA<Side>>(pawns & ~kFileA) & targets, list);
  list = PawnCaptures<Side, kTowardH<Side>>(pos, ShiftBy<kTowardH<Side>>(pawns & ~kFileH) & targets, list);
  return list;
}

template <int Side>
Move* QuietMoves(const SearchRecord* record, int ply, Move* list) {
  const PositionRecord& pos = record->pos;
  const Bitboard enemies = pos.bitboards[Side ^ 1][0];
  const Bitboard occupied = enemies | pos.bitboards[Side][0];
  const Bitboard empty = ~occupied;

  const int castle = record->ply_status[ply].castle[Side];
  if (castle > 0) list = CastlingMoves<Side>(record, castle, occupied, list);

  list = PieceMoves<Side, kKnight, false>(pos, empty, occupied, list);
  list = PieceMoves<Side, kBishop, false>(pos, empty, occupied, list);
  list = PieceMoves<Side, kRook, false>(pos, empty, occupied, list);
  list = PieceMoves<Side, kQueen, false>(pos, empty, occupied, list);
  list = PieceMoves<Side, kKing, false>(pos, empty, occupied, list);

  // Pawn pushes: all double steps, then all single steps.
  const Bitboard pawns = pos.bitboards[Side][kPawn];
  Bitboard singles = PawnStep<Side>(pawns) & empty;
  Bitboard doubles = PawnStep<Side>(singles & kThirdRank<Side>) & empty;
  while (doubles) {
    const int to = TakeNextSquare<Side>(doubles);
    *list++ = MakeMove(to - 2 * kPushStep<Side>, to, kPawn);
  }
  Bitboard promotions = singles & kLastRank<Side>;
  singles ^= promotions;
  // The last rank comes first in either side's scan order.
  while (promotions) {
    const int to = TakeNextSquare<Side>(promotions);
    list = UnderPromotions(MakeMove(to - kPushStep<Side>, to, kPawn), list);
  }
  while (singles) {
    const int to = TakeNextSquare<Side>(singles);
    *list++ = MakeMove(to - kPushStep<Side>, to, kPawn);
  }

  const Bitboard last_rank_enemies = enemies & kLastRank<Side>;
  list = UnderPromotionCaptures<Side, kTowardA<Side>>(
      pos, ShiftBy<kTowardA<Side>>(pawns & ~kFileA) & last_rank_enemies, list);
  list = UnderPromotionCaptures<Side, kTowardH<Side>>(
      pos, ShiftBy<kTowardH<Side>>(pawns & ~kFileH) & last_rank_enemies, list);
  return list;
}

}  // namespace

Move* GenerateCaptureMoves(const SearchRecord* record, int ply, int wtm, Move* list) {
  return wtm ? CaptureMoves<kWhite>(record, ply, list) : CaptureMoves<kBlack>(record, ply, list);
}

Move* GenerateQuietMoves(const SearchRecord* record, int ply, int wtm, Move* list) {
  return wtm ? QuietMoves<kWhite>(record, ply, list) : QuietMoves<kBlack>(record, ply, list);
}
