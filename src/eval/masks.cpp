/*
 * Fills lookup tables that turn loops over files and squares into single reads.
 * BuildEvaluationMasks runs four builders; none reads another's result, but they read board tables
 * that must be filled first. Entries are indexed by square, by file, or by an 8-bit file set with
 * bit 0 for the a-file. The square-rule sets come from trying KingCatchesPawn on every king
 * square.
 */
#include "eval/masks.h"

#include "board/tables.h"

Bitboard adjacent_files_mask[64];
Bitboard passed_mask[2][64];
Bitboard hidden_block_mask[2][2][8];
Bitboard outpost_mask[2][64];
Bitboard ep_adjacent_mask[64];
Bitboard square_rule_mask[2][2][64];
uint8_t island_count[256];
uint8_t adjacent_pair_file[256];
uint8_t file_spread[256];
int8_t outside_passer_table[256][256];
int8_t outside_candidate_table[256][256];

namespace {

Bitboard RayUp(int side, int square) {
  return ray_mask[RayIndex(side == kWhite ? 8 : -8)][square];
}

// Files f-1 and f+1 of a square, as the squares beside it on its rank.
Bitboard SideNeighbours(int square) {
  Bitboard set = 0;
  if (File(square) > 0) set |= set_mask[square - 1];
  if (File(square) < 7) set |= set_mask[square + 1];
  return set;
}

void BuildFileMasks() {
  for (int s = 0; s < 64; s++) {
    const int f = File(s);
    adjacent_files_mask[s] = (f > 0 ? file_mask[f - 1] : 0) | (f < 7 ? file_mask[f + 1] : 0);
    for (int side = kBlack; side <= kWhite; side++) {
      Bitboard passed = RayUp(side, s);
      Bitboard outpost = 0;
      if (f > 0) outpost |= RayUp(side, s - 1);
      if (f < 7) outpost |= RayUp(side, s + 1);
      passed_mask[side][s] = passed | outpost;
      outpost_mask[side][s] = (Rank(s) >= 1 && Rank(s) <= 6) ? outpost : 0;
    }
    // A pawn's double step ends on rank 4 or 5, so squares on other ranks get an empty set.
    ep_adjacent_mask[s] = (Rank(s) == 3 || Rank(s) == 4) ? SideNeighbours(s) : 0;
  }
  for (int f = 0; f < 8; f++) {
    const Bitboard white_ranks = rank_mask[5] | rank_mask[6];
    const Bitboard black_ranks = rank_mask[1] | rank_mask[2];
    Bitboard toward_h = 0, toward_a = 0;
    // The reach is two files each way, cut at the board's edge: g has only h toward h, and h has
    // none.
    for (int d = 1; d <= 2; d++) {
      if (f + d <= 7) toward_h |= file_mask[f + d];
      if (f - d >= 0) toward_a |= file_mask[f - d];
    }
    hidden_block_mask[kTowardH][kWhite][f] = toward_h & white_ranks;
    hidden_block_mask[kTowardH][kBlack][f] = toward_h & black_ranks;
    hidden_block_mask[kTowardA][kWhite][f] = toward_a & white_ranks;
    hidden_block_mask[kTowardA][kBlack][f] = toward_a & black_ranks;
  }
}

void BuildSquareRule() {
  for (int s = 8; s < 56; s++) {
    // A pawn on e2 is measured from e3, giving the 5 moves that e4, e5, e6, e7, e8 really take;
    // the entry is still stored under e2.
    const int white_from = Rank(s) == 1 ? s + 8 : s;  // the double step counts as one move
    const int black_from = Rank(s) == 6 ? s - 8 : s;
    const int white_promotion = File(s) + 56;
    const int black_promotion = File(s);
    for (int k = 0; k < 64; k++) {
      // Tempo is 1 where the second index equals the pawn's side. For a White pawn on e5 the king
      // must be within 3 of e8 if White is to move, within 4 if Black is.
      if (KingCatchesPawn(white_from, k, white_promotion, 1)) square_rule_mask[kWhite][kWhite][s] |= set_mask[k];
      if (KingCatchesPawn(white_from, k, white_promotion, 0)) square_rule_mask[kWhite][kBlack][s] |= set_mask[k];
      if (KingCatchesPawn(black_from, k, black_promotion, 1)) square_rule_mask[kBlack][kBlack][s] |= set_mask[k];
      if (KingCatchesPawn(black_from, k, black_promotion, 0)) square_rule_mask[kBlack][kWhite][s] |= set_mask[k];
    }
  }
}

void BuildFileSetTables() {
  for (int set = 0; set < 256; set++) {
    int islands = 0;
    for (int f = 0; f < 8; f++) {
      // A file starts an island when the file below it is absent: a, c, e and f give 3.
      if ((set >> f & 1) && (f == 0 || !(set >> (f - 1) & 1))) islands++;
    }
    island_count[set] = static_cast<uint8_t>(islands);

    adjacent_pair_file[set] = 0;
    for (int g = 0; g < 7; g++) {
      if ((set >> g & 3) == 3) {
        // Stored plus one so that 0 can mean no pair: b, d and e give 4, for d.
        adjacent_pair_file[set] = static_cast<uint8_t>(g + 1);
        break;
      }
    }
    const int lo = lowest_bit_8[set];
    const int hi = highest_bit_8[set];
    file_spread[set] = static_cast<uint8_t>(set != 0 && hi != lo ? hi - lo - 1 : 0);
  }
}

void BuildOutsideTables() {
  for (int own = 0; own < 256; own++) {
    for (int enemy = 0; enemy < 256; enemy++) {
      int passer = 0, candidate = 0;
      if (own != 0) {
        const int lo = lowest_bit_8[own], hi = highest_bit_8[own];
        const int klo = lowest_bit_8[enemy], khi = highest_bit_8[enemy];
        const bool none = enemy == 0;
        // Against enemy pawns spanning c to f, a lone file a counts for one wing; a lone d is no
        // passer but still a candidate. With no enemy pawns both wings count, and klo and khi are
        // not consulted.
        passer = (none || lo < klo - 1) + (none || hi > khi + 1);
        candidate = (none || lo <= klo + 1) + (none || hi >= khi - 1);
        if (lo == hi) {  // one file cannot lie outside on both wings
          if (passer == 2) passer = 1;
          if (candidate == 2) candidate = 1;
        }
      }
      outside_passer_table[own][enemy] = static_cast<int8_t>(passer);
      outside_candidate_table[own][enemy] = static_cast<int8_t>(candidate);
    }
  }
}

}  // namespace

int KingCatchesPawn(int pawn, int king, int promotion, int tempo) {
  const int pawn_moves = (Rank(pawn) > Rank(promotion) ? Rank(pawn) - Rank(promotion) : Rank(promotion) - Rank(pawn)) +
                         (tempo == 0 ? 1 : 0);
  return pawn_moves >= KingDistance(king, promotion) ? 1 : 0;
}

void BuildEvaluationMasks() {
  // BuildSquareRule only adds bits, so old ones must go first; the other builders assign whole
  // entries.
  for (auto& by_side : square_rule_mask)
    for (auto& by_mover : by_side)
      for (Bitboard& set : by_mover) set = 0;
  BuildFileMasks();
  BuildSquareRule();
  BuildFileSetTables();
  BuildOutsideTables();
}
