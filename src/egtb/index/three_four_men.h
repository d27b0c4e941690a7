// Index functions of the 35 classes with three or four men, in seven
// families. W is the first list (the class's White), B the second.
//
// Frames: classes with pawns use frame A (every square XOR the mirror mask of
// the side-to-move king, with the flip) and frame B (frame A XOR 56), in
// which a Black-to-move partial holding a pawn is formed; men counted last
// always stay in frame A. Pawnless classes use the quadrant/transpose frame
// of the side-to-move king.
#pragma once

#include "egtb/index/groups.h"

namespace tb_index {

// kpk. White to move: the pawn ranked in frame A. Black to move: the White
// pawn, moving down, ranked as a pawn of the side not to move in frame B.
inline uint64_t KpkWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
  const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
  return TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn], TbKingPairPawns(kings.K, kings.k), kings,
                                TbSq(W, kTbPawnSlot) ^ m);
}

inline uint64_t KpkBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t b = TbNormalizePawns(TbSq(B, kTbKingSlot), flip) ^ 56;
  const TbKings kings{TbSq(B, kTbKingSlot) ^ b, TbSq(W, kTbKingSlot) ^ b};
  return TbSingleGroup<kTbPawnOther>(tb_single_offsets_pawns[kTbPawnOther], TbKingPairPawns(kings.K, kings.k), kings,
                                     TbSq(W, kTbPawnSlot) ^ b);
}

// A piece of kind X against a bare king. Black to move: the king pair, then
// the piece over the 62 squares the kings leave.
template <int X>
inline uint64_t PieceVsKingWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t) {
  const TbPawnlessFrame f = TbNormalizePawnless(TbSq(W, kTbKingSlot), TbSq(B, kTbKingSlot));
  const TbKings kings{f(TbSq(W, kTbKingSlot)), f(TbSq(B, kTbKingSlot))};
  return TbSingleGroup<X>(tb_single_offsets_pawnless[X], TbKingPairPawnless(kings.K, kings.k), kings,
                          f(TbSq(W, TbSlotOfKind(X))));
}

template <int X>
inline uint64_t PieceVsKingBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t) {
  const TbPawnlessFrame f = TbNormalizePawnless(TbSq(B, kTbKingSlot), TbSq(W, kTbKingSlot));
  const uint32_t K = f(TbSq(B, kTbKingSlot)), k = f(TbSq(W, kTbKingSlot));
  return static_cast<uint64_t>(TbKingPairPawnless(K, k)) * 62 + TbFreeRank(f(TbSq(W, TbSlotOfKind(X))), K, k);
}

// One piece each, no pawns: the mover's piece (kind S) in the partial, the
// other piece (kind O) last over the 61 squares left. The Black-to-move
// function is this one with the lists exchanged, so a class with the same
// piece on both sides reads one table for both sides.
template <int S, int O>
inline uint64_t OnePieceEach(const PieceSquareList* mover, const PieceSquareList* other, uint32_t, int32_t) {
  const TbPawnlessFrame f = TbNormalizePawnless(TbSq(mover, kTbKingSlot), TbSq(other, kTbKingSlot));
  const TbKings kings{f(TbSq(mover, kTbKingSlot)), f(TbSq(other, kTbKingSlot))};
  const uint32_t s = f(TbSq(mover, TbSlotOfKind(S)));
  const uint64_t partial =
      TbSingleGroup<S>(tb_single_offsets_pawnless[S], TbKingPairPawnless(kings.K, kings.k), kings, s);
  return partial * 61 + TbFreeRank(f(TbSq(other, TbSlotOfKind(O))), kings.K, kings.k, s);
}

template <int X, int Y>
inline uint64_t OnePieceEachWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
  return OnePieceEach<X, Y>(W, B, ep, flip);
}

template <int X, int Y>
inline uint64_t OnePieceEachBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
  return OnePieceEach<Y, X>(B, W, ep, flip);
}

