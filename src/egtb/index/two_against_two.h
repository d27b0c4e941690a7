// Index functions of the 120 six-men classes with two men against two
// (knnknn .. kqrkqb without pawns, kppkpp .. kqqkqp with them). S is the
// side to move with men of kinds A >= B, O the other side with U >= V; a
// pawn of S is kind 1. Every function is one rule with the lists in the
// roles of S and O: index = partial x M + d, 64-bit.
//
// Without pawns (quadrant/transpose frame of S's king, all six squares):
//   partial  pair pawnless [A][B]: like men one combination, else A x n(B) + B
//   d        O's men over the 60 squares left by the kings and S's men:
//            like men one combination (M 1770), else U over 60 more
//            significant, V over 59 skipping U (M 3540)
//
// With pawns (mirrored frame: XOR the file mirror of S's king and the flip):
//   partial  pair pawns [A][B]; when S is the class's Black and holds a pawn
//            it is formed with every square XOR 56 so S's pawns move up
//   d        O's men in the mirrored frame, most significant first:
//            O's pawns first, square - 8 less S's pawns below (like pawns
//            one combination); then O's pieces in ascending kind, each by
//            free rank over both kings, S's men, O's pawns and O's lower
//            piece (the lower kind does not skip the higher); like pieces
//            one combination over 60
//            M = (48 - S's pawns) or C(48 - S's pawns, 2) per O pawn shape,
//            times 59 with a piece beside a pawn, 1770 or 3540 for two pieces
//   en passant (a pawn on each side, target given), after the normal range:
//            total(A, B) x M + g x E + v, all in the mirrored frame; g the
//            king pair (S two pawns) or S's piece ranked on its single block;
//            v = ((y x 44 + x) x 14 + code) or (y x 14 + code): y O's other
//            man (a pawn skips the pushed pawn, the target, the start square
//            and S's pawns; a piece takes its free rank over the kings, S's
//            men and those three squares: 57), x S's pawn that does not
//            capture (skips target, start, capturer, pushed pawn: 44); the
//            lower of two possible capturers captures
// Classes with the same men on both sides read the White-to-move table for
// both sides: the Black-to-move function exchanges the lists (and, with
// pawns, turns the board by the flip).
#pragma once

#include "egtb/index/groups.h"
#include "egtb/index/three_four_men.h"

namespace tb_index {

template <int A, int B, int U, int V>
struct TwoAgainstTwo {
  static_assert(A >= B && U >= V && B >= kTbPawn && V >= kTbPawn);
  static constexpr int kSPawns = (A == kTbPawn) + (B == kTbPawn);
  static constexpr int kOPawns = (U == kTbPawn) + (V == kTbPawn);
  static constexpr bool kPawns = kSPawns + kOPawns > 0;
  static constexpr bool kEnPassant = kSPawns > 0 && kOPawns > 0;

  // The two men of a side in kind order (for like men, either).
  template <int X, int Y>
  static void Pair(const PieceSquareList* list, uint32_t& x, uint32_t& y) {
    x = TbSq(list, TbSlotOfKind(X));
    y = TbSq(list, TbSlotOfKind(Y) + (X == Y ? 1 : 0));
  }

  // S's two men on their block of the king pair.
  static uint64_t PartialOf(const int32_t* offsets, uint32_t kp, TbKings kings, uint32_t a, uint32_t b) {
    if constexpr (A == B) {
      return TbLikePairGroup<A>(offsets, kp, kings, a, b);
    } else {
      return TbPairGroup<A, B>(offsets, kp, kings, a, b);
    }
  }

  // The number of ways O's men can stand: they are counted last, so the
  // partial index of S's men is scaled by it.
  static constexpr uint64_t PawnValues() { return 48 - kSPawns; }
  static constexpr uint64_t Radix() {
    if constexpr (kOPawns == 2) {
      return PawnValues() * (PawnValues() - 1) / 2;
    } else if constexpr (kOPawns == 1) {
      return PawnValues() * 59;
    } else if constexpr (U == V) {
      return 1770;
    } else {
      return 3540;
    }
  }
  static constexpr uint64_t kRadix = Radix();

