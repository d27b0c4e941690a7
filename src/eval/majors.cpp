/*
 * Scores rooks and queens by walking one side's pieces at a time, then taking White's sum minus
 * Black's. Both walks also update record->tropism, the attack pressure that the king stage reads,
 * so they must run before that stage and after the frame has cleared tropism and set
 * attack_potential and the pawn entry. A piece close to the enemy king adds to its own side's
 * slot, while a queen close to its own king takes from the enemy's slot.
 */
#include "eval/majors.h"

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/search_record.h"

namespace {

// A queen near its own king lowers the enemy's tropism; far away raises it.
constexpr int kQueenDefence[8] = {2, 2, 2, 1, 0, 0, -1, -1};

inline Bitboard Occupied(const PositionRecord& pos) { return pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0]; }

inline int SeventhRank(int side) { return side == kWhite ? 6 : 1; }
inline int BackRank(int side) { return side == kWhite ? 0 : 7; }

// The seventh rank counts while enemy pawns stand on it or the enemy king is
// shut in on its back rank.
inline bool SeventhRankMatters(const PositionRecord& pos, int side) {
  const int enemy = side ^ 1;
  return (pos.bitboards[enemy][kPawn] & rank_mask[SeventhRank(side)]) != 0 ||
         Rank(pos.king_square[enemy]) == BackRank(enemy);
}

int RookFiles(const PositionRecord& pos, const PawnHashEntry& entry, int side, int square, int open_count) {
  const int file = File(square);
  // The table value replaces both the reach penalty and the half-open bonus below. open_count is
  // at least 1 here, since this file is itself open.
  if (entry.open_files & (1 << file)) return rook_open_file[open_count][file];
  int sum = 0;
  if (open_count > 0) {
    const int rank = Rank(square);
    // Shifting by the rank leaves one bit per file reached sideways, lined up with open_files. A
    // rook on e1 stopped by pieces on c1 and g1 gives c, d, f and g, or 0x6c; the blockers'
    // squares count as reached.
    const int reached = static_cast<int>((RookAttacks(square, Occupied(pos)) >> (8 * rank)) & 0xff);
    if ((reached & entry.open_files) == 0) sum -= rook_reaches_open_file;
  }
  if ((pos.bitboards[side][kPawn] & file_mask[file]) == 0) sum += rook_half_open_file;
  return sum;
}

// Behind a passed pawn of either colour, seen from that pawn's direction.
int RookBehindPassers(const PositionRecord& pos, const PawnHashEntry& entry, int square) {
  const int file = File(square);
  int sum = 0;
  if (entry.passed_files[kWhite] & (1 << file)) {
    const Bitboard pawns = pos.bitboards[kWhite][kPawn] & file_mask[file];
    // The foremost pawn must stand above the rook: with a passer on e5 (36), a rook on e1 (4)
    // qualifies and one on e8 (60) does not.
    if (pawns && HighestBit(pawns) > square) sum += rook_behind_passed_pawn;
  }
  if (entry.passed_files[kBlack] & (1 << file)) {
    const Bitboard pawns = pos.bitboards[kBlack][kPawn] & file_mask[file];
    if (pawns && LowestBit(pawns) < square) sum += rook_behind_passed_pawn;
  }
  return sum;
}

int RooksOf(SearchRecord* record, int side) {
  const PositionRecord& pos = record->pos;
  const PawnHashEntry& entry = record->pawn_entry;
  const int enemy_king = pos.king_square[side ^ 1];
  const int open_count = count_bits_8[entry.open_files];
  const bool attacking = record->attack_potential[side] != 0;
  const bool seventh_matters = SeventhRankMatters(pos, side);
  const Bitboard occupied = Occupied(pos);
  // For tropism the rook sees through its own rooks and queens.
  const Bitboard see_through = occupied & ~(pos.bitboards[side][kRook] | pos.bitboards[side][kQueen]);
  int sum = 0;
  for (Bitboard rooks = pos.bitboards[side][kRook]; rooks; rooks &= rooks - 1) {
    const int square = LowestBit(rooks);
    sum += RookFiles(pos, entry, side, square, open_count);
    sum += RookBehindPassers(pos, entry, square);
    if (Rank(square) == SeventhRank(side) && seventh_matters) {
      sum += rook_on_7th;
      const Bitboard along = RookAttacks(square, occupied) & rank_mask[Rank(square)];
      // The attack set includes the first blocker, so two rooks on the seventh with nothing
      // between them each collect this bonus.
      if (along & pos.bitboards[side][kRook]) sum += rook_connected_7th;
    }
    if (attacking) {
      const bool near_king = (RookAttacks(square, see_through) & king_attacks[enemy_king]) != 0;
      // A rook bearing on a square next to the king counts as distance 1 from wherever it stands,
      // which is worth 5 below; a plain distance of 7 costs 7.
      const int distance = near_king ? 1 : KingDistance(square, enemy_king);
      sum += 7 - 2 * distance;
      record->tropism[side] += rook_king_tropism[distance];
    }
  }
  return sum;
}

int QueensOf(SearchRecord* record, int side) {
  const PositionRecord& pos = record->pos;
  const int enemy = side ^ 1;
  const int enemy_king = pos.king_square[enemy];
  const int own_king = pos.king_square[side];
  const bool attacking = record->attack_potential[side] != 0;
  const bool may_be_offside = pos.piece_count[side][kPawn] > 4;
  int sum = 0;
  for (Bitboard queens = pos.bitboards[side][kQueen]; queens; queens &= queens - 1) {
    const int square = LowestBit(queens);
    sum += queen_square_table[square];
    if (Rank(square) == SeventhRank(side) && SeventhRankMatters(pos, side)) {
      const Bitboard along = RookAttacks(square, Occupied(pos)) & rank_mask[Rank(square)];
      if (along & pos.bitboards[side][kRook]) sum += queen_rook_on_7th;
    }
    if (may_be_offside) {
      const int file = File(square), king_file = File(enemy_king);
      if ((file <= 1 && king_file >= 5) || (file >= 6 && king_file <= 2)) sum -= queen_offside;
    }
    if (attacking) {
      const int distance = KingDistance(square, enemy_king);
      sum += 7 - 2 * distance;
      record->tropism[side] += queen_king_tropism[distance];
    }
    // This runs even without attack potential and can push the slot below zero; the king stage
    // clamps it to 0..15 before using it as an index.
    record->tropism[enemy] -= kQueenDefence[KingDistance(square, own_king)];
  }
  return sum;
}

}  // namespace

int ScoreRooks(SearchRecord* record) { return RooksOf(record, kWhite) - RooksOf(record, kBlack); }

int ScoreQueens(SearchRecord* record) { return QueensOf(record, kWhite) - QueensOf(record, kBlack); }
