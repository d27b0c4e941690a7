// Index functions of the 35 six-men classes with three men against a lone
// pawn (kpppkp .. kqqqkp), classes 346-380. W (the first list) holds the
// three men, kinds X >= Y >= Z (a pawn of W is kind 1), B the lone pawn b.
// All squares in the mirrored frame of the side to move's king (XOR its file
// mirror and the flip); `fp` is the number of W's pawns.
//
// W to move: number = triple offsets [X][Y][Z] + the triple digit (like men
//   one combination; pair and single the pair more significant; three kinds
//   the strongest most significant); b last, square - 8 less W's pawns below
//   it: R = 48 - fp.
// B to move: number = single pawn offsets + rank of b, kings and b turned
//   (XOR 56) so b moves up; W's men last in groups strongest first, most
//   significant first, without the turn: a piece skips both kings, every
//   pawn and the groups before it; a pawn skips b (47).
// En passant (fp > 0, target given), after the normal range T x R, 14
//   capture codes per arrangement:
//   W to move: the lowest W pawn beside the pushed pawn captures; the
//     arrangement is (W's pieces on their single or pair block of the king
//     pair, or the king pair alone) x C(44, fp - 1) + W's other pawns, which
//     skip the capturer, the pushed pawn, the target and the start square.
//   B to move: b captures the pushed W pawn; the arrangement is king pair
//     x R' + W's other men counted last as above with the target and the
//     start square taken too (pieces 58/57, pawns 44).
#pragma once

#include "egtb/index/groups.h"
#include "egtb/index/three_four_men.h"

namespace tb_index {

template <int X, int Y, int Z>
struct ThreeAgainstPawn {
  static_assert(X >= Y && Y >= Z && Z >= kTbPawn);
  static constexpr int kPawns = (X == kTbPawn) + (Y == kTbPawn) + (Z == kTbPawn);
  static constexpr int kPieces = 3 - kPawns;
  static constexpr uint64_t kWtmRange = 48 - kPawns;

  // W's men in kind order, pawns last; b the lone pawn.
  struct Men {
    uint32_t K, k;  // side-to-move king, other king
    uint32_t s[3];
    uint32_t b;
  };

  static Men Oriented(const PieceSquareList* mover, const PieceSquareList* W, const PieceSquareList* B, int32_t flip,
                      uint32_t* m) {
    *m = TbNormalizePawns(TbSq(mover, kTbKingSlot), flip);
    const PieceSquareList* other = mover == W ? B : W;
    Men men{TbSq(mover, kTbKingSlot) ^ *m, TbSq(other, kTbKingSlot) ^ *m, {}, TbSq(B, kTbPawnSlot) ^ *m};
    TbTripleSquares<X, Y, Z>(W, men.s);
    for (uint32_t& q : men.s) q ^= *m;
    return men;
  }

  static uint32_t WhitePawnsBelow(const uint32_t s[3], uint32_t x) {
    return (X == kTbPawn && s[0] < x) + (Y == kTbPawn && s[1] < x) + (Z == kTbPawn && s[2] < x);
  }

  static uint64_t Wtm(const PieceSquareList* W, const PieceSquareList* B, [[maybe_unused]] uint32_t ep,
                      int32_t flip) {
    uint32_t m;
    const Men men = Oriented(W, W, B, flip, &m);
    const TbKings kings{men.K, men.k};
    const uint32_t kp = TbKingPairPawns(men.K, men.k);
    if constexpr (kPawns > 0) {
      if (ep != kTbNoEpSquare) return EnPassantWtm(men, kings, kp, (ep & 63) ^ m);
    }
    const uint64_t number = static_cast<uint64_t>(tb_triple_offsets_pawns[X][Y][Z][kp]) +
                            TbTripleDigit<X, Y, Z>(kings, men.s[0], men.s[1], men.s[2]);
    return number * kWtmRange + TbPawnNumber(men.b) - WhitePawnsBelow(men.s, men.b);
  }

  // Does W's pawn `x` stand beside the pawn that passed the target `e`?
  static bool Beside(uint32_t x, uint32_t e) {
    return (x + 7 == e && (x & 7) != 0) || (x + 9 == e && (x & 7) != 7);
  }