// A piece of kind X against a pawn. White to move: the piece in the partial,
// the Black pawn last by its square (48). Black to move: the Black pawn in
// the partial in frame B, the piece last over the 61 squares left in frame A.
template <int X>
inline uint64_t PieceVsPawnWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
  const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
  const uint64_t partial = TbSingleGroup<X>(tb_single_offsets_pawns[X], TbKingPairPawns(kings.K, kings.k), kings,
                                            TbSq(W, TbSlotOfKind(X)) ^ m);
  return partial * 48 + TbPawnNumber(TbSq(B, kTbPawnSlot) ^ m);
}

template <int X>
inline uint64_t PieceVsPawnBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
  const uint32_t bk = TbSq(B, kTbKingSlot) ^ m, wk = TbSq(W, kTbKingSlot) ^ m, bp = TbSq(B, kTbPawnSlot) ^ m;
  const TbKings flipped{bk ^ 56, wk ^ 56};
  const uint64_t partial =
      TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn], TbKingPairPawns(flipped.K, flipped.k), flipped, bp ^ 56);
  return partial * 61 + TbFreeRank(TbSq(W, TbSlotOfKind(X)) ^ m, wk, bk, bp);
}

// Capture codes of the en-passant ranges: 0..6 a pawn on files b..h
// capturing towards file a, 7..13 a pawn on files a..g capturing towards h.
// White to move captures up onto `e`, Black to move down onto it.
inline uint32_t TbCaptureCodeUp(uint32_t pawn, uint32_t e) {
  return e == pawn + 7 && (pawn & 7) != 0 ? (pawn & 7) - 1 : (pawn & 7) + 7;
}
inline uint32_t TbCaptureCodeDown(uint32_t pawn, uint32_t e) {
  return pawn == e + 9 && (pawn & 7) != 0 ? (pawn & 7) - 1 : (pawn & 7) + 7;
}

// kpkp. The side to move's pawn in the partial (frame A for White, frame B
// for Black); the other pawn last by its square, less one when the mover's
// pawn (frame A) stands below it: 47. En-passant positions follow the normal
// range, 14 capture codes per king pair of frame A.
constexpr uint64_t kKpkpNormalRange = 81664ull * 47;

inline uint64_t KpkpWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
  const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
  const uint32_t wp = TbSq(W, kTbPawnSlot) ^ m, bp = TbSq(B, kTbPawnSlot) ^ m;
  const uint32_t kp = TbKingPairPawns(kings.K, kings.k);
  if (ep != kTbNoEpSquare) return kKpkpNormalRange + kp * 14ull + TbCaptureCodeUp(wp, (ep & 63) ^ m);
  const uint64_t partial = TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn], kp, kings, wp);
  return partial * 47 + TbPawnNumber(bp) - (wp < bp);
}

inline uint64_t KpkpBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t ep, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
  const uint32_t bk = TbSq(B, kTbKingSlot) ^ m, wk = TbSq(W, kTbKingSlot) ^ m;
  const uint32_t wp = TbSq(W, kTbPawnSlot) ^ m, bp = TbSq(B, kTbPawnSlot) ^ m;
  if (ep != kTbNoEpSquare) {
    return kKpkpNormalRange + TbKingPairPawns(bk, wk) * 14ull + TbCaptureCodeDown(bp, (ep & 63) ^ m);
  }
  const TbKings flipped{bk ^ 56, wk ^ 56};
  const uint64_t partial =
      TbSingleGroup<kTbPawn>(tb_single_offsets_pawns[kTbPawn], TbKingPairPawns(flipped.K, flipped.k), flipped, bp ^ 56);
  return partial * 47 + TbPawnNumber(wp) - (bp < wp);
}

// Two men with a pawn against a bare king. White to move: both in the
// partial (frame A). Black to move: the White pawn(s) ranked as pawns of the
// side not to move in frame B; a piece last over the 61 squares left (frame A).
inline uint64_t KppkWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
  const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
  return TbLikePairGroup<kTbPawn>(tb_pair_offsets_pawns[kTbPawn][kTbPawn], TbKingPairPawns(kings.K, kings.k), kings,
                                  TbSq(W, kTbPawnSlot) ^ m, TbSq(W, kTbPawnSlot + 1) ^ m);
}

