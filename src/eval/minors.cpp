#include "eval/minors.h"

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/search_record.h"

namespace {

// A knight whose square value is this low stands on the edge.
constexpr int kEdgeKnightValue = -30;

inline Bitboard Occupied(const PositionRecord& pos) { return pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0]; }

// A knight on the edge: the fewer free squares it has and the more enemy
// pawns (and the enemy king) sit on the far wing, the worse.
int EdgeKnight(const PositionRecord& pos, int side, int square) {
  const int enemy = side ^ 1;
  const int free_squares = CountBits(knight_attacks[square] & ~pos.bitboards[side][0]);
  const Bitboard enemy_king = set_mask[pos.king_square[enemy]];
  int pawns, factor;
  if (File(square) == 0) {
    pawns = CountBits(pos.bitboards[enemy][kPawn] & files_a_d_mask);
    factor = (enemy_king & files_e_h_mask) ? 3 : 2;
  } else {
    pawns = CountBits(pos.bitboards[enemy][kPawn] & files_e_h_mask);
    factor = (enemy_king & files_a_d_mask) ? 3 : 2;
  }
  return 2 - ((5 - free_squares) * (pawns + 1) * factor) / 5;
}

// An outpost counts only when no enemy pawn can ever chase the knight and a
// pawn of its own defends it; more when no enemy minor can contest the square.
int Outpost(const PositionRecord& pos, int side, int square) {
  int value = knight_outpost[side][square];
  if (value == 0) return 0;
  const int enemy = side ^ 1;
  if (pos.bitboards[enemy][kPawn] & outpost_mask[side][square]) return 0;
  if ((pos.bitboards[side][kPawn] & pawn_attacks[enemy][square]) == 0) return 0;
  const Bitboard colour = (dark_squares & set_mask[square]) ? dark_squares : ~dark_squares;
  if (pos.bitboards[enemy][kKnight] == 0 && (pos.bitboards[enemy][kBishop] & colour) == 0) value = (value * 5) / 4;
  return value;
}

int KnightsOf(SearchRecord* record, int side) {
  const PositionRecord& pos = record->pos;
  const int enemy_king = pos.king_square[side ^ 1];
  const bool attacking = record->attack_potential[side] != 0;
  int sum = 0;
  for (Bitboard knights = pos.bitboards[side][kKnight]; knights; knights &= knights - 1) {
    const int square = LowestBit(knights);
    const int value = knight_square_table[square];
    sum += value;
    sum += value <= kEdgeKnightValue ? EdgeKnight(pos, side, square) : Outpost(pos, side, square);
    if (attacking) {
      const int distance = KingDistance(square, enemy_king);
      sum += 7 - 2 * distance;
      record->tropism[side] += knight_king_tropism[distance];
    }
  }
  return sum;
}

// A bishop that took a rook pawn (or stands in the corner beside it) and is
// shut in by the enemy's pawn.
struct BishopTrap {
  int bishop;
  int pawn;
};
constexpr BishopTrap kWhiteBishopTraps[4] = {{48, 41}, {57, 50}, {55, 46}, {62, 53}};  // a7/b6 b8/c7 h7/g6 g8/f7
constexpr BishopTrap kBlackBishopTraps[4] = {{8, 17}, {1, 10}, {15, 22}, {6, 13}};     // a2/b3 b1/c2 h2/g3 g1/f2

bool BishopTrapped(const PositionRecord& pos, int side, int square) {
  const BishopTrap* traps = side == kWhite ? kWhiteBishopTraps : kBlackBishopTraps;
  for (int i = 0; i < 4; i++)
    if (traps[i].bishop == square) return (pos.bitboards[side ^ 1][kPawn] & set_mask[traps[i].pawn]) != 0;
  return false;
}

int BishopsOf(SearchRecord* record, int side) {
  const PositionRecord& pos = record->pos;
  const int enemy_king = pos.king_square[side ^ 1];
  const bool attacking = record->attack_potential[side] != 0;
  // The bishop sees through its own bishops and queens.
  const Bitboard see_through =
      Occupied(pos) & ~(pos.bitboards[side][kBishop] | pos.bitboards[side][kQueen]);
  int sum = 0;
  for (Bitboard bishops = pos.bitboards[side][kBishop]; bishops; bishops &= bishops - 1) {
    const int square = LowestBit(bishops);
    if (BishopTrapped(pos, side, square)) sum -= bishop_trapped;
    if (attacking) {
      const bool near_king = (BishopAttacks(square, see_through) & king_attacks[enemy_king]) != 0;
      const int distance = near_king ? 1 : KingDistance(square, enemy_king);
      sum += 7 - 2 * distance;
      record->tropism[side] += bishop_king_tropism[distance];
    }
  }
  return sum;
}

}  // namespace

int ScoreKnights(SearchRecord* record) { return KnightsOf(record, kWhite) - KnightsOf(record, kBlack); }

int ScoreBishops(SearchRecord* record) { return BishopsOf(record, kWhite) - BishopsOf(record, kBlack); }
