#include "eval/win_chance.h"

#include <array>

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int Abs(int x) { return x < 0 ? -x : x; }

constexpr std::array<uint8_t, 64> BuildCorner(bool dark) {
  std::array<uint8_t, 64> table{};
  for (int s = 0; s < 64; s++) {
    const int f = File(s), r = Rank(s);
    const int v = 30 + 10 * (dark ? Abs(f + r - 7) : Abs(f - r));
    table[s] = static_cast<uint8_t>(v < 99 ? v : 99);
  }
  return table;
}

constexpr int CentreDistance(int x) { return x <= 3 ? 3 - x : x - 4; }

constexpr std::array<uint8_t, 64> BuildCentre() {
  std::array<uint8_t, 64> table{};
  for (int s = 0; s < 64; s++) {
    const int away = CentreDistance(File(s)) + CentreDistance(Rank(s)) - 1;
    table[s] = static_cast<uint8_t>(100 + 20 * (away > 0 ? away : 0));
  }
  return table;
}

}  // namespace

const std::array<uint8_t, 64> bishop_corner_dark = BuildCorner(true);
const std::array<uint8_t, 64> bishop_corner_light = BuildCorner(false);
const std::array<uint8_t, 64> lone_king_centre = BuildCentre();

namespace {

// The facts about one side that the checks read.
struct Material {
  int units, pawns, knights, bishops, rooks, queens;
  Bitboard pawn_set, bishop_set;
};

Material SideMaterial(const PositionRecord& pos, int side) {
  return {pos.piece_count[side][0], pos.piece_count[side][kPawn],   pos.piece_count[side][kKnight],
          pos.piece_count[side][kBishop], pos.piece_count[side][kRook], pos.piece_count[side][kQueen],
          pos.bitboards[side][kPawn], pos.bitboards[side][kBishop]};
}

// The ending-by-ending tests of one side, after the general ones of
// WinChanceFlags: true when the side cannot win.
// `s` is the side, `o` its opponent; a rank comparison "ahead" is toward
// the side's promotion rank.
bool CannotWin(const PositionRecord& pos, int s, int wtm, const Material& me, const Material& him) {
  const int o = s ^ 1;
  const int my_king = pos.king_square[s];
  const int his_king = pos.king_square[o];
  const int up = s == kWhite ? 1 : -1;  // sign of "ahead" in rank terms

  if (me.pawns == 0) {
    bool minor_pair_check = false;
    if (me.units - him.units > 3) {
      minor_pair_check = true;
    } else if (set_mask[his_king] & inner_squares) {
      return true;
    } else if (me.units > 3) {
      minor_pair_check = true;
    } else {
      return true;
    }
    if (minor_pair_check) {
      if (me.units == 6 && him.units == 3) {
        if (me.knights > 0) return true;
        if (me.bishops == 2 && him.bishops == 1) return true;
      }
      if (me.units == 6 && me.bishops == 0 && him.units == 0 && him.pawns == 0) return true;
    }
    return false;
  }

  if (me.units == 0 && me.pawns == 1 && him.units > 0) return true;

  // Wrong rook pawn: pawns only on files a and h (not both), at most a bishop.
  const bool rook_pawns_only = (me.pawn_set & non_rook_files_mask) == 0;
  const bool both_rook_files = (me.pawn_set & file_mask[0]) && (me.pawn_set & file_mask[7]);
  if (rook_pawns_only && me.units <= 3 && !(me.units == 3 && me.knights > 0) && !both_rook_files) {
    // The pawns stand on one rook file; the bishop makes them right when it
    // covers their promotion corner, whatever bishop the opponent has (a
    // second bishop of the defender's neither helps nor hurts the fortress,
    // and judging by it made the test differ between a position and its
    // mirror image).
    const int file = (me.pawn_set & file_mask[0]) ? 0 : 7;
    const int corner = s == kWhite ? 56 + file : file;
    const Bitboard corner_colour = (dark_squares & set_mask[corner]) ? dark_squares : ~dark_squares;
    const bool right_file = (me.bishop_set & corner_colour) != 0;
    if (!right_file) {
      const bool i_move = wtm == s;
      const int his_distance = KingDistance(his_king, corner) - (i_move ? 0 : 1);
      if (his_distance <= 1) return true;
      const Bitboard on_file = me.pawn_set & file_mask[file];
      const int lead_pawn = s == kWhite ? HighestBit(on_file) : LowestBit(on_file);
      const int my_distance = KingDistance(my_king, corner) - (i_move ? 1 : 0);
      const int pawn_distance = KingDistance(lead_pawn, corner) - (i_move ? 1 : 0);
      if (his_distance < my_distance && his_distance < pawn_distance) return true;
    }
  }

  // Rook and pawn against rook is held while the defending king stands in
  // front of the pawn, or while the pawn's own king is not beside or ahead of it.
  if (me.pawns == 1 && me.units == 5 && him.pawns == 0 && him.units == 5) {
    const int p = LowestBit(me.pawn_set);
    if (Abs(File(his_king) - File(p)) <= 1 && up * Rank(his_king) > up * Rank(p)) return true;
    if (Abs(File(my_king) - File(p)) > 1 || up * Rank(my_king) < up * Rank(p)) return true;
  }
  return false;
}

}  // namespace

