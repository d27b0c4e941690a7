// Index functions of the 35 five-men classes with three men against a bare
// king (kpppk .. kqqqk). W (the first list) holds the three men, kinds
// X >= Y >= Z (a pawn is kind 1); B only its king.
//
//   White to move: frame of W's king (mirror and flip with pawns, the
//     quadrant/transpose frame without); the triple offset table [X][Y][Z]
//     plus one digit of the three men, nothing multiplied in after it:
//       three alike      C3(hi) + C2(mid) + lo
//       pair and single  (C2(hi) + lo) x n(single) + single: the pair is the
//                        more significant digit whichever kind is stronger
//       three kinds      (X x n(Y) + Y) x n(Z) + Z
//   Black to move, pawnless: the king pair, then the men by free rank:
//       three alike      combination over 62                     M 37820
//       pair and single  the single over 62, the pair over 61;
//                        the stronger kind more significant      M 113460
//       three kinds      X over 62, Y over 61, Z over 60         M 226920
//   Black to move, with pawns: the White pawns (side not to move) ranked in
//     frame B with the kings; the pieces last by free rank in frame A over
//     the kings and the pawns: none M 1, one piece over 60, a like pair over
//     61 (M 1830), two kinds X over 61 and Y over 60 (M 3660).
#pragma once

#include "egtb/index/groups.h"

namespace tb_index {

template <int X, int Y, int Z>
struct ThreeAgainstKing {
  static_assert(X >= Y && Y >= Z && Z >= kTbPawn);
  static constexpr bool kPawns = Z == kTbPawn;
  static constexpr bool kThreeAlike = X == Z;
  static constexpr bool kPairAbove = X == Y && Y != Z;    // pair of the stronger kind
  static constexpr bool kSingleAbove = X != Y && Y == Z;  // single of the stronger kind
  static constexpr int kPawnCount = (X == kTbPawn) + (Y == kTbPawn) + (Z == kTbPawn);

  static void Squares(const PieceSquareList* W, uint32_t s[3]) { TbTripleSquares<X, Y, Z>(W, s); }

  static uint64_t Wtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, [[maybe_unused]] int32_t flip) {
    uint32_t s[3];
    Squares(W, s);
    TbKings kings;
    const int32_t* offsets;
    uint32_t kp;
    if constexpr (kPawns) {
      const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
      kings = {TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
      for (uint32_t& q : s) q ^= m;
      offsets = tb_triple_offsets_pawns[X][Y][Z];
      kp = TbKingPairPawns(kings.K, kings.k);
    } else {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(W, kTbKingSlot), TbSq(B, kTbKingSlot));
      kings = {f(TbSq(W, kTbKingSlot)), f(TbSq(B, kTbKingSlot))};
      for (uint32_t& q : s) q = f(q);
      offsets = tb_triple_offsets_pawnless[X][Y][Z];
      kp = TbKingPairPawnless(kings.K, kings.k);
    }
    const uint64_t d = TbTripleDigit<X, Y, Z>(kings, s[0], s[1], s[2]);
    return static_cast<uint64_t>(offsets[kp]) + d;
  }

  static uint64_t Btm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, [[maybe_unused]] int32_t flip) {
    uint32_t s[3];
    Squares(W, s);
    if constexpr (!kPawns) {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(B, kTbKingSlot), TbSq(W, kTbKingSlot));
      const uint32_t K = f(TbSq(B, kTbKingSlot)), k = f(TbSq(W, kTbKingSlot));
      for (uint32_t& q : s) q = f(q);
      const uint64_t kp = TbKingPairPawnless(K, k);
      if constexpr (kThreeAlike) {
        uint32_t a = TbFreeRank(s[0], K, k), b = TbFreeRank(s[1], K, k), c = TbFreeRank(s[2], K, k);
        TbOrder(a, b, c);
        return kp * 37820 + TbC3(c) + TbC2(b) + a;
      } else if constexpr (kPairAbove) {
        const uint64_t pair = TbLikePairFree(TbFreeRank(s[0], K, k, s[2]), TbFreeRank(s[1], K, k, s[2]));
        return kp * 113460 + pair * 62 + TbFreeRank(s[2], K, k);
      } else if constexpr (kSingleAbove) {
        const uint64_t pair = TbLikePairFree(TbFreeRank(s[1], K, k, s[0]), TbFreeRank(s[2], K, k, s[0]));
        return kp * 113460 + TbFreeRank(s[0], K, k) * 1830ull + pair;
      } else {
        return kp * 226920 + TbFreeRank(s[0], K, k) * 3660ull + TbFreeRank(s[1], K, k, s[0]) * 60ull +
               TbFreeRank(s[2], K, k, s[0], s[1]);
      }
    } else {
      const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
      const uint32_t bk = TbSq(B, kTbKingSlot) ^ m, wk = TbSq(W, kTbKingSlot) ^ m;
      for (uint32_t& q : s) q ^= m;
      const TbKings flipped{bk ^ 56, wk ^ 56};
      const uint32_t kp = TbKingPairPawns(flipped.K, flipped.k);
      if constexpr (kPawnCount == 3) {
        return tb_triple_offsets_pawns[0][0][0][kp] +
               TbLikeTripleDigit<kTbPawnOther>(flipped, s[0] ^ 56, s[1] ^ 56, s[2] ^ 56);
      } else if constexpr (kPawnCount == 2) {
        const uint64_t P =
            tb_pair_offsets_pawns[0][0][kp] + TbLikePairDigit<kTbPawnOther>(flipped, s[1] ^ 56, s[2] ^ 56);
        return P * 60 + TbFreeRank(s[0], bk, wk, s[1], s[2]);
      } else if constexpr (X == Y) {
        const uint64_t P = TbSingleGroup<kTbPawnOther>(tb_single_offsets_pawns[0], kp, flipped, s[2] ^ 56);
        return P * 1830 + TbLikePairFree(TbFreeRank(s[0], bk, wk, s[2]), TbFreeRank(s[1], bk, wk, s[2]));
      } else {
        const uint64_t P = TbSingleGroup<kTbPawnOther>(tb_single_offsets_pawns[0], kp, flipped, s[2] ^ 56);
        return P * 3660 + TbFreeRank(s[0], bk, wk, s[2]) * 60ull + TbFreeRank(s[1], bk, wk, s[2], s[0]);
      }
    }
  }
};

// Classes 111 to 145: the strongest kind ascending, then the second, then
// the third (p, n, b, r, q).
constexpr int kFirstThreeAgainstKing = 111;

struct TbKindTriple {
  int x, y, z;
};

constexpr TbKindTriple ThreeAgainstKingKinds(int class_number) {
  int c = kFirstThreeAgainstKing;
  for (int x = kTbPawn; x <= kTbQueen; ++x) {
    for (int y = kTbPawn; y <= x; ++y) {
      for (int z = kTbPawn; z <= y; ++z) {
        if (c++ == class_number) return {x, y, z};
      }
    }
  }
  return {0, 0, 0};
}

template <int C>
constexpr TbFunctionPair ThreeAgainstKingFunctions() {
  constexpr TbKindTriple k = ThreeAgainstKingKinds(C);
  using Family = ThreeAgainstKing<k.x, k.y, k.z>;
  return {&Family::Wtm, &Family::Btm};
}

}  // namespace tb_index
