/*
 * Turns the two sides' pawn sets into a score and a set of facts for later stages, and caches
 * both. ComputePawnEntry starts from an empty entry, lets ScoreSide add White's half and then
 * Black's, and calls SetOutsideFlags last, because that step compares files of both sides. Within
 * ScoreSide, AdvanceSet comes first, since the backward and candidate tests read its result.
 * ScorePawnStructure computes only when neither the record's own entry nor the shared slot carries
 * the position's pawn key.
 */
#include "eval/pawns.h"

#include <cstring>

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/search_record.h"

// The row is the king's side, not the pawn's. White's row peaks at rank index 2, where a Black
// pawn is close to White's home; Black's row mirrors it.
const int32_t pawn_storm[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};

namespace {

// Everything that differs between the two sides' halves of the computation.
struct SideView {
  int side;
  int enemy;
  int up;            // +8 for White, -8 for Black
  int seventh_rank;  // relative rank 7 as a board rank
  int sixth_rank;    // rank of a hidden passer
  int second_rank;   // shelter: own pawn at home
  int third_rank;
  Bitboard ahead_ray(int square) const { return ray_mask[RayIndex(up)][square]; }
};

constexpr SideView kWhiteView = {kWhite, kBlack, 8, 6, 5, 1, 2};
constexpr SideView kBlackView = {kBlack, kWhite, -8, 1, 2, 6, 5};

// Own pawns that defend a square: those an enemy pawn there would attack.
inline Bitboard Defenders(const SideView& v, int square, Bitboard own) { return pawn_attacks[v.enemy][square] & own; }
// Enemy pawns that attack a square.
inline Bitboard Attackers(const SideView& v, int square, Bitboard enemy) { return pawn_attacks[v.side][square] & enemy; }

// Marks the squares own pawns hold or can reach by walking straight ahead. A walk ends before a
// pawn of either colour, before a square with more enemy attackers than own defenders, and before
// relative rank 7. A lone White pawn on e2 facing a Black pawn on d5 marks e2 and e3, because e4
// is attacked once and not defended.
Bitboard AdvanceSet(const SideView& v, Bitboard own, Bitboard enemy, Bitboard both) {
  Bitboard advance = 0;
  for (Bitboard pawns = own; pawns; pawns &= pawns - 1) {
    int s = LowestBit(pawns);
    while (Rank(s) != v.seventh_rank) {
      advance |= set_mask[s];
      const int next = s + v.up;
      if (both & set_mask[next]) break;
      const int defended = CountBits(Defenders(v, next, own));
      const int attacked = CountBits(Attackers(v, next, enemy));
      s = next;
      if (attacked > defended) break;
    }
  }
  return advance;
}

bool IsBackward(const SideView& v, int s, Bitboard advance, Bitboard own, Bitboard enemy) {
  // One reachable square ahead is enough to clear the pawn, if own pawns defend it at least once
  // and at least as often as the enemy attacks it.
  for (Bitboard ahead = advance & v.ahead_ray(s); ahead; ahead &= ahead - 1) {
    const int t = LowestBit(ahead);
    const int defended = CountBits(Defenders(v, t, own));
    if (defended >= 1 && defended >= CountBits(Attackers(v, t, enemy))) return false;
  }
  // A square diagonally behind, from which a pawn defends or can come to defend it.
  return (advance & pawn_attacks[v.enemy][s]) == 0;
}

bool IsCandidateByWalk(const SideView& v, int s, Bitboard advance, Bitboard own, Bitboard enemy, Bitboard both) {
  const int f = File(s);
  if ((enemy & file_mask[f]) || !(own & adjacent_files_mask[s]) || Attackers(v, s, enemy)) return false;
  // The starting values 1 and 0 reject a pawn that is blocked or on relative rank 7 from the
  // outset, since the loop then ends before either is recomputed.
  int t = s, attacked = 1, supporters = 0;
  for (;;) {
    if (Rank(t) == v.seventh_rank) break;
    if (both & set_mask[t + v.up]) break;
    supporters = CountBits(advance & pawn_attacks[v.enemy][t]);
    attacked = CountBits(Attackers(v, t, enemy));
    if (attacked != 0) break;
    t += v.up;
  }
  // White pawns on d4 and e4 against a Black pawn on d6: the walk from e4 stops on e5, attacked
  // once and supported once from d4, and no enemy pawn is in the passed mask of e6, so e4 is a
  // candidate.
  return attacked <= supporters && !(enemy & passed_mask[v.side][t + v.up]);
}

// A pawn majority beside the file: two own pawns on the next two files
// toward the centre side and few enemy pawns to hold them.
bool IsCandidateByMajority(int f, Bitboard own, Bitboard enemy) {
  // Counting toward the centre keeps f + 3 * d on the board: it is at most 6 from file 3 and at
  // least 1 from file 4.
  const int d = f <= 3 ? 1 : -1;
  return (own & file_mask[f + d]) && (own & file_mask[f + 2 * d]) && !(enemy & file_mask[f]) &&
         !(enemy & file_mask[f + 2 * d]) && !(enemy & file_mask[f + 3 * d]) &&
         CountBits(enemy & file_mask[f + d]) <= 2;
}

bool IsHiddenPassed(const SideView& v, int s, Bitboard own, Bitboard enemy) {
  if (Rank(s) != v.sixth_rank || !(enemy & set_mask[s + v.up])) return false;
  const int f = File(s);
  // The supporting pawn stands diagonally behind, toward h or toward a.
  const int behind_h = s - v.up + 1, behind_a = s - v.up - 1;
  // The file tests stop the diagonal from wrapping round the board: behind_h for a White pawn on
  // h6 (47) would be 40, which is a6.
  if (f < 7 && (own & set_mask[behind_h]) && !(enemy & hidden_block_mask[kTowardH][v.side][f])) return true;
  return f > 0 && (own & set_mask[behind_a]) && !(enemy & hidden_block_mask[kTowardA][v.side][f]);
}

// Shelter value of one file for the side's king.
int ShelterValue(const SideView& v, int f, Bitboard own, Bitboard enemy) {
  const Bitboard own_file = own & file_mask[f];
  const Bitboard enemy_file = enemy & file_mask[f];
  if (!own_file && !enemy_file) return king_safe_open_file[f];
  // Higher totals mean a worse shelter; x rates the enemy pawn on the file and y the own one. A
  // White king's file with an own pawn on g2 and a Black pawn on g4 gives 2 + 0 = 2.
  int x;
  if (enemy_file) {
    const int nearest = v.side == kWhite ? LowestBit(enemy_file) : HighestBit(enemy_file);
    x = pawn_storm[v.side][Rank(nearest)];
  } else {
    x = king_safe_half_open_file[f] / 2;
  }
  int y;
  if (!own_file) y = king_safe_half_open_file[f];
  else if (own_file & rank_mask[v.second_rank]) y = 0;
  else if (own_file & rank_mask[v.third_rank]) y = 1;
  else y = 2;
  return x + y;
}

// Clamping matters because the entry keeps shelter in bytes: a plain cast would turn 260 into 4, a
// bad shelter into a good one.
uint8_t SaturatedByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

int ScoreSide(const SideView& v, Bitboard own, Bitboard enemy, PawnHashEntry* e) {
  const int side = v.side;
  const Bitboard both = own | enemy;
  const Bitboard advance = AdvanceSet(v, own, enemy, both);
  int score = 0;
  int defended_pawns = 0;
  for (Bitboard pawns = own; pawns; pawns &= pawns - 1) {
    const int s = LowestBit(pawns);
    const int f = File(s);
    e->pawn_files[side] |= static_cast<uint8_t>(1 << f);
    if (Defenders(v, s, own)) defended_pawns++;
    score += pawn_square_table[side][s];
    // Both sides clear bits in the same set, so what remains after the second call are the files
    // without any pawn.
    e->open_files &= static_cast<uint8_t>(~(1 << f));
    if (!(own & adjacent_files_mask[s])) {
      e->weak_pawns[side]++;  // isolated: neither backward nor doubled nor a duo
    } else {
      if (IsBackward(v, s, advance, own, enemy)) e->weak_pawns[side]++;
      const int on_file = CountBits(own & file_mask[f]);
      // Charged for each pawn on the file, so two doubled pawns cost 5 each, 10 in all, with the
      // default values.
      if (on_file > 1) score -= doubled_pawn[on_file];
      if (own & beside_mask[s]) score += pawn_duo;
    }
    if (!(enemy & passed_mask[side][s])) {
      e->passed_files[side] |= static_cast<uint8_t>(1 << f);
      // Bit 1 is White's and bit 2 Black's; ScorePassedSide reads the opponent's bit.
      if (own & connected_mask[side][s]) e->pawn_flags |= side == kWhite ? 1 : 2;
    } else {
      if (IsCandidateByWalk(v, s, advance, own, enemy, both)) e->candidate_files[side] |= static_cast<uint8_t>(1 << f);
      // The majority test is a second chance, tried only while the file is not yet marked as a
      // candidate.
      if (!(e->candidate_files[side] & (1 << f)) && IsCandidateByMajority(f, own, enemy))
        e->candidate_files[side] |= static_cast<uint8_t>(1 << f);
    }
    if (IsHiddenPassed(v, s, own, enemy)) e->hidden_passed_files[side] |= static_cast<uint8_t>(1 << f);
  }
  // The byte is unsigned, so the balance is kept around 64: 5 defended White pawns against 3 Black
  // ones give 66.
  e->endgame_term = static_cast<uint8_t>(e->endgame_term + (side == kWhite ? defended_pawns : -defended_pawns));
  score -= pawn_islands[island_count[e->pawn_files[side]]];
  score -= pawn_weak[e->weak_pawns[side]];

  int shelter[8];
  for (int f = 0; f < 8; f++) shelter[f] = ShelterValue(v, f, own, enemy);
  // The zones overlap: index 3 covers files a to c, 2 covers c to e, 1 covers d to f and 0 covers
  // f to h.
  e->king_shelter[3][side] = SaturatedByte(shelter[0] + shelter[1] + shelter[2]);
  e->king_shelter[2][side] = SaturatedByte(shelter[2] + shelter[3] + shelter[4]);
  e->king_shelter[1][side] = SaturatedByte(shelter[3] + shelter[4] + shelter[5]);
  e->king_shelter[0][side] = SaturatedByte(shelter[5] + shelter[6] + shelter[7]);
  return score;
}

void SetOutsideFlags(PawnHashEntry* e) {
  // A flag is set only when one side has an outside pawn and the other has none; a table value
  // above 1 selects the stronger flag.
  int p = outside_passer_table[e->passed_files[kWhite]][e->pawn_files[kBlack]];
  int q = outside_passer_table[e->passed_files[kBlack]][e->pawn_files[kWhite]];
  if (p > 0 && q == 0) e->outside_flags |= p > 1 ? 2 : 1;
  else if (p == 0 && q > 0) e->outside_flags |= q > 1 ? 8 : 4;
  p = outside_candidate_table[e->candidate_files[kWhite]][e->pawn_files[kBlack]];
  q = outside_candidate_table[e->candidate_files[kBlack]][e->pawn_files[kWhite]];
  if (p > 0 && q == 0) e->outside_flags |= p > 1 ? 0x20 : 0x10;
  else if (p == 0 && q > 0) e->outside_flags |= q > 1 ? 0x80 : 0x40;
}

}  // namespace

