/*
 * Numbers the placements of one to three men of one side for each numbered king pair. Square ranks
 * are built first, then block sizes derived from them, then running sums of those sizes as
 * offsets, so that a group's number is its block's offset plus a place inside the block. The size
 * arithmetic must agree with the ranking helpers of the header, or neighbouring blocks would
 * overlap.
 */
#include <cstring>

#include "egtb/index_scheme.h"
#include "egtb/tb_alloc.h"

uint8_t* tb_square_rank[kTbKinds];
uint8_t tb_square_count[kTbKinds][64];
int32_t* tb_single_offsets_pawns[kTbKinds];
int32_t* tb_single_offsets_pawnless[kTbKinds];
// Slots with ascending kinds, such as [3][5], stay null with a total of 0, and so do pawnless
// slots holding kind 0 or 1.
int32_t* tb_pair_offsets_pawns[kTbKinds][kTbKinds];
int32_t* tb_pair_offsets_pawnless[kTbKinds][kTbKinds];
int32_t* tb_triple_offsets_pawns[kTbKinds][kTbKinds][kTbKinds];
int32_t* tb_triple_offsets_pawnless[kTbKinds][kTbKinds][kTbKinds];
int32_t tb_single_total_pawns[kTbKinds];
int32_t tb_single_total_pawnless[kTbKinds];
int32_t tb_pair_total_pawns[kTbKinds][kTbKinds];
int32_t tb_pair_total_pawnless[kTbKinds][kTbKinds];
int32_t tb_triple_total_pawns[kTbKinds][kTbKinds][kTbKinds];
int32_t tb_triple_total_pawnless[kTbKinds][kTbKinds][kTbKinds];
uint8_t tb_index_tables_built = 0;
std::atomic<uint8_t> tb_index_tables_ready{0};

namespace {

bool Adjacent(int a, int b) { return a != b && tb_detail::KingsTouch(a, b); }

// May a man of `kind` stand on `s` with the other king on `k`? Only checks
// that no man could block are excluded.
bool Allowed(int kind, int s, int k) {
  if (s == k) return false;
  const int df = tb_detail::AbsDiff(s & 7, k & 7);
  const int dr = tb_detail::AbsDiff(s >> 3, k >> 3);
  switch (kind) {
    case kTbPawnOther:
      return s >= 8 && s < 56;
    case kTbPawn:
      if (s < 8 || s >= 56) return false;
      // The file tests stop wrap-around: 8 + 7 = 15, yet a pawn on a2 does not attack h2.
      if (s + 7 == k && (s & 7) != 0) return false;
      return !(s + 9 == k && (s & 7) != 7);
    case kTbKnight:
      return !((df == 1 && dr == 2) || (df == 2 && dr == 1));
    case kTbBishop:
      return !(df == 1 && dr == 1);
    case kTbRook:
      return !(df + dr == 1);
    default:
      return !Adjacent(s, k);
  }
}

void BuildSquareRankTable(int kind, uint8_t* table, uint8_t* counts) {
  std::memset(table, kTbNotAllowed, 64 * 64);
  for (int k = 0; k < 64; ++k) {
    uint8_t place = 0;
    for (int s = 0; s < 64; ++s) {
      if (Allowed(kind, s, k)) table[k * 64 + s] = place++;
    }
    // The side-to-move king is still counted here, because a row depends on k alone; Avail takes
    // it out per king pair.
    counts[k] = place;
  }
}

// A group of one to three men of the side to move, kinds in descending order.
struct Group {
  int count;
  int kinds[3];
};

// K costs a place only where the kind could stand: a king on the first rank takes none from a
// pawn.
uint32_t Avail(int kind, int K, int k) {
  return tb_square_count[kind][k] - (tb_square_rank[kind][k * 64 + K] != kTbNotAllowed);
}

// Descending kinds put like men side by side, so comparing neighbours finds them. With K on a1 and
// k on h8, kind 1 has 48 - 1 = 47 places (g7 attacks h8), and two such pawns fill 47 x 46 / 2 =
// 1081.
uint32_t BlockSize(const Group& g, int K, int k) {
  const uint32_t a = Avail(g.kinds[0], K, k);
  if (g.count == 1) return a;
  const uint32_t b = Avail(g.kinds[1], K, k);
  if (g.count == 2) return g.kinds[0] == g.kinds[1] ? a * (a - 1) / 2 : a * b;
  const uint32_t c = Avail(g.kinds[2], K, k);
  const bool ab = g.kinds[0] == g.kinds[1];
  const bool bc = g.kinds[1] == g.kinds[2];
  if (ab && bc) return a * (a - 1) * (a - 2) / 6;
  if (ab) return a * (a - 1) / 2 * c;
  if (bc) return a * (b * (b - 1) / 2);
  return a * b * c;
}

// Offsets follow the king-pair numbering, which ascends in loop order.
int32_t* BuildOffsets(const Group& g, const tb_detail::KingPairTable& pairs, int pair_count, int32_t* total) {
  int32_t* offsets = static_cast<int32_t*>(TbAlloc(sizeof(int32_t) * pair_count));
  uint32_t sum = 0;
  for (int K = 0; K < 64; ++K) {
    for (int k = 0; k < 64; ++k) {
      const int p = pairs[K][k];
      if (p == kTbNoKingPair) continue;
      // Stored before adding, so it is the block's start: for one queen, a1 with c1 and a1 with d1
      // hold 57 places each, giving offsets 0, 57, 114.
      offsets[p] = static_cast<int32_t>(sum);
      sum += BlockSize(g, K, k);
    }
  }
  *total = static_cast<int32_t>(sum);
  return offsets;
}

}  // namespace