  // Size of one en-passant group and the number of groups.
  static constexpr uint64_t kEpGroup =
      (kOPawns == 2 ? (kSPawns == 2 ? 43 : 44) : 57) * (kSPawns == 2 ? 44 : 1) * 14ull;

  static uint64_t Pawnless(const PieceSquareList* S, const PieceSquareList* O) {
    const TbPawnlessFrame f = TbNormalizePawnless(TbSq(S, kTbKingSlot), TbSq(O, kTbKingSlot));
    const TbKings kings{f(TbSq(S, kTbKingSlot)), f(TbSq(O, kTbKingSlot))};
    uint32_t a, b, u, v;
    Pair<A, B>(S, a, b);
    Pair<U, V>(O, u, v);
    a = f(a), b = f(b), u = f(u), v = f(v);
    const uint64_t partial =
        PartialOf(tb_pair_offsets_pawnless[A][B], TbKingPairPawnless(kings.K, kings.k), kings, a, b);
    const uint32_t K = kings.K, k = kings.k;
    if constexpr (U == V) {
      return partial * 1770 + TbLikePairFree(TbFreeRank(u, K, k, a, b), TbFreeRank(v, K, k, a, b));
    } else {
      return partial * 3540 + TbFreeRank(u, K, k, a, b) * 59ull + TbFreeRank(v, K, k, a, b, u);
    }
  }

  // S's pawns below square s (S's pawns are the men of kind 1 among a, b).
  static uint32_t SPawnsBelow(uint32_t s, uint32_t a, uint32_t b) {
    return (A == kTbPawn && a < s) + (B == kTbPawn && b < s);
  }

  // O's men counted last in the mirrored frame.
  static uint64_t OtherMen(uint32_t K, uint32_t k, uint32_t a, uint32_t b, uint32_t u, uint32_t v) {
    if constexpr (kOPawns == 2) {
      return TbLikePairFree(TbPawnNumber(u) - SPawnsBelow(u, a, b), TbPawnNumber(v) - SPawnsBelow(v, a, b));
    } else if constexpr (kOPawns == 1) {
      // u the piece, v the pawn.
      return (TbPawnNumber(v) - SPawnsBelow(v, a, b)) * 59ull + TbFreeRank(u, K, k, a, b, v);
    } else if constexpr (U == V) {
      return TbLikePairFree(TbFreeRank(u, K, k, a, b), TbFreeRank(v, K, k, a, b));
    } else {
      return TbFreeRank(v, K, k, a, b) * 59ull + TbFreeRank(u, K, k, a, b, v);
    }
  }

  // `s_black`: S is the class's Black (its pawns move down in the mirrored frame).
  template <bool s_black>
  static uint64_t WithPawns(const PieceSquareList* S, const PieceSquareList* O, [[maybe_unused]] uint32_t ep,
                            int32_t flip) {
    const uint32_t m = TbNormalizePawns(TbSq(S, kTbKingSlot), flip);
    const uint32_t K = TbSq(S, kTbKingSlot) ^ m, k = TbSq(O, kTbKingSlot) ^ m;
    uint32_t a, b, u, v;
    Pair<A, B>(S, a, b);
    Pair<U, V>(O, u, v);
    a ^= m, b ^= m, u ^= m, v ^= m;
    if constexpr (kEnPassant) {
      if (ep != kTbNoEpSquare) return EnPassant<s_black>(K, k, a, b, u, v, (ep & 63) ^ m);
    }
    constexpr uint32_t t = s_black && kSPawns > 0 ? 56 : 0;
    const TbKings kings{K ^ t, k ^ t};
    const uint64_t partial =
        PartialOf(tb_pair_offsets_pawns[A][B], TbKingPairPawns(kings.K, kings.k), kings, a ^ t, b ^ t);
    return partial * kRadix + OtherMen(K, k, a, b, u, v);
  }

