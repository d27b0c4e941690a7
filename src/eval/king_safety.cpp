#include "eval/king_safety.h"

#include "board/tables.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kShelterFloor = 3;  // a king that may still castle is never counted bare
constexpr int kIndexCap = 15;
constexpr int kPawnStorm = 3;

inline int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// king_shelter zone of a king's file: f-h 0, e 1, d 2, a-c 3.
inline int ShelterZone(int file) { return file >= 5 ? 0 : file == 4 ? 1 : file == 3 ? 2 : 3; }

// Endgame king square by the wings on which pawns remain.
int KingSquareValue(const SearchRecord* record, int side, int king) {
  const Bitboard pawns = record->pawn_set_both;
  if ((pawns & files_e_h_mask) == 0) return king_square_qside[side][king];
  if ((pawns & files_a_d_mask) == 0) return king_square_kside[side][king];
  return king_square_normal[side][king];
}

// King and pawns only, pawns on one wing: the king wants to reach the
// nearest enemy pawn that no other pawn defends.
int KingPawnEnding(const SearchRecord* record, int side, int king) {
  const PositionRecord& pos = record->pos;
  if (pos.piece_count[kWhite][0] != 0 || pos.piece_count[kBlack][0] != 0) return 0;
  const Bitboard pawns = record->pawn_set_both;
  if ((pawns & files_a_d_mask) && (pawns & files_e_h_mask)) return 0;
  const int enemy = side ^ 1;
  const Bitboard enemy_pawns = pos.bitboards[enemy][kPawn];
  int best = 7;
  for (Bitboard loose = enemy_pawns; loose; loose &= loose - 1) {
    const int square = LowestBit(loose);
    if (enemy_pawns & pawn_attacks[side][square]) continue;  // defended from behind
    const int distance = KingDistance(king, square);
    if (distance < best) best = distance;
  }
  const int connected_passer_bit = enemy == kWhite ? 1 : 2;
  if (record->pawn_entry.pawn_flags & connected_passer_bit) return 0;
  return won_kp_ending[best];
}

int TrappedRook(const PositionRecord& pos, int side, int king) {
  if (Rank(king) != (side == kWhite ? 0 : 7)) return 0;
  const int file = File(king);
  Bitboard trap;
  if (file <= 2) trap = trapped_rook_mask[kQueenWing][side][file];
  else if (file >= 5) trap = trapped_rook_mask[kKingWing][side][file ^ 7];
  else return 0;
  return (pos.bitboards[side][kRook] & trap) ? rook_trapped : 0;
}

// Pawn shelter index of the king's zone; a side that may still castle is
// judged by the best zone its rights allow.
int Shelter(const SearchRecord* record, int side, int king, int ply) {
  const PawnHashEntry& entry = record->pawn_entry;
  const int rights = record->ply_status[ply].castle[side];
  int shelter;
  if (rights > 0) {
    const int king_side = entry.king_shelter[0][side], e_file = entry.king_shelter[1][side];
    const int queen_side = entry.king_shelter[3][side];
    auto min = [](int a, int b) { return a < b ? a : b; };
    if (rights == 3) shelter = min(min(king_side, e_file), queen_side);
    else if (rights == 1) shelter = min(king_side, e_file);
    else shelter = min(e_file, queen_side);
    if (shelter < kShelterFloor) shelter = kShelterFloor;
  } else {
    shelter = entry.king_shelter[ShelterZone(File(king))][side];
  }
  return shelter < kIndexCap ? shelter : kIndexCap;
}

int KingSafety(SearchRecord* record, int side, int king, int ply) {
  const PositionRecord& pos = record->pos;
  const int enemy = side ^ 1;
  int sum = 0;
  // Trojan horse: a piece offered on g4/h3 that opens the h-file.
  if (shared->trojan_check && shared->root_side == side && File(king) >= 4 &&
      (record->pawn_set_both & file_mask[7]) == 0 && pos.bitboards[enemy][kRook] && pos.bitboards[enemy][kQueen])
    sum -= king_safety_trojan;
  const int shelter = Shelter(record, side, king, ply);
  int tropism = record->tropism[enemy];
  const bool home = side == kWhite ? Rank(king) <= 1 : Rank(king) >= 6;
  if (home) {
    const int front = side == kWhite ? king + 8 : king - 8;
    if (pos.bitboards[enemy][kPawn] & (king_attacks[king] | king_attacks[front])) tropism += kPawnStorm;
  }
  tropism = Clamp(tropism, 0, kIndexCap);
  record->tropism[enemy] = tropism;
  sum -= king_safety[shelter][tropism] + shelter * (pos.bitboards[enemy][kQueen] ? 6 : 5);
  return sum;
}

int KingOf(SearchRecord* record, int side, int ply) {
  const PositionRecord& pos = record->pos;
  const int king = pos.king_square[side];
  if (record->endgame && record->pawn_set_both)
    return KingSquareValue(record, side, king) + KingPawnEnding(record, side, king);
  int sum = -TrappedRook(pos, side, king);
  if (record->attack_potential[side ^ 1]) sum += KingSafety(record, side, king, ply);
  if (record->endgame) sum += KingPawnEnding(record, side, king);  // no pawns at all here
  return sum;
}

}  // namespace

int KingShelterIndex(const SearchRecord* record, int side, int ply) {
  return Shelter(record, side, record->pos.king_square[side], ply);
}

int ScoreKings(SearchRecord* record, int ply) {
  const int white = KingOf(record, kWhite, ply);
  return white - KingOf(record, kBlack, ply);
}
