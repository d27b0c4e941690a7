// Attack questions about a position: does a side attack a square (check,
// legality after a move, castling squares, king flights), which men attack a
// square, the static exchange value of a move. All look at the current occupancy only, so a man shields the
// squares behind it, the own king included.
#pragma once

#include <cstdint>

#include "board/tables.h"
#include "records/search_record.h"
#include "records/types.h"

// Values of the exchange evaluator and of capture ordering, by PieceType.
inline constexpr int32_t exchange_values[7] = {0, 100, 300, 300, 500, 900, 9900};

// 1 when a man of `side` attacks `square`, else 0. The leapers first, in
// one test (their sets sit beside each other in the square's line), then
// the sliders: a lookup through the occupancy is made only when a slider of
// the side stands on one of the square's empty-board lines at all.
inline int IsSquareAttackedBy(const SearchRecord* record, int square, int side) {
  const PositionRecord& pos = record->pos;
  const Bitboard* men = pos.bitboards[side];
  const SquareAttackLines& lines = square_attack_lines[square];
  if ((lines.pawn_from[side] & men[kPawn]) | (lines.knight & men[kKnight]) | (lines.king & men[kKing])) return 1;
  const Bitboard diagonal = lines.bishop_rays & pos.bishops_queens & men[0];
  const Bitboard straight = lines.rook_rays & pos.rooks_queens & men[0];
  if (diagonal | straight) {
    const Bitboard occupied = pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0];
    if (diagonal && (BishopAttacks(square, occupied) & diagonal)) return 1;
    if (straight && (RookAttacks(square, occupied) & straight)) return 1;
  }
  return 0;
}

// The men of both sides that attack `square`.
inline Bitboard AttackersOfSquare(const SearchRecord* record, int square) {
  const PositionRecord& pos = record->pos;
  const Bitboard occupied = pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0];
  return (pawn_attacks[kWhite][square] & pos.bitboards[kBlack][kPawn]) |
         (pawn_attacks[kBlack][square] & pos.bitboards[kWhite][kPawn]) |
         (knight_attacks[square] & (pos.bitboards[kBlack][kKnight] | pos.bitboards[kWhite][kKnight])) |
         (BishopAttacks(square, occupied) & pos.bishops_queens) |
         (RookAttacks(square, occupied) & pos.rooks_queens) |
         (king_attacks[square] & (pos.bitboards[kBlack][kKing] | pos.bitboards[kWhite][kKing]));
}

// Centipawns for `wtm` (the side of the man on `from`) of moving that man to
// `to` and letting both sides capture there as long as it pays, looking
// through x-ray attackers. Knows nothing of pins, checks, promotions or en
// passant.
int StaticExchangeEval(const SearchRecord* record, int from, int to, int wtm);