  static uint64_t EnPassantWtm(const Men& men, TbKings kings, uint32_t kp, uint32_t e) {
    const uint64_t base = static_cast<uint64_t>(tb_triple_total_pawns[X][Y][Z]) * kWtmRange;
    // W's pawns ascending; the lowest beside the pushed pawn captures (the
    // highest, for input without a capturer).
    uint32_t p[3] = {men.s[kPieces], kPawns > 1 ? men.s[kPieces + 1] : 0, kPawns > 2 ? men.s[2] : 0};
    if constexpr (kPawns == 2) TbOrder(p[0], p[1]);
    if constexpr (kPawns == 3) TbOrder(p[0], p[1], p[2]);
    uint32_t c = p[kPawns - 1];
    [[maybe_unused]] uint32_t o1 = p[0], o2 = p[1];
    if constexpr (kPawns >= 2) {
      if (Beside(p[0], e)) {
        c = p[0], o1 = p[1], o2 = p[2];
      } else if (kPawns == 3 && Beside(p[1], e)) {
        c = p[1], o1 = p[0], o2 = p[2];
      }
    }
    // The squares W's other pawns skip.
    const uint32_t pushed = (e - 8) & 63, start = (e + 8) & 63;
    [[maybe_unused]] const auto other = [&](uint32_t x) { return TbPawnNumber(x) - TbBelowCount(x, c, pushed, e, start); };
    uint64_t pieces;
    if constexpr (kPieces == 0) {
      pieces = kp;
    } else if constexpr (kPieces == 1) {
      pieces = TbSingleGroup<X>(tb_single_offsets_pawns[X], kp, kings, men.s[0]);
    } else if constexpr (X == Y) {
      pieces = TbLikePairGroup<X>(tb_pair_offsets_pawns[X][X], kp, kings, men.s[0], men.s[1]);
    } else {
      pieces = TbPairGroup<X, Y>(tb_pair_offsets_pawns[X][Y], kp, kings, men.s[0], men.s[1]);
    }
    uint64_t arrangement;
    if constexpr (kPawns == 1) {
      arrangement = pieces;
    } else if constexpr (kPawns == 2) {
      arrangement = pieces * 44 + other(o1);
    } else {
      arrangement = pieces * 946 + TbLikePairFree(other(o1), other(o2));
    }
    return base + arrangement * 14 + TbCaptureCodeUp(c, e);
  }

  static constexpr uint64_t BtmRange() {
    if constexpr (kPawns == 3) {
      return 16215;  // C(47, 3)
    } else if constexpr (kPawns == 2) {
      return 59 * 1081;
    } else if constexpr (kPawns == 1) {
      return (X == Y ? 1770 : 3540) * 47;
    } else {
      return X == Z ? 35990 : X == Y || Y == Z ? 107970 : 215940;
    }
  }
  static constexpr uint64_t kBtmRange = BtmRange();
  // Arrangements of W's men other than the pushed pawn in an en-passant position.
  static constexpr uint64_t kBtmEpRange = kPawns == 3 ? 946 : kPawns == 2 ? 57 * 44 : X == Y ? 1653 : 58 * 57;