int WinChanceFlags(const SearchRecord* record, int wtm) {
  const PositionRecord& pos = record->pos;
  const Material white = SideMaterial(pos, kWhite);
  const Material black = SideMaterial(pos, kBlack);
  int win_chance = kWhiteCanWin | kBlackCanWin;
  if (white.units >= 13 || black.units >= 13) return win_chance;
  if (white.units == 0 && black.units == 0 && (white.pawn_set & non_rook_files_mask) &&
      (black.pawn_set & non_rook_files_mask))
    return win_chance;
  // A rook or queen against as many minor pieces by this count: a side without pawns cannot win.
  const int heavy = (white.rooks + 2 * white.queens) - (black.rooks + 2 * black.queens);
  const int minor = (white.knights + white.bishops) - (black.knights + black.bishops);
  if (heavy != 0 && heavy == -minor) {
    if (white.pawns == 0) win_chance &= ~kWhiteCanWin;
    if (black.pawns == 0) win_chance &= ~kBlackCanWin;
    if (win_chance == 0) return 0;
  }
  if (CannotWin(pos, kWhite, wtm, white, black)) win_chance &= ~kWhiteCanWin;
  if (CannotWin(pos, kBlack, wtm, black, white)) win_chance &= ~kBlackCanWin;
  return win_chance;
}

int ScorePawnlessEnding(const SearchRecord* record, int win_chance, int score) {
  const PositionRecord& pos = record->pos;
  const int white_king = pos.king_square[kWhite];
  const int black_king = pos.king_square[kBlack];
  // Drive the losing king to the edge, or with bishop and knight to the bishop's corner.
  auto mating_net = [&](int winner, int losing_king) {
    const int loser = winner ^ 1;
    if (pos.piece_count[loser][0] == 0 && pos.piece_count[winner][0] == 6 && pos.piece_count[winner][kBishop] == 1) {
      const bool dark = (pos.bitboards[winner][kBishop] & dark_squares) != 0;
      return static_cast<int>(dark ? bishop_corner_dark[losing_king] : bishop_corner_light[losing_king]);
    }
    return (3 - KingDistance(white_king, black_king)) * king_king_tropism + lone_king_centre[losing_king];
  };
  if (pos.material_evaluation > 0) score += mating_net(kWhite, black_king);
  else if (pos.material_evaluation < 0) score -= mating_net(kBlack, white_king);
  const int draw = shared->draw_score[kWhite];
  if (score > draw && !(win_chance & kWhiteCanWin)) score /= 4;
  if (score < draw && !(win_chance & kBlackCanWin)) score /= 4;
  return score;
}
