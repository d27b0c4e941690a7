// The position record: the board as bit sets and as a 64-byte mailbox, with
// incrementally kept keys, material and piece counts. A flat block without
// pointers, so a split point hands it to another thread with one copy.
// Written only by the thread that owns the search record it heads.
#pragma once

#include "records/types.h"

struct PositionRecord {
  Bitboard bitboards[2][7];     // [side][0] all men; [side][1..6] pawns .. king
  Bitboard rooks_queens;
  Bitboard bishops_queens;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material_evaluation;  // sum of piece_values, White positive
  int32_t king_square[2];       // 64 when the side has no king
  int8_t board[64];             // +type White, -type Black, 0 empty
  int8_t piece_count[2][7];     // [side][0] non-pawn units; [side][1..6] counts
  int8_t TotalAllPieces;
};