void TbBuildIndexTables() {
  if (tb_index_tables_built) return;
  tb_index_tables_built = 1;
  // BlockSize reads these ranks and counts, so they must be complete before the first offsets are
  // summed.
  for (int kind = 0; kind < kTbKinds; ++kind) {
    tb_square_rank[kind] = static_cast<uint8_t*>(TbAlloc(64 * 64));
    BuildSquareRankTable(kind, tb_square_rank[kind], tb_square_count[kind]);
  }
  for (int i = 0; i < kTbKinds; ++i) {
    tb_single_offsets_pawns[i] = BuildOffsets({1, {i}}, king_pair_pawns, kTbKingPairsPawns, &tb_single_total_pawns[i]);
    if (i >= kTbKnight) {
      tb_single_offsets_pawnless[i] =
          BuildOffsets({1, {i}}, king_pair_pawnless, kTbKingPairsPawnless, &tb_single_total_pawnless[i]);
    }
    // Kind 0 groups only with itself, since the pawns of one side share one kind; [i][0] stays
    // null for i > 0.
    for (int m = (i == 0 ? 0 : 1); m <= i; ++m) {
      tb_pair_offsets_pawns[i][m] =
          BuildOffsets({2, {i, m}}, king_pair_pawns, kTbKingPairsPawns, &tb_pair_total_pawns[i][m]);
      if (i >= kTbKnight && m >= kTbKnight) {
        tb_pair_offsets_pawnless[i][m] =
            BuildOffsets({2, {i, m}}, king_pair_pawnless, kTbKingPairsPawnless, &tb_pair_total_pawnless[i][m]);
      }
      for (int n = (i == 0 ? 0 : 1); n <= m; ++n) {
        // n is the lowest kind, so this one test keeps pawns out of all three places.
        if (n >= kTbKnight) {
          tb_triple_offsets_pawnless[i][m][n] = BuildOffsets({3, {i, m, n}}, king_pair_pawnless, kTbKingPairsPawnless,
                                                             &tb_triple_total_pawnless[i][m][n]);
        }
        tb_triple_offsets_pawns[i][m][n] =
            BuildOffsets({3, {i, m, n}}, king_pair_pawns, kTbKingPairsPawns, &tb_triple_total_pawns[i][m][n]);
      }
    }
  }
  // Must stay last: a thread that acquires the 1 then sees the table writes above.
  tb_index_tables_ready.store(1, std::memory_order_release);
}