inline uint64_t KppkBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t b = TbNormalizePawns(TbSq(B, kTbKingSlot), flip) ^ 56;
  const TbKings kings{TbSq(B, kTbKingSlot) ^ b, TbSq(W, kTbKingSlot) ^ b};
  return TbLikePairGroup<kTbPawnOther>(tb_pair_offsets_pawns[kTbPawnOther][kTbPawnOther],
                                       TbKingPairPawns(kings.K, kings.k), kings, TbSq(W, kTbPawnSlot) ^ b,
                                       TbSq(W, kTbPawnSlot + 1) ^ b);
}

template <int X>
inline uint64_t PiecePawnVsKingWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(W, kTbKingSlot), flip);
  const TbKings kings{TbSq(W, kTbKingSlot) ^ m, TbSq(B, kTbKingSlot) ^ m};
  return TbPairGroup<X, kTbPawn>(tb_pair_offsets_pawns[X][kTbPawn], TbKingPairPawns(kings.K, kings.k), kings,
                                 TbSq(W, TbSlotOfKind(X)) ^ m, TbSq(W, kTbPawnSlot) ^ m);
}

template <int X>
inline uint64_t PiecePawnVsKingBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t flip) {
  const uint32_t m = TbNormalizePawns(TbSq(B, kTbKingSlot), flip);
  const uint32_t bk = TbSq(B, kTbKingSlot) ^ m, wk = TbSq(W, kTbKingSlot) ^ m, wp = TbSq(W, kTbPawnSlot) ^ m;
  const TbKings flipped{bk ^ 56, wk ^ 56};
  const uint64_t partial = TbSingleGroup<kTbPawnOther>(tb_single_offsets_pawns[kTbPawnOther],
                                                       TbKingPairPawns(flipped.K, flipped.k), flipped, wp ^ 56);
  return partial * 61 + TbFreeRank(TbSq(W, TbSlotOfKind(X)) ^ m, wk, wp, bk);
}

// Two pieces (kinds X >= Y) against a bare king. White to move: both in the
// partial, the higher kind the more significant digit. Black to move: the
// king pair, then the pieces over the squares the kings leave (62, then 61).
template <int X, int Y>
inline uint64_t TwoPiecesVsKingWtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t) {
  const TbPawnlessFrame f = TbNormalizePawnless(TbSq(W, kTbKingSlot), TbSq(B, kTbKingSlot));
  const TbKings kings{f(TbSq(W, kTbKingSlot)), f(TbSq(B, kTbKingSlot))};
  const uint32_t kp = TbKingPairPawnless(kings.K, kings.k);
  if constexpr (X == Y) {
    return TbLikePairGroup<X>(tb_pair_offsets_pawnless[X][X], kp, kings, f(TbSq(W, TbSlotOfKind(X))),
                              f(TbSq(W, TbSlotOfKind(X) + 1)));
  } else {
    return TbPairGroup<X, Y>(tb_pair_offsets_pawnless[X][Y], kp, kings, f(TbSq(W, TbSlotOfKind(X))),
                             f(TbSq(W, TbSlotOfKind(Y))));
  }
}

template <int X, int Y>
inline uint64_t TwoPiecesVsKingBtm(const PieceSquareList* W, const PieceSquareList* B, uint32_t, int32_t) {
  const TbPawnlessFrame f = TbNormalizePawnless(TbSq(B, kTbKingSlot), TbSq(W, kTbKingSlot));
  const uint32_t K = f(TbSq(B, kTbKingSlot)), k = f(TbSq(W, kTbKingSlot));
  const uint64_t kp = TbKingPairPawnless(K, k);
  if constexpr (X == Y) {
    return kp * 1891 + TbLikePairFree(TbFreeRank(f(TbSq(W, TbSlotOfKind(X))), K, k),
                                      TbFreeRank(f(TbSq(W, TbSlotOfKind(X) + 1)), K, k));
  } else {
    const uint32_t x = f(TbSq(W, TbSlotOfKind(X)));
    return kp * 3782 + TbFreeRank(x, K, k) * 61ull + TbFreeRank(f(TbSq(W, TbSlotOfKind(Y))), K, k, x);
  }
}

