/*
 * Computes evaluation terms for castling, blocked centre pawns and knights still at home, along
 * with two margins that grow with the pieces on the board. The score functions work out one term
 * per side with a shared helper and return White minus Black. The castling part compares the
 * rights at the current ply with those at ply 1, so it charges for what changed along the line
 * searched.
 */
#include "eval/development.h"

#include <algorithm>

#include "board/tables.h"
#include "eval/terms.h"
#include "records/search_record.h"

namespace {

constexpr int kKnightBesideRook = 12;

inline bool Has(const PositionRecord& pos, int side, int type, int square) {
  return (pos.bitboards[side][type] & set_mask[square]) != 0;
}

// Squares from White's view, mirrored for Black.
inline int Home(int side, int square) { return side == kWhite ? square : square ^ 56; }

inline int Units(const PositionRecord& pos) { return pos.piece_count[kWhite][0] + pos.piece_count[kBlack][0]; }

inline int Minors(const PositionRecord& pos, int side) {
  return pos.piece_count[side][kKnight] + pos.piece_count[side][kBishop];
}

int UndevelopedOf(const PositionRecord& pos, Bitboard pawns_both, int side) {
  constexpr int d2 = 11, e2 = 12, d3 = 19, e3 = 20, a1 = 0, b1 = 1, g1 = 6, h1 = 7;
  const Bitboard occupied = pos.bitboards[kBlack][0] | pos.bitboards[kWhite][0];
  int sum = 0;
  if (pawns_both & centre_pawn_home_mask) {
    // A man of either colour on the square in front blocks the pawn.
    if (Has(pos, side, kPawn, Home(side, d2)) && (occupied & set_mask[Home(side, d3)]))
      sum -= development_blocked_center_pawn;
    if (Has(pos, side, kPawn, Home(side, e2)) && (occupied & set_mask[Home(side, e3)]))
      sum -= development_blocked_center_pawn;
  }
  if (Has(pos, side, kKnight, Home(side, b1)) && Has(pos, side, kRook, Home(side, a1))) sum -= kKnightBesideRook;
  if (Has(pos, side, kKnight, Home(side, g1)) && Has(pos, side, kRook, Home(side, h1))) sum -= kKnightBesideRook;
  return sum;
}

}  // namespace

int DevelopmentOf(const SearchRecord* record, int ply, int side) {
  const int root_rights = record->ply_status[1].castle[side];
  if (root_rights == 0) return 0;
  constexpr int c2 = 10, c3 = 18, d4 = 27, e4 = 28;
  const PositionRecord& pos = record->pos;
  int d = 0;
  // The c-pawn is still at home behind a minor piece on c3, with a pawn on d4 and none on e4; for
  // Black the squares are c7, c6, d5 and e5.
  if (!Has(pos, side, kPawn, Home(side, e4)) && Has(pos, side, kPawn, Home(side, d4)) &&
      Has(pos, side, kPawn, Home(side, c2)) &&
      (Has(pos, side, kKnight, Home(side, c3)) || Has(pos, side, kBishop, Home(side, c3))))
    d = -development_thematic;
  if (root_rights > 0) {
    const int rights = record->ply_status[ply].castle[side];
    // Unchanged rights cost a flat charge, and a change to a negative value costs nothing. Other
    // changes cost three times as much while the opponent has a queen, halved if some right is
    // left: with development_losing_castle at 10, that is 30 or 15.
    if (rights == root_rights) {
      d -= development_not_castled;
    } else if (rights >= 0) {
      const int k = pos.bitboards[side ^ 1][kQueen] ? 3 : 1;
      d -= rights == 0 ? development_losing_castle * k : (development_losing_castle * k) / 2;
    }
  }
  return d;
}

int ScoreDevelopment(SearchRecord* record, int ply) {
  const int units = std::min(62, Units(record->pos));
  // Full weight from 62 units up, linear below: a term of -20 at 31 units counts -10. Dividing
  // first would lose the fraction.
  const int white = DevelopmentOf(record, ply, kWhite) * units / 62;
  const int black = DevelopmentOf(record, ply, kBlack) * units / 62;
  return white - black;
}

int ScoreUndevelopedPieces(SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const Bitboard pawns = record->pawn_set_both;
  int white = 0, black = 0;
  if (!record->endgame) {
    white += UndevelopedOf(pos, pawns, kWhite);
    black += UndevelopedOf(pos, pawns, kBlack);
  }
  // Pawns on both wings favour the long-range pieces.
  if ((pawns & files_a_c_mask) && (pawns & files_f_h_mask)) {
    // Given once however many rooks or bishops the side has, so it cancels out when both sides
    // qualify.
    if (pos.piece_count[kWhite][kRook] || pos.piece_count[kWhite][kBishop]) white += bishop_over_knight_endgame;
    if (pos.piece_count[kBlack][kRook] || pos.piece_count[kBlack][kBishop]) black += bishop_over_knight_endgame;
  }
  return white - black;
}

int LazyEvalMargin(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const int pieces = Minors(pos, kWhite) + Minors(pos, kBlack) + pos.piece_count[kWhite][kRook] +
                     pos.piece_count[kBlack][kRook];
  const int queens = pos.piece_count[kWhite][kQueen] + pos.piece_count[kBlack][kQueen];
  // With the full starting set this is 4 * 12 + 8 * 2 + 300 = 364.
  return 4 * pieces + 8 * queens + 300;
}

int MobilityLazyMargin(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const int white_bishops = pos.piece_count[kWhite][kBishop], black_bishops = pos.piece_count[kBlack][kBishop];
  const int sliders = white_bishops + black_bishops + pos.piece_count[kWhite][kRook] + pos.piece_count[kBlack][kRook];
  if (sliders == 0) return kSkipMobility;
  int margin = 16 * sliders + 12;
  // The full starting set has 8 sliders and gives 140 + 32 = 172. Two bishops against one, with
  // four rooks, give 124 + 64 = 188. Queens are not counted.
  if (white_bishops >= 2 || black_bishops >= 2) margin += white_bishops == black_bishops ? 32 : 64;
  return margin;
}
