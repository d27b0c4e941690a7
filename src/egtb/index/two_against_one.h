// Index functions of the 75 five-men classes with two men against one
// (kppkp .. kqqkq), in four shapes by where the pawns are, and the
// en-passant ranges of the five classes with a pawn on each side.
//
// W is the first list (the class's White, two men of kinds X >= Y), B the
// second (one man of kind Z); a pawn is kind 1. S is the side to move, O
// the other side.
//
// Frame: shapes with a pawn mirror by S's king (frame A, with the flip);
// the pawnless shape D uses the quadrant/transpose frame. The partial index
// holds the kings and S's men; when Black moves and its man is a pawn
// (shapes A and C) the partial is formed on the squares XOR 56 (frame B).
// O's men are counted last in frame A, most significant first: pieces
// before pawns, the higher piece first; a piece skips the kings, S's men,
// all pawns and the pieces counted before it; a pawn counts its square
// minus 8, less S's pawns below it.
//
//   shape, side           partial                    counted last                 M
//   D  W to move          pair pawnless [X][Y]       B's piece over 60            60
//   D  B to move          single pawnless [Z]        X over 61, Y over 60         3660 (XX: 1830)
//   C  W to move          pair pawns [X][Y]          B's pawn: square - 8         48
//   C  B to move          single pawns [1], frame B  X over 61, Y over 60         3660 (XX: 1830)
//   B  W to move          pair pawns [X][1]          B's piece over 60            60
//   B  B to move          single pawns [Z]           X over 60, W's pawn over 48  2880 (pp: 1128)
//   A  W to move          pair pawns [X][1]          B's pawn less W's below      47 (pp: 46)
//   A  B to move          single pawns [1], frame B  X over 60, W's pawn over 47  2820 (pp: 1081)
#pragma once

#include "egtb/index/groups.h"
#include "egtb/index/three_four_men.h"

namespace tb_index {

template <int X, int Y, int Z>
struct TwoAgainstOne {
  static_assert(X >= Y && Y >= kTbPawn && Z >= kTbPawn);
  static constexpr bool kWhitePawn = Y == kTbPawn;
  static constexpr bool kBlackPawn = Z == kTbPawn;
  static constexpr bool kPawns = kWhitePawn || kBlackPawn;
  static constexpr bool kAlike = X == Y;

  // W's two men: `x` of kind X and `y` of kind Y (for like men, either).
  static uint32_t WhiteX(const PieceSquareList* W) { return TbSq(W, TbSlotOfKind(X)); }
  static uint32_t WhiteY(const PieceSquareList* W) { return TbSq(W, TbSlotOfKind(Y) + (kAlike ? 1 : 0)); }
  static uint32_t BlackZ(const PieceSquareList* B) { return TbSq(B, TbSlotOfKind(Z)); }

  // Partial index of W's two men (White to move).
  static uint64_t WhitePartial(const int32_t* offsets, uint32_t kp, TbKings kings, uint32_t x, uint32_t y) {
    if constexpr (kAlike) {
      return TbLikePairGroup<X>(offsets, kp, kings, x, y);
    } else {
      return TbPairGroup<X, Y>(offsets, kp, kings, x, y);
    }
  }

  // W's two pieces counted last over the squares left by the kings and `z`
  // (B's man): 61 then 60, or one combination over 61.
  static uint64_t WhitePiecesLast(uint32_t x, uint32_t y, uint32_t K, uint32_t k, uint32_t z) {
    if constexpr (kAlike) {
      return TbLikePairFree(TbFreeRank(x, K, k, z), TbFreeRank(y, K, k, z));
    } else {
      return TbFreeRank(x, K, k, z) * 60ull + TbFreeRank(y, K, k, z, x);
    }
  }
  static constexpr uint64_t kWhitePiecesRange = kAlike ? 1830 : 3660;

