// What every tablebase index function shares: the argument lists, the
// constant symmetry and king-pair tables, the run-time square-rank and
// block-offset tables (built once by TbBuildIndexTables), and the small
// inline building blocks the families combine: the two frames, the rank of a
// man among its allowed squares, the free rank of a man counted last, and the
// binomial digits of like men.
//
// Every helper reads only tables that no longer change once built, so index
// functions may run on all search threads at once. Squares read from a list
// are masked to 0..63 and king-pair numbers are clamped, so input that is not
// a legal position yields a meaningless index but never reads outside a table.
//
// Who writes what: TbBuildIndexTables, once, on the main thread before the
// first table is registered; it sets tb_index_tables_built and publishes
// tb_index_tables_ready with a release store. Read-only afterwards, by every
// search thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// One side's men as the index functions read them; only the slots of the
// class's men are read, like men in any order.
struct PieceSquareList {
  uint32_t square[16];
};

// Slots of PieceSquareList.
constexpr int kTbPawnSlot = 0;
constexpr int kTbKnightSlot = 3;
constexpr int kTbBishopSlot = 6;
constexpr int kTbRookSlot = 9;
constexpr int kTbQueenSlot = 12;
constexpr int kTbKingSlot = 15;

// TbManKind: the kind of a non-king man as the index tables see it.
constexpr int kTbPawnOther = 0;  // pawn of the side not to move: only its squares limit it
constexpr int kTbPawn = 1;       // pawn of the side to move: may not attack the other king
constexpr int kTbKnight = 2;
constexpr int kTbBishop = 3;
constexpr int kTbRook = 4;
constexpr int kTbQueen = 5;
constexpr int kTbKinds = 6;

// First slot of a kind's men (both pawn kinds share the pawn slots).
constexpr int TbSlotOfKind(int kind) { return kind <= kTbPawn ? kTbPawnSlot : (kind - 1) * 3; }

// En-passant argument meaning "no en-passant capture".
constexpr uint32_t kTbNoEpSquare = 127;

constexpr int kTbKingPairsPawns = 1806;
constexpr int kTbKingPairsPawnless = 462;
constexpr int16_t kTbNoKingPair = 4000;
constexpr uint8_t kTbNotAllowed = 255;

// (first side's list, second side's list, en-passant square or 127, flip) -> entry index.
using TbIndexFunctionPtr = uint64_t (*)(const PieceSquareList* first, const PieceSquareList* second, uint32_t ep_square,
                                        int32_t flip);

// A class's two index functions: White to move, Black to move.
struct TbFunctionPair {
  TbIndexFunctionPtr wtm;
  TbIndexFunctionPtr btm;
};

// ---------------------------------------------------------------------------
// Constant tables.

namespace tb_detail {

constexpr int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }
constexpr bool KingsTouch(int a, int b) { return AbsDiff(a & 7, b & 7) <= 1 && AbsDiff(a >> 3, b >> 3) <= 1; }

constexpr std::array<uint32_t, 64> MakeFileMirror() {
  std::array<uint32_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (s & 7) >= 4 ? 7 : 0;
  return t;
}
constexpr std::array<uint32_t, 64> MakeQuadrant() {
  std::array<uint32_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = ((s & 7) >= 4 ? 7 : 0) | ((s >> 3) >= 4 ? 56 : 0);
  return t;
}
constexpr std::array<uint8_t, 64> MakeInTriangle() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (s & 7) <= 3 && (s & 7) >= (s >> 3);
  return t;
}
constexpr std::array<uint8_t, 64> MakeOffDiagonal() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (s & 7) != (s >> 3);
  return t;
}
constexpr std::array<uint8_t, 64> MakeOnOrBelowDiagonal() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (s & 7) >= (s >> 3);
  return t;
}
constexpr std::array<uint32_t, 64> MakeTranspose() {
  std::array<uint32_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = (s & 7) * 8 + (s >> 3);
  return t;
}

using KingPairTable = std::array<std::array<int16_t, 64>, 64>;

// Pairs numbered in ascending order of the first king, then the second.
constexpr KingPairTable MakeKingPairs(bool pawnless) {
  KingPairTable t{};
  int16_t next = 0;
  for (int first = 0; first < 64; ++first) {
    for (int second = 0; second < 64; ++second) {
      bool valid = first != second && !KingsTouch(first, second);
      if (pawnless) {
        const bool on_diagonal = (first & 7) == (first >> 3);
        valid =
            valid && (first & 7) <= 3 && (first & 7) >= (first >> 3) && (!on_diagonal || (second & 7) >= (second >> 3));
      } else {
        valid = valid && (first & 7) <= 3;
      }
      t[first][second] = valid ? next++ : kTbNoKingPair;
    }
  }
  return t;
}

}  // namespace tb_detail

inline constexpr std::array<uint32_t, 64> file_mirror_mask = tb_detail::MakeFileMirror();
inline constexpr std::array<uint32_t, 2> flip_mask = {0, 56};
inline constexpr std::array<uint32_t, 64> quadrant_mask = tb_detail::MakeQuadrant();
inline constexpr std::array<uint8_t, 64> in_triangle = tb_detail::MakeInTriangle();
inline constexpr std::array<uint8_t, 64> off_diagonal = tb_detail::MakeOffDiagonal();
inline constexpr std::array<uint8_t, 64> on_or_below_diagonal = tb_detail::MakeOnOrBelowDiagonal();
inline constexpr std::array<uint32_t, 64> transpose_square = tb_detail::MakeTranspose();
inline constexpr tb_detail::KingPairTable king_pair_pawns = tb_detail::MakeKingPairs(false);
inline constexpr tb_detail::KingPairTable king_pair_pawnless = tb_detail::MakeKingPairs(true);

