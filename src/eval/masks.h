// Square sets and byte tables of the evaluation's pawn, passed-pawn and
// win-chance stages, plus a few plain masks the move generators share.
// BuildEvaluationMasks fills the tables once at start-up, after the board
// tables it reads (set_mask, file_mask, rank_mask, the +8/-8 rays).
//
// Who writes what: BuildEvaluationMasks on the main thread at start-up; read-
// only afterwards, by every thread.
#pragma once

#include <cstdint>

#include "records/types.h"

// Plain masks: fixed sets, so they are constants.
constexpr Bitboard non_rook_files_mask = 0x7e7e7e7e7e7e7e7eull;  // files b-g
constexpr Bitboard not_a_file_mask = 0xfefefefefefefefeull;
constexpr Bitboard not_h_file_mask = 0x7f7f7f7f7f7f7f7full;
constexpr Bitboard rank3_mask = 0x0000000000ff0000ull;
constexpr Bitboard rank6_mask = 0x0000ff0000000000ull;
constexpr Bitboard dark_squares = 0xaa55aa55aa55aa55ull;  // a1 is dark
constexpr Bitboard inner_squares = 0x007e7e7e7e7e7e00ull; // off every edge

constexpr int kTowardH = 0;  // hidden_block_mask directions
constexpr int kTowardA = 1;

extern Bitboard adjacent_files_mask[64];    // files f-1 and f+1, every rank
extern Bitboard passed_mask[2][64];         // [side][s]: files f-1..f+1 ahead of s
extern Bitboard hidden_block_mask[2][2][8]; // [direction][side][file]
extern Bitboard outpost_mask[2][64];        // [side][s]: files f-1, f+1 ahead of s (ranks 2-7)
extern Bitboard ep_adjacent_mask[64];       // s-1, s+1 for s on ranks 4 and 5
// [pawn's side][side to move][pawn square]: king squares that catch the pawn.
extern Bitboard square_rule_mask[2][2][64];

extern uint8_t island_count[256];        // runs of adjacent files in a file set
extern uint8_t adjacent_pair_file[256];  // 1 + lowest g with g, g+1 in the set; 0 none
extern uint8_t file_spread[256];         // highest - lowest - 1 (0 for one file or none)
// [own file set][enemy pawn file set]: wings on which the own files lie
// outside the enemy pawns (passer) or at most one file inside (candidate).
extern int8_t outside_passer_table[256][256];
extern int8_t outside_candidate_table[256][256];

void BuildEvaluationMasks();

// Rule of the square: 1 when the king reaches the promotion square no later
// than the pawn; tempo 1 means the pawn's side is to move.
int KingCatchesPawn(int pawn, int king, int promotion, int tempo);

// King distance: the larger of the file and rank distances.
inline int KingDistance(int a, int b) {
  const int df = File(a) > File(b) ? File(a) - File(b) : File(b) - File(a);
  const int dr = Rank(a) > Rank(b) ? Rank(a) - Rank(b) : Rank(b) - Rank(a);
  return df > dr ? df : dr;
}
