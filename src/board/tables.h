// Geometric board tables built once at start-up and read-only afterwards:
// single-square, file and rank masks, pawn-structure neighbour masks, 8-bit
// file-set tables, leaper attacks, rays, between-masks, directions, and the
// multiplication-indexed (magic) sliding attack lookups.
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
// of ray_steps[k]; entry 64 of every ray is empty.
constexpr int kRayCount = 8;
constexpr int ray_steps[kRayCount] = {9, 8, 7, 1, -1, -7, -8, -9};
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

// The squares a bishop and a rook on each square attack on an empty board,
// side by side and known at compile time, so that the attack test looks at
// both lines of a square with one read instead of two chained ones.
struct SliderRays {
  Bitboard bishop;
  Bitboard rook;
};

constexpr Bitboard EmptyBoardLine(int square, int rank_step, int file_step) {
  Bitboard line = 0;
  for (int rank = (square >> 3) + rank_step, file = (square & 7) + file_step;
       rank >= 0 && rank < 8 && file >= 0 && file < 8; rank += rank_step, file += file_step) {
    line |= Bitboard{1} << (rank * 8 + file);
  }
  return line;
}

inline constexpr std::array<SliderRays, 64> slider_rays = [] {
  std::array<SliderRays, 64> rays{};
  for (int q = 0; q < 64; q++) {
    rays[q].bishop = EmptyBoardLine(q, 1, 1) | EmptyBoardLine(q, 1, -1) | EmptyBoardLine(q, -1, 1) |
                     EmptyBoardLine(q, -1, -1);
    rays[q].rook = EmptyBoardLine(q, 1, 0) | EmptyBoardLine(q, -1, 0) | EmptyBoardLine(q, 0, 1) |
                   EmptyBoardLine(q, 0, -1);
  }
  return rays;
}();

inline Bitboard BishopRays(int square) { return slider_rays[square].bishop; }
inline Bitboard RookRays(int square) { return slider_rays[square].rook; }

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