// ---------------------------------------------------------------------------
// Run-time tables, built once by TbBuildIndexTables and read-only afterwards.
// Pair and triple tables are indexed with the kinds in descending order.

extern uint8_t* tb_square_rank[kTbKinds];  // [kind] -> [other king][square]
extern uint8_t tb_square_count[kTbKinds][64];
extern int32_t* tb_single_offsets_pawns[kTbKinds];
extern int32_t* tb_single_offsets_pawnless[kTbKinds];
extern int32_t* tb_pair_offsets_pawns[kTbKinds][kTbKinds];
extern int32_t* tb_pair_offsets_pawnless[kTbKinds][kTbKinds];
extern int32_t* tb_triple_offsets_pawns[kTbKinds][kTbKinds][kTbKinds];
extern int32_t* tb_triple_offsets_pawnless[kTbKinds][kTbKinds][kTbKinds];
extern int32_t tb_single_total_pawns[kTbKinds];
extern int32_t tb_single_total_pawnless[kTbKinds];
extern int32_t tb_pair_total_pawns[kTbKinds][kTbKinds];
extern int32_t tb_pair_total_pawnless[kTbKinds][kTbKinds];
extern int32_t tb_triple_total_pawns[kTbKinds][kTbKinds][kTbKinds];
extern int32_t tb_triple_total_pawnless[kTbKinds][kTbKinds][kTbKinds];

// Set when the build starts; a second call returns at once.
extern uint8_t tb_index_tables_built;
// Released once every table is complete; probes acquire it before reading.
extern std::atomic<uint8_t> tb_index_tables_ready;

// Builds every run-time table on its first call (main thread, before any
// probe); memory comes from TbAlloc, which ends the process when it fails.
void TbBuildIndexTables();

// ---------------------------------------------------------------------------
// Building blocks of the index functions.

// A square of a list, kept inside the board whatever the caller passed.
inline uint32_t TbSq(const PieceSquareList* list, int slot) { return list->square[slot] & 63; }

inline uint64_t TbC2(uint64_t t) { return t * (t - 1) / 2; }
inline uint64_t TbC3(uint64_t t) { return t * (t - 1) * (t - 2) / 6; }

// XOR mask of the frame of classes with pawns: the side-to-move king `K` on
// files a-d, and with flip 1 the board turned so the class's White moves up.
inline uint32_t TbNormalizePawns(uint32_t K, int32_t flip) { return file_mirror_mask[K & 63] ^ flip_mask[flip & 1]; }

// The frame of pawnless classes: quadrant XOR, then the reflection in the
// a1-h8 diagonal unless the side-to-move king already sits in the triangle
// with the other king on or below the diagonal when it is on it.
struct TbPawnlessFrame {
  uint32_t xor_mask;
  bool transpose;
  uint32_t operator()(uint32_t s) const {
    s ^= xor_mask;
    return transpose ? transpose_square[s] : s;
  }
};

inline TbPawnlessFrame TbNormalizePawnless(uint32_t K, uint32_t k) {
  const uint32_t q = quadrant_mask[K & 63];
  const uint32_t a = (K & 63) ^ q;
  const uint32_t o = (k & 63) ^ q;
  return {q, !((off_diagonal[a] || on_or_below_diagonal[o]) && in_triangle[a])};
}

// King-pair numbers, clamped into the table for pairs that are not numbered.
inline uint32_t TbKingPairPawns(uint32_t K, uint32_t k) {
  const uint32_t p = static_cast<uint16_t>(king_pair_pawns[K][k]);
  return p < kTbKingPairsPawns ? p : kTbKingPairsPawns - 1;
}
inline uint32_t TbKingPairPawnless(uint32_t K, uint32_t k) {
  const uint32_t p = static_cast<uint16_t>(king_pair_pawnless[K][k]);
  return p < kTbKingPairsPawnless ? p : kTbKingPairsPawnless - 1;
}

// Place of `s` among the squares allowed to a man of `kind` against the other
// king `k`, the side-to-move king `K` taken out when it is itself allowed.
template <int kind>
inline uint32_t TbSquareRank(uint32_t s, uint32_t K, uint32_t k) {
  const uint8_t* row = tb_square_rank[kind] + k * 64;
  if constexpr (kind >= kTbBishop) {
    // Kings never touch, so K is always allowed to these kinds.
    return row[s] - (K < s);
  } else {
    return row[s] - (K < s && row[K] != kTbNotAllowed);
  }
}

// Number of places of a man of `kind` for the king pair (K, k).
template <int kind>
inline uint32_t TbAvail(uint32_t K, uint32_t k) {
  if constexpr (kind >= kTbBishop) {
    return tb_square_count[kind][k] - 1u;
  } else {
    return tb_square_count[kind][k] - (tb_square_rank[kind][k * 64 + K] != kTbNotAllowed);
  }
}

// The number of the given men standing below square s.
template <typename... Others>
inline uint32_t TbBelowCount(uint32_t s, Others... others) {
  return ((others < s) + ... + 0u);
}

// The square less the number of the given men standing below it.
template <typename... Others>
inline uint32_t TbFreeRank(uint32_t s, Others... others) {
  return s - TbBelowCount(s, others...);
}

// Orders two squares so that lo < hi.
inline void TbOrder(uint32_t& lo, uint32_t& hi) {
  if (lo > hi) {
    const uint32_t t = lo;
    lo = hi;
    hi = t;
  }
}

// Orders three squares so that a < b < c.
inline void TbOrder(uint32_t& a, uint32_t& b, uint32_t& c) {
  TbOrder(a, b);
  TbOrder(b, c);
  TbOrder(a, b);
}

// Pawn number counted last: square minus 8 (ranks 2 to 7).
inline uint32_t TbPawnNumber(uint32_t s) { return (s - 8) & 63; }