  static uint64_t Wtm(const PieceSquareList* W, const PieceSquareList* B, [[maybe_unused]] uint32_t ep,
                      [[maybe_unused]] int32_t flip) {
    if constexpr (!kPawns) {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(W, kTbKingSlot), TbSq(B, kTbKingSlot));
      const TbKings kings{f(TbSq(W, kTbKingSlot)), f(TbSq(B, kTbKingSlot))};
      const uint32_t x = f(WhiteX(W)), y = f(WhiteY(W));
      const uint64_t partial =
          WhitePartial(tb_pair_offsets_pawnless[X][Y], TbKingPairPawnless(kings.K, kings.k), kings, x, y);
      return partial * 60 + TbFreeRank(f(BlackZ(B)), kings.K, kings.k, x, y);
    } else {
      const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
      const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
      const uint32_t x = WhiteX(W) ^ m, y = WhiteY(W) ^ m, z = BlackZ(B) ^ m;
      const uint32_t kp = TbKingPairPawns(kings.K, kings.k);
      if constexpr (kWhitePawn && kBlackPawn) {
        if (ep != kTbNoEpSquare) return EnPassantWtm(kings, kp, x, y, z, (ep & 63) ^ m);
      }
      const uint64_t partial = WhitePartial(tb_pair_offsets_pawns[X][Y], kp, kings, x, y);
      if constexpr (!kWhitePawn) {
        // Shape C: Black's pawn by its square.
        return partial * 48 + TbPawnNumber(z);
      } else if constexpr (!kBlackPawn) {
        // Shape B: Black's piece over the 60 squares left.
        return partial * 60 + TbFreeRank(z, kings.K, kings.k, x, y);
      } else if constexpr (kAlike) {
        // Shape A, kppkp: Black's pawn less White's pawns below it.
        return partial * 46 + TbPawnNumber(z) - (x < z) - (y < z);
      } else {
        return partial * 47 + TbPawnNumber(z) - (y < z);
      }
    }
  }

