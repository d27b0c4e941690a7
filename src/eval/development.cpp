#include "eval/development.h"

#include <algorithm>
#include <cstdlib>

#include "board/tables.h"
#include "records/globals.h"
#include "records/shared.h"
#include "eval/king_safety.h"
#include "eval/masks.h"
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
    if (Has(pos, side, kPawn, Home(side, d2)) && (occupied & set_mask[Home(side, d3)]))
      sum -= development_blocked_center_pawn;
    if (Has(pos, side, kPawn, Home(side, e2)) && (occupied & set_mask[Home(side, e3)]))
      sum -= development_blocked_center_pawn;
  }
  if (Has(pos, side, kKnight, Home(side, b1)) && Has(pos, side, kRook, Home(side, a1))) sum -= kKnightBesideRook;
  if (Has(pos, side, kKnight, Home(side, g1)) && Has(pos, side, kRook, Home(side, h1))) sum -= kKnightBesideRook;
  return sum;
}

// ---------------------------------------------------------------------------
// Bounds of the skipped stages. Every term is taken at the largest magnitude
// its values allow, counted per piece on the board.

struct TermMaxima {
  int knight;       // square value plus edge or outpost, plus tropism
  int rook;         // files, passers, seventh rank, tropism
  int queen;        // square, seventh rank, offside, tropism
  int king_board[2];
  int won_kp;
  int safety_row[16];  // [shelter]: largest |king_safety[shelter][t]|
  int bishop_weight;   // largest |weight| of the mobility classes
  int rook_weight;
  bool bishop_weights_positive;
};

TermMaxima maxima;
bool maxima_ready = false;

int MaxAbs(const int32_t* values, int count) {
  int best = 0;
  for (int i = 0; i < count; i++) best = std::max(best, std::abs(values[i]));
  return best;
}

constexpr int kTropismScore = 7;  // |7 - 2d| for d in 0..7
constexpr int kEdgeKnightBound = 25;  // |2 - ((5 - m)(p + 1)k) / 5| for m, p <= 8, k <= 3

const TermMaxima& Maxima() {
  if (!maxima_ready) RefreshLazyEvalBounds();
  return maxima;
}

int BishopMobilityBound(const PositionRecord& pos, int side, const TermMaxima& m) {
  const int bishops = pos.piece_count[side][kBishop];
  if (bishops == 0) return 0;
  const int enemy = side ^ 1;
  const int targets = std::min(13, pos.piece_count[enemy][kRook] + pos.piece_count[enemy][kQueen] + 1);
  const int batteries = std::min(13, static_cast<int>(pos.piece_count[side][kQueen]));
  const int value = 4 * targets + 3 * batteries + 14 * m.bishop_weight;
  int bound = bishops * (value + 16);
  if (bishops >= 2) bound += m.bishop_weights_positive ? 70 : std::max(70, value * value / 16 + 8);
  return bound;
}

int RookMobilityBound(const PositionRecord& pos, int side, const TermMaxima& m) {
  const int rooks = pos.piece_count[side][kRook];
  if (rooks == 0) return 0;
  const int targets = std::min(14, pos.piece_count[side ^ 1][kQueen] + 1);
  const int batteries = std::min(14, pos.piece_count[side][kQueen] + rooks - 1);
  const int per_rook = 4 * targets + 3 * batteries + 15 * m.rook_weight + 16;
  return (rooks * per_rook * 154 + 255) / 256;
}

int KingBound(const SearchRecord* record, int side, int ply, const TermMaxima& m) {
  if (record->endgame && record->pawn_set_both) return m.king_board[side] + m.won_kp;
  int bound = std::abs(rook_trapped);
  if (record->attack_potential[side ^ 1]) {
    if (shared->trojan_check) bound += std::abs(king_safety_trojan);
    const int shelter = KingShelterIndex(record, side, ply);
    bound += m.safety_row[shelter] + 6 * shelter;
  }
  if (record->endgame) bound += m.won_kp;
  return bound;
}

int PiecesBoundOf(const SearchRecord* record, int side, int ply, const TermMaxima& m) {
  const PositionRecord& pos = record->pos;
  constexpr Bitboard kWhiteBishopTraps = (1ull << 48) | (1ull << 57) | (1ull << 55) | (1ull << 62);
  constexpr Bitboard kBlackBishopTraps = (1ull << 8) | (1ull << 1) | (1ull << 15) | (1ull << 6);
  const Bitboard traps = side == kWhite ? kWhiteBishopTraps : kBlackBishopTraps;
  int bound = 2 * std::abs(development_blocked_center_pawn) + 2 * kKnightBesideRook +
              std::abs(bishop_over_knight_endgame);
  bound += pos.piece_count[side][kKnight] * m.knight;
  bound += pos.piece_count[side][kBishop] * kTropismScore +
           CountBits(pos.bitboards[side][kBishop] & traps) * std::abs(bishop_trapped);
  bound += pos.piece_count[side][kRook] * m.rook;
  bound += pos.piece_count[side][kQueen] * m.queen;
  bound += KingBound(record, side, ply, m);
  return bound;
}

int MobilityBoundOf(const PositionRecord& pos, int side, const TermMaxima& m) {
  return BishopMobilityBound(pos, side, m) + RookMobilityBound(pos, side, m);
}