  static uint64_t Btm(const PieceSquareList* W, const PieceSquareList* B, [[maybe_unused]] uint32_t ep,
                      int32_t flip) {
    uint32_t m;
    const Men men = Oriented(B, W, B, flip, &m);
    const uint32_t K = men.K, k = men.k, b = men.b;
    const uint32_t* s = men.s;
    if constexpr (kPawns > 0) {
      if (ep != kTbNoEpSquare) return EnPassantBtm(men, (ep & 63) ^ m);
    }
    const TbKings turned{K ^ 56, k ^ 56};
    const uint64_t number = TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn],
                                                   TbKingPairPawns(turned.K, turned.k), turned, b ^ 56);
    uint64_t last;
    if constexpr (kPawns == 3) {
      last = TbLikeTripleFree(TbPawnNumber(s[0]) - (b < s[0]), TbPawnNumber(s[1]) - (b < s[1]),
                              TbPawnNumber(s[2]) - (b < s[2]));
    } else if constexpr (kPawns == 2) {
      last = TbFreeRank(s[0], K, k, b, s[1], s[2]) * 1081ull +
             TbLikePairFree(TbPawnNumber(s[1]) - (b < s[1]), TbPawnNumber(s[2]) - (b < s[2]));
    } else if constexpr (kPawns == 1 && X == Y) {
      last = TbLikePairFree(TbFreeRank(s[0], K, k, b, s[2]), TbFreeRank(s[1], K, k, b, s[2])) * 47 +
             TbPawnNumber(s[2]) - (b < s[2]);
    } else if constexpr (kPawns == 1) {
      last = TbFreeRank(s[0], K, k, b, s[2]) * (59ull * 47) + TbFreeRank(s[1], K, k, b, s[2], s[0]) * 47ull +
             TbPawnNumber(s[2]) - (b < s[2]);
    } else if constexpr (X == Z) {
      last = TbLikeTripleFree(TbFreeRank(s[0], K, k, b), TbFreeRank(s[1], K, k, b), TbFreeRank(s[2], K, k, b));
    } else if constexpr (X == Y) {
      last = TbLikePairFree(TbFreeRank(s[0], K, k, b), TbFreeRank(s[1], K, k, b)) * 59 +
             TbFreeRank(s[2], K, k, b, s[0], s[1]);
    } else if constexpr (Y == Z) {
      last = TbFreeRank(s[0], K, k, b) * 1770ull +
             TbLikePairFree(TbFreeRank(s[1], K, k, b, s[0]), TbFreeRank(s[2], K, k, b, s[0]));
    } else {
      last = TbFreeRank(s[0], K, k, b) * 3540ull + TbFreeRank(s[1], K, k, b, s[0]) * 59ull +
             TbFreeRank(s[2], K, k, b, s[0], s[1]);
    }
    return number * kBtmRange + last;
  }

  static uint64_t EnPassantBtm(const Men& men, uint32_t e) {
    const uint32_t K = men.K, k = men.k, b = men.b;
    const uint32_t* s = men.s;
    const uint32_t pushed = (e + 8) & 63, start = (e - 8) & 63;
    // W's men other than the pushed pawn: pieces first, then pawns.
    [[maybe_unused]] uint32_t o1 = s[0], o2 = s[1];
    if constexpr (kPawns == 3) {
      if (s[0] == pushed) {
        o1 = s[1], o2 = s[2];
      } else if (s[1] == pushed) {
        o2 = s[2];
      }
    } else if constexpr (kPawns == 2) {
      o2 = s[1] == pushed ? s[2] : s[1];
    }
    [[maybe_unused]] const auto pawn = [&](uint32_t x) { return TbPawnNumber(x) - TbBelowCount(x, b, pushed, e, start); };
    uint64_t last;
    if constexpr (kPawns == 3) {
      last = TbLikePairFree(pawn(o1), pawn(o2));
    } else if constexpr (kPawns == 2) {
      last = TbFreeRank(o1, K, k, b, pushed, o2, e, start) * 44ull + pawn(o2);
    } else if constexpr (X == Y) {
      last = TbLikePairFree(TbFreeRank(o1, K, k, b, pushed, e, start), TbFreeRank(o2, K, k, b, pushed, e, start));
    } else {
      last = TbFreeRank(o1, K, k, b, pushed, e, start) * 57ull + TbFreeRank(o2, K, k, b, pushed, e, start, o1);
    }
    const uint64_t base = static_cast<uint64_t>(tb_single_total_pawns[kTbPawn]) * kBtmRange;
    return base + (TbKingPairPawns(K, k) * kBtmEpRange + last) * 14 + TbCaptureCodeDown(b, e);
  }
};

constexpr int kFirstThreeAgainstPawn = 346;
constexpr int kLastThreeAgainstPawn = 380;

template <TbNamedMen men>
constexpr TbFunctionPair ThreeAgainstPawnFunctions() {
  using Family = ThreeAgainstPawn<men.first[0], men.first[1], men.first[2]>;
  return {&Family::Wtm, &Family::Btm};
}

}  // namespace tb_index