  static uint64_t Btm(const PieceSquareList* W, const PieceSquareList* B, [[maybe_unused]] uint32_t ep,
                      [[maybe_unused]] int32_t flip) {
    if constexpr (!kPawns) {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(B, kTbKingSlot), TbSq(W, kTbKingSlot));
      const TbKings kings{f(TbSq(B, kTbKingSlot)), f(TbSq(W, kTbKingSlot))};
      const uint32_t z = f(BlackZ(B));
      const uint64_t partial =
          TbSingleGroup<Z>(tb_single_offsets_pawnless[Z], TbKingPairPawnless(kings.K, kings.k), kings, z);
      return partial * kWhitePiecesRange + WhitePiecesLast(f(WhiteX(W)), f(WhiteY(W)), kings.K, kings.k, z);
    } else {
      const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
      const uint32_t bk = TbSq(B, kTbKingSlot) ^ m, wk = TbSq(W, kTbKingSlot) ^ m;
      const uint32_t x = WhiteX(W) ^ m, y = WhiteY(W) ^ m, z = BlackZ(B) ^ m;
      if constexpr (kWhitePawn && kBlackPawn) {
        if (ep != kTbNoEpSquare) return EnPassantBtm(bk, wk, x, y, z, (ep & 63) ^ m);
      }
      if constexpr (!kBlackPawn) {
        // Shape B: Black's piece ranked on its own square, no turn.
        const TbKings kings{bk, wk};
        const uint64_t partial = TbSingleGroup<Z>(tb_single_offsets_pawns[Z], TbKingPairPawns(bk, wk), kings, z);
        if constexpr (kAlike) {
          return partial * 1128 + TbLikePairFree(TbPawnNumber(x), TbPawnNumber(y));
        } else {
          return partial * 2880 + TbFreeRank(x, bk, wk, z, y) * 48ull + TbPawnNumber(y);
        }
      } else {
        // Shapes A and C: Black's pawn ranked in frame B.
        const TbKings flipped{bk ^ 56, wk ^ 56};
        const uint64_t partial = TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn],
                                                        TbKingPairPawns(flipped.K, flipped.k), flipped, z ^ 56);
        if constexpr (!kWhitePawn) {
          return partial * kWhitePiecesRange + WhitePiecesLast(x, y, bk, wk, z);
        } else if constexpr (kAlike) {
          return partial * 1081 + TbLikePairFree(TbPawnNumber(x) - (z < x), TbPawnNumber(y) - (z < y));
        } else {
          return partial * 2820 + TbFreeRank(x, bk, wk, y, z) * 47ull + TbPawnNumber(y) - (z < y);
        }
      }
    }
  }

  // En-passant ranges (frame A, no turn), after the normal range N.
  //   kXpkp W to move: N + (single pawns [X] partial of the piece) x 14 + code
  //   kXpkp B to move: N + kp x 812 + (X over 58: kings, pawns, e, e - 8) x 14 + code
  //   kppkp either:    N + kp x 616 + (other pawn over 44) x 14 + code
  static uint64_t EnPassantWtm([[maybe_unused]] TbKings kings, uint32_t kp, uint32_t x, uint32_t y, uint32_t z,
                               uint32_t e) {
    if constexpr (kAlike) {
      // The lower pawn captures when both can.
      const bool lo_first = x < y;
      const uint32_t lo = lo_first ? x : y, hi = lo_first ? y : x;
      const bool lo_captures = (e == lo + 7 && (lo & 7) != 0) || (e == lo + 9 && (lo & 7) != 7);
      const uint32_t p = lo_captures ? lo : hi, q = lo_captures ? hi : lo;
      const uint32_t o = TbPawnNumber(q) - (z < q) - (e < q) - (e + 8 < q) - (p < q);
      return kKppkpNormalWtm + kp * 616ull + o * 14ull + TbCaptureCodeUp(p, e);
    } else {
      const uint64_t piece = TbSingleGroup<X>(tb_single_offsets_pawns[X], kp, kings, x);
      return static_cast<uint64_t>(tb_pair_total_pawns[X][kTbPawn]) * 47 + piece * 14 + TbCaptureCodeUp(y, e);
    }
  }

  static uint64_t EnPassantBtm(uint32_t bk, uint32_t wk, uint32_t x, uint32_t y, uint32_t z, uint32_t e) {
    const uint64_t kp = TbKingPairPawns(bk, wk);
    if constexpr (kAlike) {
      const uint32_t moved = (x < y ? x : y) == e + 8 ? (x < y ? x : y) : (x < y ? y : x);
      const uint32_t q = moved == x ? y : x;
      const uint32_t o = TbPawnNumber(q) - (z < q) - (e < q) - (e - 8 < q) - (moved < q);
      return kKppkpNormalBtm + kp * 616 + o * 14ull + TbCaptureCodeDown(z, e);
    } else {
      const uint32_t f = TbFreeRank(x, bk, wk, y, z, e, e - 8);
      return kXpkpNormalBtm + kp * 812 + f * 14ull + TbCaptureCodeDown(z, e);
    }
  }

  static constexpr uint64_t kKppkpNormalWtm = 1806671ull * 46;
  static constexpr uint64_t kKppkpNormalBtm = 81664ull * 1081;
  static constexpr uint64_t kXpkpNormalBtm = 81664ull * 2820;
};

// Classes 36 to 110: W's pairs in this order, each against p, n, b, r, q.
inline constexpr int kTwoAgainstOnePairs[15][2] = {
    {kTbPawn, kTbPawn},     {kTbKnight, kTbPawn},  {kTbKnight, kTbKnight}, {kTbBishop, kTbPawn}, {kTbBishop, kTbKnight},
    {kTbBishop, kTbBishop}, {kTbRook, kTbPawn},    {kTbRook, kTbKnight},   {kTbRook, kTbBishop}, {kTbRook, kTbRook},
    {kTbQueen, kTbPawn},    {kTbQueen, kTbKnight}, {kTbQueen, kTbBishop},  {kTbQueen, kTbRook},  {kTbQueen, kTbQueen}};

constexpr int kFirstTwoAgainstOne = 36;

template <int C>
constexpr TbFunctionPair TwoAgainstOneFunctions() {
  constexpr int pair = (C - kFirstTwoAgainstOne) / 5;
  using Family = TwoAgainstOne<kTwoAgainstOnePairs[pair][0], kTwoAgainstOnePairs[pair][1],
                               kTbPawn + (C - kFirstTwoAgainstOne) % 5>;
  return {&Family::Wtm, &Family::Btm};
}

}  // namespace tb_index