// The final steps after the piece stages rescale the running score; a cut
// made on the unscaled score could then land inside the window.
bool FinalStepsRescale(const SearchRecord* record, int ply) {
  if (skill < 100) return true;
  if (record->ply_status[ply].fifty_count > 80) return true;
  const PositionRecord& pos = record->pos;
  if (pos.piece_count[kWhite][0] > 8 || pos.piece_count[kBlack][0] > 8) return false;
  if (pos.piece_count[kWhite][kBishop] != 1 || pos.piece_count[kBlack][kBishop] != 1) return false;
  const bool white_dark = (pos.bitboards[kWhite][kBishop] & dark_squares) != 0;
  const bool black_dark = (pos.bitboards[kBlack][kBishop] & dark_squares) != 0;
  return white_dark != black_dark;
}

}  // namespace

int DevelopmentOf(const SearchRecord* record, int ply, int side) {
  const int root_rights = record->ply_status[1].castle[side];
  if (root_rights == 0) return 0;
  constexpr int c2 = 10, c3 = 18, d4 = 27, e4 = 28;
  const PositionRecord& pos = record->pos;
  int d = 0;
  if (!Has(pos, side, kPawn, Home(side, e4)) && Has(pos, side, kPawn, Home(side, d4)) &&
      Has(pos, side, kPawn, Home(side, c2)) &&
      (Has(pos, side, kKnight, Home(side, c3)) || Has(pos, side, kBishop, Home(side, c3))))
    d = -development_thematic;
  if (root_rights > 0) {
    const int rights = record->ply_status[ply].castle[side];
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
    if (pos.piece_count[kWhite][kRook] || pos.piece_count[kWhite][kBishop]) white += bishop_over_knight_endgame;
    if (pos.piece_count[kBlack][kRook] || pos.piece_count[kBlack][kBishop]) black += bishop_over_knight_endgame;
  }
  return white - black;
}

int BaseLazyMargin(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const int pieces = Minors(pos, kWhite) + Minors(pos, kBlack) + pos.piece_count[kWhite][kRook] +
                     pos.piece_count[kBlack][kRook];
  const int queens = pos.piece_count[kWhite][kQueen] + pos.piece_count[kBlack][kQueen];
  return 4 * pieces + 8 * queens + 300;
}

int BaseMobilityMargin(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const int white_bishops = pos.piece_count[kWhite][kBishop], black_bishops = pos.piece_count[kBlack][kBishop];
  const int sliders = white_bishops + black_bishops + pos.piece_count[kWhite][kRook] + pos.piece_count[kBlack][kRook];
  if (sliders == 0) return kSkipMobility;
  int margin = 16 * sliders + 12;
  if (white_bishops >= 2 || black_bishops >= 2) margin += white_bishops == black_bishops ? 32 : 64;
  return margin;
}

int MobilityBound(const SearchRecord* record) {
  const TermMaxima& m = Maxima();
  return MobilityBoundOf(record->pos, kWhite, m) + MobilityBoundOf(record->pos, kBlack, m);
}

int PieceStagesBound(const SearchRecord* record, int ply) {
  const TermMaxima& m = Maxima();
  return PiecesBoundOf(record, kWhite, ply, m) + PiecesBoundOf(record, kBlack, ply, m) + MobilityBound(record);
}

int LazyEvalMargin(const SearchRecord* record, int ply) {
  if (FinalStepsRescale(record, ply)) return kNoLazyCut;
  return std::max(BaseLazyMargin(record), PieceStagesBound(record, ply));
}

int MobilityLazyMargin(const SearchRecord* record, int ply) {
  const int base = BaseMobilityMargin(record);
  if (base == kSkipMobility) return kSkipMobility;
  if (FinalStepsRescale(record, ply)) return kNoLazyCut;
  return std::max(base, MobilityBound(record));
}

void RefreshLazyEvalBounds() {
  TermMaxima m{};
  const int outpost = std::max(MaxAbs(knight_outpost[kBlackHalf].data(), 64), MaxAbs(knight_outpost[kWhiteHalf].data(), 64));
  m.knight = MaxAbs(knight_square_table.data(), 64) + std::max(kEdgeKnightBound, (outpost * 5) / 4 + 1) + kTropismScore;
  int open_file = 0;
  for (const auto& row : rook_open_file) open_file = std::max(open_file, MaxAbs(row, 8));
  m.rook = std::max(open_file, std::abs(rook_reaches_open_file) + std::abs(rook_half_open_file)) +
           2 * std::abs(rook_behind_passed_pawn) + std::abs(rook_on_7th) + std::abs(rook_connected_7th) + kTropismScore;
  m.queen = MaxAbs(queen_square_table.data(), 64) + std::abs(queen_rook_on_7th) + std::abs(queen_offside) + kTropismScore;
  for (int side = kBlack; side <= kWhite; side++) {
    m.king_board[side] = std::max({MaxAbs(king_square_normal[side].data(), 64), MaxAbs(king_square_kside[side].data(), 64),
                                   MaxAbs(king_square_qside[side].data(), 64)});
  }
  m.won_kp = MaxAbs(won_kp_ending, 8);
  for (int s = 0; s < 16; s++) m.safety_row[s] = MaxAbs(king_safety[s], 16);
  m.bishop_weight = MaxAbs(bishop_mobility, 4);
  m.rook_weight = MaxAbs(rook_mobility, 4);
  m.bishop_weights_positive = std::all_of(bishop_mobility, bishop_mobility + 4, [](int32_t w) { return w >= 0; });
  maxima = m;
  maxima_ready = true;
}
