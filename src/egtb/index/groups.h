// The partial-index groups shared by the index families: the side to move's
// men ranked against the other king and placed within their king pair's
// block. Kinds are TbManKind values; squares are already in the frame.
#pragma once

#include "egtb/index_scheme.h"

// Squares of the frame in which a group is ranked.
struct TbKings {
  uint32_t K;  // side-to-move king
  uint32_t k;  // other king
};

// One man: offset + rank.
template <int A>
inline uint64_t TbSingleGroup(const int32_t* offsets, uint32_t kp, TbKings kings, uint32_t s) {
  return static_cast<uint64_t>(offsets[kp]) + TbSquareRank<A>(s, kings.K, kings.k);
}

// Two unlike men, A > B: the higher kind is the more significant digit.
template <int A, int B>
inline uint64_t TbPairGroup(const int32_t* offsets, uint32_t kp, TbKings kings, uint32_t a, uint32_t b) {
  static_assert(A > B);
  return static_cast<uint64_t>(offsets[kp]) +
         static_cast<uint64_t>(TbSquareRank<A>(a, kings.K, kings.k)) * TbAvail<B>(kings.K, kings.k) +
         TbSquareRank<B>(b, kings.K, kings.k);
}

// Two like men as one combination digit.
template <int A>
inline uint64_t TbLikePairDigit(TbKings kings, uint32_t s1, uint32_t s2) {
  TbOrder(s1, s2);
  return TbSquareRank<A>(s1, kings.K, kings.k) + TbC2(TbSquareRank<A>(s2, kings.K, kings.k));
}

template <int A>
inline uint64_t TbLikePairGroup(const int32_t* offsets, uint32_t kp, TbKings kings, uint32_t s1, uint32_t s2) {
  return static_cast<uint64_t>(offsets[kp]) + TbLikePairDigit<A>(kings, s1, s2);
}

// Three like men as one combination digit.
template <int A>
inline uint64_t TbLikeTripleDigit(TbKings kings, uint32_t s1, uint32_t s2, uint32_t s3) {
  TbOrder(s1, s2, s3);
  return TbSquareRank<A>(s1, kings.K, kings.k) + TbC2(TbSquareRank<A>(s2, kings.K, kings.k)) +
         TbC3(TbSquareRank<A>(s3, kings.K, kings.k));
}

// Three men of kinds X >= Y >= Z (squares in that order) as one digit over
// their block: three alike one combination; a like pair and a single the
// pair more significant, times the single's places, whichever kind is
// stronger; three kinds X most significant, Z least.
template <int X, int Y, int Z>
inline uint64_t TbTripleDigit(TbKings kings, uint32_t x, uint32_t y, uint32_t z) {
  static_assert(X >= Y && Y >= Z);
  if constexpr (X == Z) {
    return TbLikeTripleDigit<X>(kings, x, y, z);
  } else if constexpr (X == Y) {
    return TbLikePairDigit<X>(kings, x, y) * TbAvail<Z>(kings.K, kings.k) + TbSquareRank<Z>(z, kings.K, kings.k);
  } else if constexpr (Y == Z) {
    return TbLikePairDigit<Y>(kings, y, z) * TbAvail<X>(kings.K, kings.k) + TbSquareRank<X>(x, kings.K, kings.k);
  } else {
    return (static_cast<uint64_t>(TbSquareRank<X>(x, kings.K, kings.k)) * TbAvail<Y>(kings.K, kings.k) +
            TbSquareRank<Y>(y, kings.K, kings.k)) *
               TbAvail<Z>(kings.K, kings.k) +
           TbSquareRank<Z>(z, kings.K, kings.k);
  }
}

// Two men counted last by free rank, like men as one combination digit.
inline uint64_t TbLikePairFree(uint32_t lo_free, uint32_t hi_free) {
  if (lo_free > hi_free) TbOrder(lo_free, hi_free);
  return lo_free + TbC2(hi_free);
}

// Squares of three men of kinds X >= Y >= Z in that order, like men from
// consecutive slots.
template <int X, int Y, int Z>
inline void TbTripleSquares(const PieceSquareList* list, uint32_t s[3]) {
  s[0] = TbSq(list, TbSlotOfKind(X));
  s[1] = TbSq(list, TbSlotOfKind(Y) + (Y == X ? 1 : 0));
  s[2] = TbSq(list, TbSlotOfKind(Z) + (Z == Y ? (Z == X ? 2 : 1) : 0));
}

// Three men counted last, values already free numbers, as one combination.
inline uint64_t TbLikeTripleFree(uint32_t a, uint32_t b, uint32_t c) {
  TbOrder(a, b, c);
  return a + TbC2(b) + TbC3(c);
}

// The men of a class as its name lists them: after the first "k" the first
// side's men, after the second the other side's, each side strongest first.
struct TbNamedMen {
  int first[3];
  int first_count;
  int second[3];
  int second_count;
};

constexpr int TbKindOfLetter(char c) {
  return c == 'p' ? kTbPawn : c == 'n' ? kTbKnight : c == 'b' ? kTbBishop : c == 'r' ? kTbRook : kTbQueen;
}

constexpr TbNamedMen TbMenOfName(const char* name) {
  TbNamedMen men{{0, 0, 0}, 0, {0, 0, 0}, 0};
  bool second = false;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    if (*p == 'k') {
      second = true;
    } else if (second) {
      men.second[men.second_count++] = TbKindOfLetter(*p);
    } else {
      men.first[men.first_count++] = TbKindOfLetter(*p);
    }
  }
  return men;
}
