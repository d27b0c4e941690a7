/*
 * Values passed pawns and decides pawn races from the file sets and flags of the record's pawn
 * entry, together with the kings and pieces of its position. ScorePassedSide adds up one side's
 * terms from that side's own view; ScorePassedPawns takes White minus Black and scales the
 * difference by material. ScorePawnRace is separate: it first tries KingPawnEndingWon, then
 * compares how soon each side's uncatchable passers promote. The entry must already describe the
 * record's pawns, so the pawn structure stage has to run first.
 */
#include "eval/passed.h"

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/search_record.h"

namespace {

constexpr int Abs(int x) { return x < 0 ? -x : x; }

// The most advanced pawn of the side on a file; 64 when the file holds none,
// which an entry mixed from two concurrent stores can claim.
inline int LeadPawn(const PositionRecord& pos, int side, int file) {
  // Ranks grow with the square number, so White's lead pawn is the highest bit and Black's the
  // lowest.
  const Bitboard on_file = pos.bitboards[side][kPawn] & file_mask[file];
  return side == kWhite ? HighestBit(on_file) : LowestBit(on_file);
}

int ScorePassedSide(const SearchRecord* record, int side) {
  const PositionRecord& pos = record->pos;
  const PawnHashEntry& entry = record->pawn_entry;
  const int enemy = side ^ 1;
  const int up = side == kWhite ? 8 : -8;
  const int king = pos.king_square[side];
  int score = 0;

  for (int files = entry.passed_files[side]; files; files &= files - 1) {
    const int f = lowest_bit_8[files];
    const int s = LeadPawn(pos, side, f);
    if (s == kNoSquare) continue;
    const int r = Rank(s);
    score += passed_pawn[side][r];
    // Board codes are positive for White's pieces and negative for Black's, so the sign tells an
    // enemy blocker from an own piece, which costs nothing here.
    const int blocker = pos.board[s + up];
    if (side == kWhite ? blocker < 0 : blocker > 0) score -= blockading_passed_pawn[side][r];
    const bool king_ahead = side == kWhite ? Rank(king) >= r : Rank(king) <= r;
    if (record->endgame && Abs(File(king) - f) == 1 && king_ahead) score += supported_passed_pawn[side][r];
  }

  score += count_bits_8[entry.hidden_passed_files[side]] * hidden_passed_pawn;

  // Pairs on adjacent files, scored at the less advanced pawn of each pair.
  for (int files = entry.passed_files[side]; adjacent_pair_file[files] != 0;) {
    // The table holds the lower file of a pair plus one, and 0 when no pair is left. Only that
    // lower file is cleared, so the upper one can still pair with its next neighbour.
    const int f = adjacent_pair_file[files] - 1;
    const int a = LeadPawn(pos, side, f), b = LeadPawn(pos, side, f + 1);
    files &= ~(1 << f);
    if (a == kNoSquare || b == kNoSquare) continue;
    const int ra = Rank(a), rb = Rank(b);
    // White pawns on rank indices 4 and 5 score at index 4, which is 80 with the default values;
    // for Black the larger index is the less advanced one.
    score += connected_passed_pawn[side][side == kWhite ? (ra < rb ? ra : rb) : (ra > rb ? ra : rb)];
  }

  const int flags = entry.outside_flags;
  // These bits must match the ones SetOutsideFlags in eval/pawns.cpp sets: the low four for
  // passers, the high four for candidates, White's pair first in each.
  const int one_wing = side == kWhite ? 1 : 4, both_wings = side == kWhite ? 2 : 8;
  const int candidate_one = side == kWhite ? 0x10 : 0x40, candidate_both = side == kWhite ? 0x20 : 0x80;
  // An outside passer is worth less when a pieceless side faces connected passers.
  const bool faces_connected = (entry.pawn_flags & (side == kWhite ? 2 : 1)) && pos.piece_count[side][0] == 0;
  if (flags & both_wings) score += 2 * outside_passed_pawn;
  else if ((flags & one_wing) && !faces_connected) score += outside_passed_pawn;
  if (flags & candidate_both) score += outside_passed_pawn;
  else if ((flags & candidate_one) && !faces_connected) score += outside_passed_pawn / 2;

  // Split passers pay only against a side without pieces, and a spread of 1 adds nothing.
  const int spread = file_spread[entry.passed_files[side]];
  if (pos.piece_count[enemy][0] == 0 && spread > 0) score += (spread - 1) * split_passed_pawn_bonus;
  return score;
}

// Check A: king and pawns against a bare king. True when the side's ending is won.
bool KingPawnEndingWon(const PositionRecord& pos, int side, int wtm) {
  // Multiplying ranks by sgn makes a larger number mean further forward for either colour, so one
  // comparison serves both.
  const int sgn = side == kWhite ? 1 : -1;
  const int king = pos.king_square[side];
  const int other_king = pos.king_square[side ^ 1];
  const int sixth_rank = side == kWhite ? 5 : 2;
  for (Bitboard pawns = pos.bitboards[side][kPawn]; pawns; pawns &= pawns - 1) {
    const int s = LowestBit(pawns);
    if (!(sgn * Rank(king) > sgn * Rank(s))) continue;
    const int f = File(s);
    if (f >= 1 && f <= 6) {
      // Being nearer the pawn is not enough; the king must also be two or more ranks ahead of it
      // or on the sixth rank. With a White pawn on e4, a king on e6 passes, as 5 > 3 + 1.
      if (KingDistance(king, s) < KingDistance(other_king, s)) {
        if (sgn * Rank(king) > sgn * (Rank(s) + sgn) || Rank(king) == sixth_rank) return true;
      }
      // One rank ahead, the kings' distances decide. White pawn e3, king e4, Black king e6 and
      // Black to move: 0 files and 2 ranks apart, both even, so the answer is true.
      if (Rank(king) == Rank(s) + sgn) {
        const int fd = Abs(File(king) - File(other_king));
        const int rd = Abs(Rank(king) - Rank(other_king));
        if (rd < 2 || wtm == side || (fd % 2 == 0 && rd % 2 == 0)) return true;
      }
    } else {
      // For a and h pawns only the promotion corner matters: the king must stand on the
      // neighbouring file and be strictly closer to that corner than the other king.
      const int corner = side == kWhite ? 56 + f : f;
      const int beside_file = f == 0 ? 1 : 6;
      if (File(king) == beside_file && KingDistance(king, corner) < KingDistance(other_king, corner)) return true;
    }
  }
  return false;
}

}  // namespace