// The function pairs of the families, and of classes 1 to 35 in class order.
template <int X>
constexpr TbFunctionPair kPieceVsKing{&PieceVsKingWtm<X>, &PieceVsKingBtm<X>};
template <int X, int Y>
constexpr TbFunctionPair kOnePieceEach{&OnePieceEachWtm<X, Y>, &OnePieceEachBtm<X, Y>};
template <int X>
constexpr TbFunctionPair kPieceVsPawn{&PieceVsPawnWtm<X>, &PieceVsPawnBtm<X>};
template <int X>
constexpr TbFunctionPair kPiecePawnVsKing{&PiecePawnVsKingWtm<X>, &PiecePawnVsKingBtm<X>};
template <int X, int Y>
constexpr TbFunctionPair kTwoPiecesVsKing{&TwoPiecesVsKingWtm<X, Y>, &TwoPiecesVsKingBtm<X, Y>};

inline constexpr TbFunctionPair kThreeFourMenFunctions[36] = {
    {nullptr, nullptr},
    {&KpkWtm, &KpkBtm},                      // 1 kpk
    kPieceVsKing<kTbKnight>,                 // 2 knk
    kPieceVsKing<kTbBishop>,                 // 3 kbk
    kPieceVsKing<kTbRook>,                   // 4 krk
    kPieceVsKing<kTbQueen>,                  // 5 kqk
    {&KpkpWtm, &KpkpBtm},                    // 6 kpkp
    kPieceVsPawn<kTbKnight>,                 // 7 knkp
    kOnePieceEach<kTbKnight, kTbKnight>,     // 8 knkn
    kPieceVsPawn<kTbBishop>,                 // 9 kbkp
    kOnePieceEach<kTbBishop, kTbKnight>,     // 10 kbkn
    kOnePieceEach<kTbBishop, kTbBishop>,     // 11 kbkb
    kPieceVsPawn<kTbRook>,                   // 12 krkp
    kOnePieceEach<kTbRook, kTbKnight>,       // 13 krkn
    kOnePieceEach<kTbRook, kTbBishop>,       // 14 krkb
    kOnePieceEach<kTbRook, kTbRook>,         // 15 krkr
    kPieceVsPawn<kTbQueen>,                  // 16 kqkp
    kOnePieceEach<kTbQueen, kTbKnight>,      // 17 kqkn
    kOnePieceEach<kTbQueen, kTbBishop>,      // 18 kqkb
    kOnePieceEach<kTbQueen, kTbRook>,        // 19 kqkr
    kOnePieceEach<kTbQueen, kTbQueen>,       // 20 kqkq
    {&KppkWtm, &KppkBtm},                    // 21 kppk
    kPiecePawnVsKing<kTbKnight>,             // 22 knpk
    kTwoPiecesVsKing<kTbKnight, kTbKnight>,  // 23 knnk
    kPiecePawnVsKing<kTbBishop>,             // 24 kbpk
    kTwoPiecesVsKing<kTbBishop, kTbKnight>,  // 25 kbnk
    kTwoPiecesVsKing<kTbBishop, kTbBishop>,  // 26 kbbk
    kPiecePawnVsKing<kTbRook>,               // 27 krpk
    kTwoPiecesVsKing<kTbRook, kTbKnight>,    // 28 krnk
    kTwoPiecesVsKing<kTbRook, kTbBishop>,    // 29 krbk
    kTwoPiecesVsKing<kTbRook, kTbRook>,      // 30 krrk
    kPiecePawnVsKing<kTbQueen>,              // 31 kqpk
    kTwoPiecesVsKing<kTbQueen, kTbKnight>,   // 32 kqnk
    kTwoPiecesVsKing<kTbQueen, kTbBishop>,   // 33 kqbk
    kTwoPiecesVsKing<kTbQueen, kTbRook>,     // 34 kqrk
    kTwoPiecesVsKing<kTbQueen, kTbQueen>,    // 35 kqqk
};

}  // namespace tb_index
