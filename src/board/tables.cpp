// Builders of the board tables: the magic sliding-attack slices, the basic
// masks and 8-bit tables, and the leaper, ray, between and direction tables.
#include "board/tables.h"


// Fills the global lookup tables that turn questions about squares and occupancy into array reads.
// The magic slices are computed by walking rays square by square and need no other table built
// here, so they can be filled first. The attack tables take their bits from set_mask, so the basic
// masks must be built before them. Within that builder the rays come before the between and
// direction tables, which are derived from them.
Bitboard set_mask[65];
Bitboard clear_mask[65];
Bitboard file_mask[8];
Bitboard rank_mask[8];
Bitboard beside_mask[64];
Bitboard connected_mask[2][64];
uint8_t lowest_bit_8[256];
uint8_t highest_bit_8[256];
uint8_t count_bits_8[256];
Bitboard trapped_rook_mask[2][2][3];

Bitboard pawn_attacks[2][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
SquareAttackLines square_attack_lines[64];
Bitboard ray_mask[kRayCount][65];
Bitboard between_mask[64][64];
int8_t square_direction[64][64];

Bitboard bishop_attack_table[kBishopAttackTableSize];
Bitboard rook_attack_table[kRookAttackTableSize];

namespace {

constexpr Bitboard Bit(int square) { return 1ull << square; }

bool OnBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

// Walks from q in the (rank, file) direction, stopping at and including the
// first occupied square. Needs no other table: it runs before BuildBasicMasks.
Bitboard SlideRay(int square, int rank_step, int file_step, Bitboard occupancy) {
  Bitboard attacks = 0;
  int rank = Rank(square) + rank_step;
  int file = File(square) + file_step;
  while (OnBoard(rank, file)) {
    const Bitboard bit = Bit(MakeSquare(rank, file));
    attacks |= bit;
    if (occupancy & bit) break;
    rank += rank_step;
    file += file_step;
  }
  return attacks;
}

using RayFunction = Bitboard (*)(int, Bitboard);

// Fills one square's slice with the attacks of every subset of its mask.
void FillSlice(int square, Bitboard mask, Bitboard multiplier, int shift, Bitboard* slice,
               RayFunction rays) {
  // A mask may hold at most 12 squares, or this array overflows; 12 squares give 4096 subsets.
  int squares[12];
  int n = 0;
  for (Bitboard rest = mask; rest; rest &= rest - 1) squares[n++] = LowestBit(rest);
  for (uint64_t k = 0; k < (1ull << n); k++) {
    const Bitboard occupancy = SubsetFromIndex(squares, n, k);
    // The index must be formed exactly as in BishopAttacks and RookAttacks. Two subsets may share
    // an entry only if their attacks are equal, since the later one overwrites the earlier.
    slice[(occupancy * multiplier) >> shift] = rays(square, occupancy);
  }
}

void BuildTrappedRookMasks() {
  constexpr int a1 = 0, b1 = 1, h1 = 7, g1 = 6, a2 = 8, h2 = 15;
  constexpr int a7 = 48, h7 = 55, a8 = 56, b8 = 57, g8 = 62, h8 = 63;
  // Each set adds one square to the set before it. A white king on g1 has file 6, and 6 ^ 7 = 1,
  // so its king-side set is h2 and h1.
  const Bitboard queen_white[3] = {Bit(a2), Bit(a2) | Bit(a1), Bit(a2) | Bit(a1) | Bit(b1)};
  const Bitboard queen_black[3] = {Bit(a7), Bit(a7) | Bit(a8), Bit(a7) | Bit(a8) | Bit(b8)};
  const Bitboard king_white[3] = {Bit(h2), Bit(h2) | Bit(h1), Bit(h2) | Bit(h1) | Bit(g1)};
  const Bitboard king_black[3] = {Bit(h7), Bit(h7) | Bit(h8), Bit(h7) | Bit(h8) | Bit(g8)};
  for (int d = 0; d < 3; d++) {
    trapped_rook_mask[kQueenWing][kWhite][d] = queen_white[d];
    trapped_rook_mask[kQueenWing][kBlack][d] = queen_black[d];
    trapped_rook_mask[kKingWing][kWhite][d] = king_white[d];
    trapped_rook_mask[kKingWing][kBlack][d] = king_black[d];
  }
}

void BuildByteTables() {
  lowest_bit_8[0] = 8;
  highest_bit_8[0] = 8;
  count_bits_8[0] = 0;
  for (int x = 1; x < 256; x++) {
    // The value 8 also marks that no bit has been seen yet. For x = 20, bits 2 and 4, the results
    // are lowest 2, highest 4 and count 2.
    int lowest = 8, highest = 8, count = 0;
    for (int bit = 0; bit < 8; bit++) {
      if (!(x & (1 << bit))) continue;
      if (lowest == 8) lowest = bit;
      highest = bit;
      count++;
    }
    lowest_bit_8[x] = static_cast<uint8_t>(lowest);
    highest_bit_8[x] = static_cast<uint8_t>(highest);
    count_bits_8[x] = static_cast<uint8_t>(count);
  }
}

// The squares at (rank + dr, file + df) for the given offsets that are on the board.
Bitboard Targets(int square, const int (*offsets)[2], int count) {
  Bitboard set = 0;
  for (int k = 0; k < count; k++) {
    // Rank and file are stepped separately so that a target off the side is dropped: for a knight
    // on h1, adding 10 to the square number would give b3.
    const int rank = Rank(square) + offsets[k][0];
    const int file = File(square) + offsets[k][1];
    if (OnBoard(rank, file)) set |= set_mask[MakeSquare(rank, file)];
  }
  return set;
}

// Walks step d from q while each next square is on the board and properly
// adjacent to the current one (no wrap around a file edge).
Bitboard WalkRay(int square, int step) {
  const int file_step = (step == 9 || step == 1 || step == -7) ? 1 : (step == 8 || step == -8) ? 0 : -1;
  // Steps of 1 and -1 stay on the rank, the others change it by one: 7 is a rank up and a file
  // down, -7 the reverse.
  const int rank_step = step > 1 ? 1 : step < -1 ? -1 : 0;
  Bitboard ray = 0;
  int rank = Rank(square) + rank_step;
  int file = File(square) + file_step;
  while (OnBoard(rank, file)) {
    ray |= set_mask[MakeSquare(rank, file)];
    rank += rank_step;
    file += file_step;
  }
  return ray;
}

void BuildBetweenAndDirections() {
  constexpr int kStepOrder[8] = {1, 7, 8, 9, -1, -7, -8, -9};
  for (int from = 0; from < 64; from++) {
    for (int t = 0; t < 64; t++) {
      between_mask[from][t] = ~0ull;
      square_direction[from][t] = 0;
    }
    for (int d : kStepOrder) {
      const Bitboard* ray = ray_mask[RayIndex(d)];
      for (Bitboard rest = ray[from]; rest; rest &= rest - 1) {
        const int t = LowestBit(rest);
        // ray[t - d] starts at t, so the XOR removes t and what lies beyond. From a1 to d1 with d
        // = 1, squares 1 to 7 lose 3 to 7 and leave b1 and c1; for neighbours t - d equals from
        // and the result is empty.
        between_mask[from][t] = ray[from] ^ ray[t - d];
        square_direction[from][t] = static_cast<int8_t>(d);
      }
    }
  }
}

}  // namespace

Bitboard SubsetFromIndex(const int* squares, int n, uint64_t k) {
  Bitboard set = 0;
  for (int j = 0; j < n; j++) {
    if (k & (1ull << j)) set |= Bit(squares[j]);
  }
  return set;
}

Bitboard RookRayAttacks(int square, Bitboard occupancy) {
  return SlideRay(square, 1, 0, occupancy) | SlideRay(square, -1, 0, occupancy) |
         SlideRay(square, 0, 1, occupancy) | SlideRay(square, 0, -1, occupancy);
}

Bitboard BishopRayAttacks(int square, Bitboard occupancy) {
  return SlideRay(square, 1, 1, occupancy) | SlideRay(square, 1, -1, occupancy) |
         SlideRay(square, -1, 1, occupancy) | SlideRay(square, -1, -1, occupancy);
}

void BuildMagicAttackTables() {
  for (int q = 0; q < 64; q++) {
    FillSlice(q, bishop_magic_mask[q], bishop_magic_multiplier[q], bishop_magic_shift[q],
              bishop_attack_table + bishop_attack_slice[q], BishopRayAttacks);
  }
  for (int q = 0; q < 64; q++) {
    FillSlice(q, rook_magic_mask[q], rook_magic_multiplier[q], rook_magic_shift[q],
              rook_attack_table + rook_attack_slice[q], RookRayAttacks);
  }
}

void BuildBasicMasks() {
  for (int q = 0; q < 64; q++) {
    set_mask[q] = Bit(q);
    clear_mask[q] = ~Bit(q);
  }
  set_mask[64] = 0;
  clear_mask[64] = 0;
  for (int k = 0; k < 8; k++) {
    file_mask[k] = 0x0101010101010101ull << k;
    rank_mask[k] = 0xffull << (8 * k);
  }
  // The loop below runs from a2 to h7 only, so ranks 1 and 8 keep the empty sets stored here.
  for (int q = 0; q < 64; q++) {
    beside_mask[q] = 0;
    connected_mask[kWhite][q] = 0;
    connected_mask[kBlack][q] = 0;
  }
  for (int q = 8; q < 56; q++) {
    const int rank = Rank(q);
    const bool left = File(q) != 0;
    const bool right = File(q) != 7;
    // Without the file tests a pawn on a3, square 16, would get h2, square 15, as its neighbour.
    beside_mask[q] = (left ? Bit(q - 1) : 0) | (right ? Bit(q + 1) : 0);
    connected_mask[kWhite][q] = beside_mask[q];
    connected_mask[kBlack][q] = beside_mask[q];
    // A pawn is connected to a pawn beside it or one that can defend it.
    if (rank >= 2) connected_mask[kWhite][q] |= (left ? Bit(q - 9) : 0) | (right ? Bit(q - 7) : 0);
    // Black's defenders stand one rank higher: for e5, square 36, they are d6 (43) and f6 (45).
    // From rank 7 they would be on rank 8, where no pawn can stand.
    if (rank <= 5) connected_mask[kBlack][q] |= (left ? Bit(q + 7) : 0) | (right ? Bit(q + 9) : 0);
  }
  BuildTrappedRookMasks();
  BuildByteTables();
}

void BuildAttackTables() {
  constexpr int kWhitePawn[2][2] = {{1, -1}, {1, 1}};
  constexpr int kBlackPawn[2][2] = {{-1, -1}, {-1, 1}};
  constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int q = 0; q < 64; q++) {
    pawn_attacks[kWhite][q] = Targets(q, kWhitePawn, 2);
    pawn_attacks[kBlack][q] = Targets(q, kBlackPawn, 2);
  }
  for (int q = 0; q < 64; q++) knight_attacks[q] = Targets(q, kKnight, 8);
  for (int k = 0; k < kRayCount; k++) {
    for (int q = 0; q < 64; q++) ray_mask[k][q] = WalkRay(q, kRaySteps[k]);
    ray_mask[k][64] = 0;
  }
  for (int q = 0; q < 64; q++) king_attacks[q] = Targets(q, kKing, 8);
  for (int q = 0; q < 64; q++) {
    // pawn_from is indexed by the attacker's side, black first, yet takes White's attacks first: a
    // black pawn attacks e4 from d5 or f5, the squares a white pawn on e4 attacks. The pawn,
    // knight and king tables must be filled by now.
    square_attack_lines[q] = {{pawn_attacks[kWhite][q], pawn_attacks[kBlack][q]}, knight_attacks[q], king_attacks[q],
                              BishopRayAttacks(q, 0), RookRayAttacks(q, 0)};
  }
  BuildBetweenAndDirections();
}