int ScorePassedPawns(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const int white = ScorePassedSide(record, kWhite);
  const int black = ScorePassedSide(record, kBlack);
  int units = pos.piece_count[kWhite][0] + pos.piece_count[kBlack][0];
  // The cap keeps the factor from shrinking to zero at 62 units. A difference of 86 yields 62 with
  // no pieces left and 20 at 42 units or more.
  if (units > 42) units = 42;
  return ((62 - units) * (white - black)) / 86;
}

bool PawnRaceApplies(const SearchRecord* record) {
  const PositionRecord& pos = record->pos;
  const PawnHashEntry& entry = record->pawn_entry;
  return (pos.piece_count[kWhite][0] == 0 && entry.passed_files[kBlack]) ||
         (pos.piece_count[kBlack][0] == 0 && entry.passed_files[kWhite]);
}

int ScorePawnRace(const SearchRecord* record, int wtm) {
  const PositionRecord& pos = record->pos;
  const PawnHashEntry& entry = record->pawn_entry;
  const bool no_pieces = pos.piece_count[kWhite][0] == 0 && pos.piece_count[kBlack][0] == 0;
  // F: the defender's king sits on the border of the square of a passer it
  // faces (inside only when it is to move). Any passer counts: taking only
  // the last one examined made the answer follow the order of the files, so
  // a position and its mirror image could get the race bonus or not.
  int border[2] = {0, 0};
  // 8 means no runner; a distance replaces it only when smaller.
  int best[2] = {8, 8};
  for (int side = kBlack; side <= kWhite; side++) {
    const int enemy = side ^ 1;
    const int sgn = side == kWhite ? 1 : -1;
    if (no_pieces && pos.bitboards[side][kPawn] && !pos.bitboards[enemy][kPawn] && KingPawnEndingWon(pos, side, wtm))
      return sgn * pawn_can_promote;

    if (pos.piece_count[enemy][0] != 0 || entry.passed_files[side] == 0) continue;
    const int king = pos.king_square[side];
    const Bitboard enemy_king = set_mask[pos.king_square[enemy]];
    const int promotion_rank = side == kWhite ? 7 : 0;
    const int start_rank = side == kWhite ? 1 : 6;
    for (int files = entry.passed_files[side]; files; files &= files - 1) {
      const int f = lowest_bit_8[files];
      const int s = LeadPawn(pos, side, f);
      if (s == kNoSquare) continue;
      const Bitboard caught = square_rule_mask[side][wtm][s] & enemy_king;
      // The king is tested again as if the other side were to move; a different answer means that
      // one tempo decides whether it catches the pawn.
      const Bitboard caught_other_tempo = square_rule_mask[side][wtm ^ 1][s] & enemy_king;
      if (caught != caught_other_tempo) border[enemy] = 1;
      if (caught) continue;
      int d = Abs(promotion_rank - Rank(s));
      const bool king_in_front = File(king) == f && sgn * Rank(king) > sgn * Rank(s);
      // An own king ahead on the file costs a move to step aside. On the a and h files 100 exceeds
      // the mark of 8, so such a pawn never becomes a runner.
      if (king_in_front) d = (f == 0 || f == 7) ? 100 : d + 1;
      // The double step saves a move: a White pawn at home needs 5 moves, not 6.
      if (Rank(s) == start_rank) d--;
      if (d < best[side]) best[side] = d;
    }
  }
  const int dw = best[kWhite], db = best[kBlack];
  if ((dw == 8 && db == 8) || (border[kBlack] && border[kWhite])) return 0;
  // Quicker runners score more: 3 moves give 525 + 50 - 30 = 545 with the default
  // pawn_can_promote.
  if (dw < 8 && db == 8) return pawn_can_promote + 50 - 10 * dw;
  if (dw == 8 && db < 8) return -(pawn_can_promote + 50 - 10 * db);
  // With runners on both sides, the quicker side scores only when its own king is on the border
  // and the other king is not; equal distances end at 0.
  if (dw < db && border[kWhite] && !border[kBlack]) return pawn_can_promote + 50 - 10 * dw;
  if (db < dw && border[kBlack] && !border[kWhite]) return -(pawn_can_promote + 50 - 10 * db);
  return 0;
}

// ---- for the score breakdown (commands/score.cpp) ----
int ScorePassedPawnsUnscaled(const SearchRecord* record) {
  return ScorePassedSide(record, kWhite) - ScorePassedSide(record, kBlack);
}
