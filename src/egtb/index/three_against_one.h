// Index functions of the 140 six-men classes with three men against one
// piece: classes 266-345 without pawns (knnnkn .. kqrbkq) and 381-440 with
// at least one pawn among the three (kpppkn .. kqqpkq). W (the first list)
// holds the three men, kinds X >= Y >= Z (a pawn is kind 1), B the lone
// piece of kind L. Index = mover's number x R + the other men counted last.
//
// W to move (frame of W's king: quadrant/transpose without pawns, mirror
// and flip with them): number = triple offsets [X][Y][Z] + the triple digit
// (like men one combination; a pair and a single the pair more significant;
// three kinds X most significant); then B's piece by free rank over the five
// others: R = 59.
//
// B to move (frame of B's king, no board turn): number = single offsets [L]
// + rank of the piece; W's men last, fixed squares both kings and B's piece:
//   no pawns          three alike   one combination over 61         R 35990
//                     pair above    single over 61 (least significant),
//                                   pair over 60 skipping it         R 107970
//                     single above  single over 61 (most significant),
//                                   pair over 60 skipping it         R 107970
//                     three kinds   X over 61, Y over 60, Z over 59  R 215940
//   with pawns        groups strongest first, most significant first; a
//                     piece skips the fixed squares, W's pawns and the
//                     groups before it; a pawn counts square - 8 (48)
//                     ppp 17296, piece + pawns 66552, like pieces + pawn
//                     84960, two kinds + pawn 169920
#pragma once

#include "egtb/index/groups.h"

namespace tb_index {

template <int X, int Y, int Z, int L>
struct ThreeAgainstOne {
  static_assert(X >= Y && Y >= Z && Z >= kTbPawn && L >= kTbKnight);
  static constexpr bool kPawns = Z == kTbPawn;
  static constexpr int kPawnCount = (X == kTbPawn) + (Y == kTbPawn) + (Z == kTbPawn);

  static uint64_t Wtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, [[maybe_unused]] int32_t flip) {
    uint32_t s[3];
    TbTripleSquares<X, Y, Z>(W, s);
    uint32_t z = TbSq(B, TbSlotOfKind(L));
    TbKings kings;
    uint64_t number;
    if constexpr (kPawns) {
      const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
      kings = {TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
      for (uint32_t& q : s) q ^= m;
      z ^= m;
      number = static_cast<uint64_t>(tb_triple_offsets_pawns[X][Y][Z][TbKingPairPawns(kings.K, kings.k)]);
    } else {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(W, kTbKingSlot), TbSq(B, kTbKingSlot));
      kings = {f(TbSq(W, kTbKingSlot)), f(TbSq(B, kTbKingSlot))};
      for (uint32_t& q : s) q = f(q);
      z = f(z);
      number = static_cast<uint64_t>(tb_triple_offsets_pawnless[X][Y][Z][TbKingPairPawnless(kings.K, kings.k)]);
    }
    number += TbTripleDigit<X, Y, Z>(kings, s[0], s[1], s[2]);
    return number * 59 + TbFreeRank(z, kings.K, kings.k, s[0], s[1], s[2]);
  }

  static constexpr uint64_t Range() {
    if constexpr (!kPawns) {
      return X == Z ? 35990 : X == Y || Y == Z ? 107970 : 215940;
    } else if constexpr (kPawnCount == 3) {
      return 17296;
    } else if constexpr (kPawnCount == 2) {
      return 59 * 1128;
    } else if constexpr (X == Y) {
      return 1770 * 48;
    } else {
      return 3540 * 48;
    }
  }
  static constexpr uint64_t kRange = Range();

  static uint64_t Btm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, [[maybe_unused]] int32_t flip) {
    uint32_t s[3];
    TbTripleSquares<X, Y, Z>(W, s);
    uint32_t z = TbSq(B, TbSlotOfKind(L));
    uint32_t K, k;
    uint64_t number;
    if constexpr (kPawns) {
      const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
      K = TbSq(B, kTbKingSlot) ^ m, k = TbSq(W, kTbKingSlot) ^ m;
      for (uint32_t& q : s) q ^= m;
      z ^= m;
      number = TbSingleGroup<L>(tb_single_offsets_pawns[L], TbKingPairPawns(K, k), TbKings{K, k}, z);
    } else {
      const TbPawnlessFrame f = TbNormalizePawnless(TbSq(B, kTbKingSlot), TbSq(W, kTbKingSlot));
      K = f(TbSq(B, kTbKingSlot)), k = f(TbSq(W, kTbKingSlot));
      for (uint32_t& q : s) q = f(q);
      z = f(z);
      number = TbSingleGroup<L>(tb_single_offsets_pawnless[L], TbKingPairPawnless(K, k), TbKings{K, k}, z);
    }
    return number * kRange + Last(s, K, k, z);
  }

  // W's men counted last (B to move).
  static uint64_t Last(const uint32_t s[3], uint32_t K, uint32_t k, uint32_t z) {
    if constexpr (!kPawns) {
      if constexpr (X == Z) {
        return TbLikeTripleFree(TbFreeRank(s[0], K, k, z), TbFreeRank(s[1], K, k, z), TbFreeRank(s[2], K, k, z));
      } else if constexpr (X == Y) {
        // The single is counted first but is the low digit.
        return TbLikePairFree(TbFreeRank(s[0], K, k, z, s[2]), TbFreeRank(s[1], K, k, z, s[2])) * 61 +
               TbFreeRank(s[2], K, k, z);
      } else if constexpr (Y == Z) {
        return TbFreeRank(s[0], K, k, z) * 1770ull +
               TbLikePairFree(TbFreeRank(s[1], K, k, z, s[0]), TbFreeRank(s[2], K, k, z, s[0]));
      } else {
        return TbFreeRank(s[0], K, k, z) * 3540ull + TbFreeRank(s[1], K, k, z, s[0]) * 59ull +
               TbFreeRank(s[2], K, k, z, s[0], s[1]);
      }
    } else if constexpr (kPawnCount == 3) {
      return TbLikeTripleFree(TbPawnNumber(s[0]), TbPawnNumber(s[1]), TbPawnNumber(s[2]));
    } else if constexpr (kPawnCount == 2) {
      return TbFreeRank(s[0], K, k, z, s[1], s[2]) * 1128ull + TbLikePairFree(TbPawnNumber(s[1]), TbPawnNumber(s[2]));
    } else if constexpr (X == Y) {
      return TbLikePairFree(TbFreeRank(s[0], K, k, z, s[2]), TbFreeRank(s[1], K, k, z, s[2])) * 48 +
             TbPawnNumber(s[2]);
    } else {
      return TbFreeRank(s[0], K, k, z, s[2]) * (59ull * 48) + TbFreeRank(s[1], K, k, z, s[2], s[0]) * 48ull +
             TbPawnNumber(s[2]);
    }
  }
};

// Classes 266-329: blocks of sixteen first-side materials per lone piece;
// 330-345: blocks of the four with three kinds; 381-440: fifteen sets with
// a pawn per lone piece. The men come from the class name.
constexpr int kFirstThreeAgainstOne = 266;
constexpr int kLastThreeAgainstOnePawnless = 345;
constexpr int kFirstThreeWithPawnAgainstOne = 381;

template <TbNamedMen men>
constexpr TbFunctionPair ThreeAgainstOneFunctions() {
  using Family = ThreeAgainstOne<men.first[0], men.first[1], men.first[2], men.second[0]>;
  return {&Family::Wtm, &Family::Btm};
}

}  // namespace tb_index
