// Geometric board tables built once at start-up and read-only afterwards:
// single-square, file and rank masks, pawn-structure neighbour masks, 8-bit
// file-set tables, leaper attacks, rays, between-masks, directions, and the
// multiplication-indexed (magic) sliding attack lookups.
//
// Who writes what: BuildBasicMasks, BuildAttackTables and
// BuildMagicAttackTables on the main thread at start-up, before any search;
// read-only afterwards, by every thread.
#pragma once

#include <array>
#include <cstdint>

#include "records/types.h"

// ---------------------------------------------------------------------------
// Built by BuildBasicMasks.

extern Bitboard set_mask[65];    // {q}; entry 64 empty
extern Bitboard clear_mask[65];  // complement of {q}; entry 64 is 0
extern Bitboard file_mask[8];
extern Bitboard rank_mask[8];
extern Bitboard beside_mask[64];        // same-rank neighbours, ranks 2-7 only
extern Bitboard connected_mask[2][64];  // [side][q], ranks 2-7 only
extern uint8_t lowest_bit_8[256];       // 8 for the value 0
extern uint8_t highest_bit_8[256];      // 8 for the value 0
extern uint8_t count_bits_8[256];

constexpr Bitboard files_a_c_mask = 0x0707070707070707ull;
constexpr Bitboard files_a_d_mask = 0x0f0f0f0f0f0f0f0full;
constexpr Bitboard files_e_h_mask = 0xf0f0f0f0f0f0f0f0ull;
constexpr Bitboard files_f_h_mask = 0xe0e0e0e0e0e0e0e0ull;
// d2, e2, d7, e7.
constexpr Bitboard centre_pawn_home_mask = (1ull << 11) | (1ull << 12) | (1ull << 51) | (1ull << 52);
// Applied to a transposition entry's data word to make it stale.
constexpr uint64_t hash_stale_mask = 0xe7fffffffffe0000ull;

// trapped_rook_mask[wing][side][distance]: the corner squares where a rook is
// shut in by its own king on the first rank, distance = king's file distance
// from the corner file (0..2). The king side is entered with file ^ 7.
constexpr int kQueenWing = 0;
constexpr int kKingWing = 1;
extern Bitboard trapped_rook_mask[2][2][3];

// ---------------------------------------------------------------------------
// Built by BuildAttackTables.

extern Bitboard pawn_attacks[2][64];  // [side][q]
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];

// ray_mask[k][q]: the squares q+d, q+2d, .. to the board edge, for the step d
// of kRaySteps[k]; entry 64 of every ray is empty.
constexpr int kRayCount = 8;
constexpr int kRaySteps[kRayCount] = {9, 8, 7, 1, -1, -7, -8, -9};
extern Bitboard ray_mask[kRayCount][65];

// Index into ray_mask of a step (+9, +8, +7, +1, -1, -7, -8, -9); -1 for others.
inline constexpr int RayIndex(int step) {
  switch (step) {
    case 9: return 0;
    case 8: return 1;
    case 7: return 2;
    case 1: return 3;
    case -1: return 4;
    case -7: return 5;
    case -8: return 6;
    case -9: return 7;
    default: return -1;
  }
}

// Squares strictly between two squares on a common line; all ones otherwise
// (also for a square with itself), so an emptiness test fails for them.
extern Bitboard between_mask[64][64];
// Step leading from the first square to the second along a line; 0 if none.
extern int8_t square_direction[64][64];

// ---------------------------------------------------------------------------
// Sliding attacks (initialised data in magic_data.cpp, slices filled by
// BuildMagicAttackTables). Slice starts are offsets into the shared arrays.

constexpr int kBishopAttackTableSize = 5248;
constexpr int kRookAttackTableSize = 102400;

// Slice starts have a 65th entry: the end of the last slice.
extern const std::array<Bitboard, 64> bishop_magic_mask;
extern const std::array<Bitboard, 64> bishop_magic_multiplier;
extern const std::array<int32_t, 64> bishop_magic_shift;
extern const std::array<uint32_t, 65> bishop_attack_slice;
extern Bitboard bishop_attack_table[kBishopAttackTableSize];

extern const std::array<Bitboard, 64> rook_magic_mask;
extern const std::array<Bitboard, 64> rook_magic_multiplier;
extern const std::array<int32_t, 64> rook_magic_shift;
extern const std::array<uint32_t, 65> rook_attack_slice;
extern Bitboard rook_attack_table[kRookAttackTableSize];

// What one lookup needs, packed in 32 aligned bytes so that a lookup touches
// one cache line besides its slice (built at compile time from the arrays above).
struct alignas(32) MagicEntry {
  Bitboard mask;
  Bitboard multiplier;
  const Bitboard* attacks;  // start of the square's slice
  int32_t shift;
};
extern const std::array<MagicEntry, 64> bishop_magic;
extern const std::array<MagicEntry, 64> rook_magic;

inline Bitboard BishopAttacks(int square, Bitboard occupied) {
  const MagicEntry& magic = bishop_magic[square];
  return magic.attacks[((occupied & magic.mask) * magic.multiplier) >> magic.shift];
}

inline Bitboard RookAttacks(int square, Bitboard occupied) {
  const MagicEntry& magic = rook_magic[square];
  return magic.attacks[((occupied & magic.mask) * magic.multiplier) >> magic.shift];
}

// Everything the attack test reads about a square, in one 64-byte line:
// where a pawn of each side, a knight or a king attacks it from
// (pawn_from[side] = pawn_attacks[side ^ 1][q]), and the squares a bishop
// and a rook on it attack on an empty board. Built by BuildAttackTables.
struct alignas(64) SquareAttackLines {
  Bitboard pawn_from[2];
  Bitboard knight;
  Bitboard king;
  Bitboard bishop_rays;
  Bitboard rook_rays;
};
extern SquareAttackLines square_attack_lines[64];

inline Bitboard BishopRays(int square) { return square_attack_lines[square].bishop_rays; }
inline Bitboard RookRays(int square) { return square_attack_lines[square].rook_rays; }

inline Bitboard QueenAttacks(int square, Bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// ---------------------------------------------------------------------------
// Builders (start-up order: BuildMagicAttackTables, BuildBasicMasks,
// BuildRandomKeys, BuildAttackTables) and their helpers.

void BuildMagicAttackTables();
void BuildBasicMasks();
void BuildAttackTables();

// The set of squares[j] for every bit j < n that is set in k.
Bitboard SubsetFromIndex(const int* squares, int n, uint64_t k);

// Orthogonal / diagonal rays from q, each stopping at and including the first
// occupied square. Slow; used to fill the magic tables and to check them.
Bitboard RookRayAttacks(int square, Bitboard occupancy);
Bitboard BishopRayAttacks(int square, Bitboard occupancy);
