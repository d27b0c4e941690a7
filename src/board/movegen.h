// Pseudo-legal move generation for a side that is not in check: the captures
// (with en-passant captures and queen promotions) and the quiet moves (with
// castling and under-promotions). Together the two produce every pseudo-legal
// move once, in a fixed order that move ordering, the root list, the leaf
// counter and the move reader rely on: White's men and their targets are
// visited from the highest square down, Black's from the lowest up, except
// that queen promotions by a push go lowest target first for both sides.
//
// The generators write into room the caller supplies, check no bound and
// return a pointer one past the last move written.
#pragma once

#include "board/position.h"
#include "board/tables.h"
#include "records/types.h"

struct SearchRecord;

// Small helpers shared by the generators, kept in their own namespace so
// their short names stay out of everyone else's way.
namespace movegen {

// Removes and returns the next square of a non-empty `set` in generation
// order: the highest for White, the lowest for Black.
template <int Side>
inline int TakeNextSquare(Bitboard& set) {
  if constexpr (Side == kWhite) {
    const int square = 63 - std::countl_zero(set);
    set ^= Bitboard{1} << square;
    return square;
  } else {
    const int square = std::countr_zero(set);
    set &= set - 1;
    return square;
  }
}

constexpr Bitboard kFileA = 0x0101010101010101ull;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRank1 = 0xffull;

// Ranks seen from the moving side: the one a pawn promotes from, the one a
// single step reaches from home (where a double step passes), the last.
template <int Side>
constexpr Bitboard kSeventhRank = Side == kWhite ? kRank1 << 48 : kRank1 << 8;
template <int Side>
constexpr Bitboard kThirdRank = Side == kWhite ? kRank1 << 16 : kRank1 << 40;
template <int Side>
constexpr Bitboard kLastRank = Side == kWhite ? kRank1 << 56 : kRank1;

template <int Side>
constexpr int kPushStep = Side == kWhite ? 8 : -8;
// Pawn capture steps toward the a-file and toward the h-file.
template <int Side>
constexpr int kTowardA = Side == kWhite ? 7 : -9;
template <int Side>
constexpr int kTowardH = Side == kWhite ? 9 : -7;

template <int Step>
inline constexpr Bitboard ShiftBy(Bitboard set) {
  if constexpr (Step > 0) {
    return set << Step;
  } else {
    return set >> -Step;
  }
}

// The type of the enemy man on `square`, 0 when it is empty.
template <int Side>
inline int EnemyTypeOn(const PositionRecord& pos, int square) {
  return Side == kWhite ? -pos.board[square] : pos.board[square];
}

// The squares a man of kind `Type` on `from` attacks through `occupied`.
template <int Type>
inline Bitboard PieceTargets(int from, Bitboard occupied) {
  if constexpr (Type == kKnight) {
    return knight_attacks[from];
  } else if constexpr (Type == kBishop) {
    return BishopAttacks(from, occupied);
  } else if constexpr (Type == kRook) {
    return RookAttacks(from, occupied);
  } else if constexpr (Type == kQueen) {
    return QueenAttacks(from, occupied);
  } else {
    return king_attacks[from];
  }
}

// A set of squares moved one rank forward for `Side` (a pawn's single step).
template <int Side>
inline constexpr Bitboard PawnStep(Bitboard set) {
  if constexpr (Side == kWhite) {
    return set << 8;
  } else {
    return set >> 8;
  }
}

}  // namespace movegen

// Room a caller must have before one GenerateCaptureMoves call followed by one
// GenerateQuietMoves call (either alone writes no more). The bound holds for
// every position that passes CheckPositionLegal, reachable from the start or
// not: a side has a king and at most 15 other men, of which at most 10 - pawns
// are queens. No man writes more moves than it has targets on an empty board
// (queen 27 on the four centre squares and 25 on the twelve around them, rook
// 14, bishop 13, knight 8, king 8 plus two castlings, a pawn 4, or 12 on the
// seventh rank with its promotions), and a pawn in place of a queen always
// writes fewer. The worst case is 10 queens on the 16 central squares and
// 5 rooks: 4 x 27 + 6 x 25 + 5 x 14 + 10 = 338. (The richest position a
// search found has 215.) A list that holds several plies tests its room
// before each call: the search's 4800 entries hold 14 plies of this.
constexpr int kMaxGeneratedMoves = 338;

// Captures of enemy men (the enemy king included), en-passant captures with
// `ply_status[ply].ep_square`, and promotions to a queen (a capture onto the
// last rank is written once, as the queen promotion).
Move* GenerateCaptureMoves(const SearchRecord* record, int ply, int wtm, Move* list);

// Castling (with `ply_status[ply].castle[wtm]`; the squares between empty,
// the king's three squares unattacked, and - so that stray rights can never
// move a man that is not there - the king and the rook at home), all other
// non-captures, and the under-promotions by push or capture.
Move* GenerateQuietMoves(const SearchRecord* record, int ply, int wtm, Move* list);
