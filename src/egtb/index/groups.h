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

// Two men counted last by free rank, like men as one combination digit.
inline uint64_t TbLikePairFree(uint32_t lo_free, uint32_t hi_free) {
  if (lo_free > hi_free) TbOrder(lo_free, hi_free);
  return lo_free + TbC2(hi_free);
}