void ComputePawnEntry(const SearchRecord* record, PawnHashEntry* e) {
  // ScoreSide increments counters and sets bits in place, so leftovers from an earlier position
  // would mix into the new entry.
  std::memset(e, 0, sizeof *e);
  e->key = record->pos.pawn_hash_key;
  e->open_files = 255;
  e->endgame_term = 64;
  const Bitboard white = record->pos.bitboards[kWhite][kPawn];
  const Bitboard black = record->pos.bitboards[kBlack][kPawn];
  const int white_score = ScoreSide(kWhiteView, white, black, e);
  const int black_score = ScoreSide(kBlackView, black, white, e);
  SetOutsideFlags(e);
  e->score = white_score - black_score;
}

int ScorePawnStructure(SearchRecord* record) {
  const uint64_t key = record->pos.pawn_hash_key;
  // Key 0 is also a zeroed slot; only pawnless positions have it, and those
  // never use the pawn fields for a live score (the pawnless branch or a
  // drawn clamp decides them).
  if (record->pawn_entry.key == key) return record->pawn_entry.score;
  if (pawn_hash_table == nullptr) {
    ComputePawnEntry(record, &record->pawn_entry);
    return record->pawn_entry.score;
  }
  // The entry count is a power of two, so the mask takes the key's low bits. Different pawn keys
  // can share a slot, hence the comparison of the full key; on a mismatch the new entry replaces
  // the old one.
  PawnHashSlot& slot = pawn_hash_table[key & pawn_hash_mask];
  if (PawnSlotKey(slot) == key) {
    LoadPawnSlot(slot, &record->pawn_entry);
  } else {
    ComputePawnEntry(record, &record->pawn_entry);
    StorePawnSlot(slot, record->pawn_entry);
  }
  return record->pawn_entry.score;
}