  template <bool s_black>
  static uint64_t EnPassant(uint32_t K, uint32_t k, uint32_t a, uint32_t b, uint32_t u, uint32_t v, uint32_t e) {
    // The pushed pawn of O and the square it came from.
    const uint32_t pushed = s_black ? (e + 8) & 63 : (e - 8) & 63;
    const uint32_t start = s_black ? (e - 8) & 63 : (e + 8) & 63;
    // y: O's man that was not pushed (v is O's pawn when O has one pawn).
    const uint32_t y = kOPawns == 2 ? (u == pushed ? v : u) : u;
    const uint32_t kp = TbKingPairPawns(K, k);
    const uint64_t base = static_cast<uint64_t>(tb_pair_total_pawns[A][B]) * kRadix;
    uint32_t y_digit;
    if constexpr (kOPawns == 2) {
      y_digit = TbPawnNumber(y) - (pushed < y) - (e < y) - (start < y) - SPawnsBelow(y, a, b);
    } else {
      y_digit = TbFreeRank(y, K, k, a, b, pushed, e, start);
    }
    if constexpr (kSPawns == 2) {
      uint32_t lo = a, hi = b;
      TbOrder(lo, hi);
      const bool lo_beside = (lo + 1 == pushed && (pushed & 7) != 0) || (lo == pushed + 1 && (pushed & 7) != 7);
      const uint32_t c = lo_beside ? lo : hi, x = lo_beside ? hi : lo;
      const uint32_t x_digit = TbPawnNumber(x) - (e < x) - (start < x) - (c < x) - (pushed < x);
      return base + kp * kEpGroup + (y_digit * 44ull + x_digit) * 14 + CaptureCode(c, pushed);
    } else {
      // b is S's pawn, a its piece.
      const uint64_t g = TbSingleGroup<A>(tb_single_offsets_pawns[A], kp, TbKings{K, k}, a);
      return base + g * kEpGroup + y_digit * 14ull + CaptureCode(b, pushed);
    }
  }

  // Capture code: the capturer's file less one from the right of the pushed
  // pawn (0-6), its file plus seven from the left (7-13).
  static uint32_t CaptureCode(uint32_t c, uint32_t pushed) {
    return c == pushed + 1 && (c & 7) != 0 ? (c & 7) - 1 : (c & 7) + 7;
  }

  static uint64_t Index(const PieceSquareList* S, const PieceSquareList* O, [[maybe_unused]] uint32_t ep,
                        [[maybe_unused]] int32_t flip, [[maybe_unused]] bool s_black) {
    if constexpr (!kPawns) {
      return Pawnless(S, O);
    } else {
      return s_black ? WithPawns<true>(S, O, ep, flip) : WithPawns<false>(S, O, ep, flip);
    }
  }
};

// The class's White men W1 >= W2 against its Black men B1 >= B2.
template <int W1, int W2, int B1, int B2>
struct TwoAgainstTwoClass {
  static constexpr bool kSymmetric = W1 == B1 && W2 == B2;
  using WhiteMoves = TwoAgainstTwo<W1, W2, B1, B2>;
  using BlackMoves = TwoAgainstTwo<B1, B2, W1, W2>;

  static uint64_t Wtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
    return WhiteMoves::Index(W, B, ep, flip, false);
  }
  static uint64_t Btm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
    if constexpr (kSymmetric) {
      // The same position seen with the colours exchanged and the board turned.
      return WhiteMoves::Index(B, W, ep, 1 - (flip & 1), false);
    } else {
      return BlackMoves::Index(B, W, ep, flip, true);
    }
  }
};

constexpr int kFirstTwoAgainstTwo = 146;
constexpr int kLastTwoAgainstTwo = 265;

template <TbNamedMen men>
constexpr TbFunctionPair TwoAgainstTwoFunctions() {
  using Family = TwoAgainstTwoClass<men.first[0], men.first[1], men.second[0], men.second[1]>;
  return {&Family::Wtm, &Family::Btm};
}

}  // namespace tb_index
