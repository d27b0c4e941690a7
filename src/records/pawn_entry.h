// The pawn-structure entry: everything the evaluation derives from the pawns
// alone, keyed by pawn_hash_key. Sides are ordered Black, White. Each search
// record holds the entry its thread last used; the pawn hash table's copies
// are written by whichever thread evaluates a new pawn structure.
#pragma once

#include <cstdint>

struct PawnHashEntry {
  uint64_t key;
  int32_t score;                  // White's view
  uint8_t king_shelter[4][2];     // [zone][side]: zones fgh, def, cde, abc
  uint8_t pawn_files[2];
  uint8_t weak_pawns[2];
  uint8_t passed_files[2];
  uint8_t hidden_passed_files[2];
  uint8_t candidate_files[2];
  uint8_t pawn_flags;
  uint8_t outside_flags;
  uint8_t open_files;
  uint8_t endgame_term;
};
static_assert(sizeof(PawnHashEntry) == 40);
