// Board tables: magic lookups against ray attacks over every mask subset,
// and every other table against its definition and its known edge cases.
#include "board/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <vector>

#include "test_support.h"

namespace {

// Converts a square name to its number, counting from a1 = 0 along the ranks: "e4" gives 3 * 8 + 4
// = 28 and "h8" gives 63. The name is not checked, so it must be a file letter a to h followed by
// a rank digit 1 to 8.
constexpr int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Builds a bitboard from square names. A name given twice sets the same bit, so order and repeats
// do not matter.
Bitboard Set(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* name : names) set |= 1ull << Sq(name);
  return set;
}

// Rank and file are tested separately, so a walk that leaves the h file ends there and does not
// continue on the a file of the next rank.
bool OnBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

// The (rank, file) step of a square step, independent of the table code.
void StepParts(int step, int* rank_step, int* file_step) {
  *rank_step = step >= 7 ? 1 : step <= -7 ? -1 : 0;
  *file_step = step - 8 * *rank_step;
}

// Squares from q along (rank_step, file_step), first square included, stopping
// after the first occupied one.
Bitboard Walk(int q, int rank_step, int file_step, Bitboard occupied, bool stop_at_blocker) {
  Bitboard set = 0;
  for (int r = Rank(q) + rank_step, f = File(q) + file_step; OnBoard(r, f); r += rank_step, f += file_step) {
    const Bitboard bit = 1ull << MakeSquare(r, f);
    set |= bit;
    // The bit was added before this test, so the blocker's own square belongs to the result, as a
    // piece standing there could be captured.
    if (stop_at_blocker && (occupied & bit)) break;
  }
  return set;
}

// Shared fixture. gtest calls SetUpTestSuite once, before the first test of the suite, so the
// environment is ready for all of them. The tests read the tables without changing them and do not
// depend on their order.
class BoardTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
};

// Every occupancy subset of every mask (carry-rippler enumeration, about 108k
// in all) must give the ray attacks; extra bits outside the mask must not matter.
TEST_F(BoardTables, MagicLookupsEqualRayAttacksForEveryMaskSubset) {
  // The fixed seed makes each run use the same random bits, so a failure can be repeated.
  std::mt19937_64 random(12345);
  for (int q = 0; q < 64; q++) {
    // Pairs a fast lookup with the slow ray walk it must equal, so that bishops and rooks go
    // through the same loop.
    struct Kind {
      Bitboard mask;
      Bitboard (*lookup)(int, Bitboard);
      Bitboard (*rays)(int, Bitboard);
    };
    for (const Kind& kind : {Kind{bishop_magic_mask[q], BishopAttacks, BishopRayAttacks},
                             Kind{rook_magic_mask[q], RookAttacks, RookRayAttacks}}) {
      uint64_t counter = 0;
      Bitboard subset = 0;
      // The test comes last because the empty subset is both the first case and the sign that the
      // enumeration has come round.
      do {
        counter++;
        const Bitboard expected = kind.rays(q, subset);
        ASSERT_EQ(kind.lookup(q, subset), expected) << "square " << q << " occupancy " << subset;
        // Random occupancy on all squares off the mask, the piece's own square included, which the
        // lookup has to ignore.
        const Bitboard outside = random() & ~kind.mask;
        ASSERT_EQ(kind.lookup(q, subset | outside), expected) << "square " << q;
        // Steps to the next subset of the mask. With mask 0b1010 the values run 0, 0b0010, 0b1000,
        // 0b1010 and then back to 0.
        subset = (subset - kind.mask) & kind.mask;
      } while (subset != 0);
      // A mask of n squares has 2^n subsets, so an equal count shows that none was skipped.
      EXPECT_EQ(counter, 1ull << std::popcount(kind.mask));
    }
    // The empty-board lines the attack test looks at before a lookup.
    ASSERT_EQ(BishopRays(q), BishopRayAttacks(q, 0)) << "square " << q;
    ASSERT_EQ(RookRays(q), RookRayAttacks(q, 0)) << "square " << q;
    // Its leaper sets: a pawn of a side attacks q from the squares that a
    // pawn of the other colour on q would attack.
    const SquareAttackLines& lines = square_attack_lines[q];
    ASSERT_EQ(lines.pawn_from[kWhite], pawn_attacks[kBlack][q]) << "square " << q;
    ASSERT_EQ(lines.pawn_from[kBlack], pawn_attacks[kWhite][q]) << "square " << q;
    ASSERT_EQ(lines.knight, knight_attacks[q]) << "square " << q;
    ASSERT_EQ(lines.king, king_attacks[q]) << "square " << q;
  }
  // e4 is attacked by White pawns from d3 and f3, by Black ones from d5 and f5.
  EXPECT_EQ(square_attack_lines[Sq("e4")].pawn_from[kWhite], Set({"d3", "f3"}));
  EXPECT_EQ(square_attack_lines[Sq("e4")].pawn_from[kBlack], Set({"d5", "f5"}));
}

TEST_F(BoardTables, RayAttacksStopAtFirstBlockerAndNeverWrap) {
  const Bitboard corners = Set({"a1", "h8"});
  // The rook's own square a1 is part of the occupancy here and must not cut its rays short.
  EXPECT_EQ(RookAttacks(Sq("a1"), corners), Set({"b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "a3",
                                                   "a4", "a5", "a6", "a7", "a8"}));
  EXPECT_EQ(BishopAttacks(Sq("a1"), corners), Set({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
  // Squares h1 and a2 have the neighbouring numbers 7 and 8, so a step of 1 without an edge test
  // would run from one to the other.
  EXPECT_EQ(RookRayAttacks(Sq("h1"), 0) & Set({"a2"}), 0u);
  EXPECT_EQ(RookRayAttacks(Sq("d4"), Set({"d6", "b4", "d3"})),
            Set({"d5", "d6", "c4", "b4", "e4", "f4", "g4", "h4", "d3"}));
  // The bishop reaches the blocker on f6 but not e7 behind it, while its other ray runs on to the
  // rim at e1.
  EXPECT_EQ(BishopRayAttacks(Sq("h4"), Set({"f6"})), Set({"g5", "f6", "g3", "f2", "e1"}));
  // The queen gets all four blockers at once. Those on d6, b4 and d3 lie on rook lines and f6 on a
  // diagonal, so the two parts can be worked out separately.
  EXPECT_EQ(QueenAttacks(Sq("d4"), Set({"d6", "b4", "d3", "f6"})),
            RookRayAttacks(Sq("d4"), Set({"d6", "b4", "d3"})) | BishopRayAttacks(Sq("d4"), Set({"f6"})));
}

TEST_F(BoardTables, MagicMasksAndSlicesFollowTheirDefinitions) {
  // All squares on the rim of the board. A blocker there is the last square of a bishop's ray and
  // is attacked whether occupied or not, so the mask can leave it out.
  const Bitboard edges = 0xff818181818181ffull;
  for (int q = 0; q < 64; q++) {
    EXPECT_EQ(bishop_magic_mask[q], BishopRayAttacks(q, 0) & ~edges) << q;
    // For a rook the ends are dropped per line: files a and h from the rank, ranks 1 and 8 from
    // the file. Dropping the whole rim would take away relevant squares when the rook itself
    // stands on it.
    const Bitboard rank_inner = Walk(q, 0, 1, 0, false) | Walk(q, 0, -1, 0, false);
    const Bitboard file_inner = Walk(q, 1, 0, 0, false) | Walk(q, -1, 0, 0, false);
    EXPECT_EQ(rook_magic_mask[q], (rank_inner & ~(file_mask[0] | file_mask[7])) |
                                      (file_inner & ~(rank_mask[0] | rank_mask[7])))
        << q;
  }
  // For a1 the mask is b1 to g1 and a2 to a7, twelve squares in all.
  EXPECT_EQ(rook_magic_mask[Sq("a1")], 0x000101010101017eull);
  EXPECT_EQ(bishop_magic_mask[Sq("d4")], 0x0040221400142200ull);

  // Index bits by square, as the tables were designed.
  for (int q = 0; q < 64; q++) {
    const int r = Rank(q), f = File(q);
    const bool corner = (r == 0 || r == 7) && (f == 0 || f == 7);
    const bool edge = r == 0 || r == 7 || f == 0 || f == 7;
    const bool centre = (r == 3 || r == 4) && (f == 3 || f == 4);
    const bool ring = r >= 2 && r <= 5 && f >= 2 && f <= 5 && !centre;
    // The number of index bits a bishop needs on this square. Five holds for every square outside
    // the corners, the centre and the ring around the centre.
    const int bishop_bits = corner ? 6 : centre ? 9 : ring ? 7 : 5;
    int rook_bits = corner ? 12 : edge ? 11 : 10;
    // These four squares use one bit less than their position on the board suggests, which halves
    // their slices. HalvedRookSlicesHoldNoConflicts verifies that this loses nothing.
    if (q == Sq("a8") || q == Sq("h8")) rook_bits = 11;
    if (q == Sq("b8") || q == Sq("c8")) rook_bits = 10;
    // The index is the top bits of a 64-bit product, so the shift is 64 less the index bits. A
    // rook on a1 has 12 bits, a shift of 52 and a slice of 4096 entries.
    EXPECT_EQ(bishop_magic_shift[q], 64 - bishop_bits) << q;
    EXPECT_EQ(rook_magic_shift[q], 64 - rook_bits) << q;
    // Reading q + 1 at q = 63 uses entry 64, so the slice arrays hold 65 offsets and the last one
    // is the size of the table.
    EXPECT_EQ(bishop_attack_slice[q + 1] - bishop_attack_slice[q], 1u << bishop_bits) << q;
    EXPECT_EQ(rook_attack_slice[q + 1] - rook_attack_slice[q], 1u << rook_bits) << q;
  }
  // The packed lookup records agree with the named arrays.
  for (int q = 0; q < 64; q++) {
    EXPECT_EQ(bishop_magic[q].mask, bishop_magic_mask[q]);
    EXPECT_EQ(bishop_magic[q].multiplier, bishop_magic_multiplier[q]);
    EXPECT_EQ(bishop_magic[q].shift, bishop_magic_shift[q]);
    // Compares addresses: the record must point at the start of this square's slice inside the
    // shared attack table.
    EXPECT_EQ(bishop_magic[q].attacks, bishop_attack_table + bishop_attack_slice[q]);
    EXPECT_EQ(rook_magic[q].mask, rook_magic_mask[q]);
    EXPECT_EQ(rook_magic[q].multiplier, rook_magic_multiplier[q]);
    EXPECT_EQ(rook_magic[q].shift, rook_magic_shift[q]);
    EXPECT_EQ(rook_magic[q].attacks, rook_attack_table + rook_attack_slice[q]);
  }
  EXPECT_EQ(bishop_magic_multiplier[Sq("a1")], 0x0002020202020200ull);
  EXPECT_EQ(rook_magic_multiplier[Sq("h8")], 0x0001fffaabfad1a2ull);
  EXPECT_EQ(bishop_attack_slice[0], 0u);
  // The sum of all bishop slices: 4 corners of 64, 4 centre squares of 512, 12 ring squares of 128
  // and 44 others of 32.
  EXPECT_EQ(bishop_attack_slice[64], 5248u);
  EXPECT_EQ(rook_attack_slice[0], 0u);
  // Full slices would take 4 * 4096 + 24 * 2048 + 36 * 1024 = 102400 entries. Halving saves 2048
  // each on a8 and h8 and 1024 each on b8 and c8, which leaves 96256.
  EXPECT_EQ(rook_attack_slice[64], 96256u);
}

// The four halved rook slices fold pairs of occupancies onto one index; the
// pairs that share an index must have the same attacks.
TEST_F(BoardTables, HalvedRookSlicesHoldNoConflicts) {
  for (const char* name : {"a8", "b8", "c8", "h8"}) {
    const int q = Sq(name);
    const Bitboard mask = rook_magic_mask[q];
    const uint64_t size = 1ull << (64 - rook_magic_shift[q]);
    // The mask has one square more than the index has bits: on a8 twelve squares give 4096 subsets
    // for 2048 entries.
    EXPECT_EQ(size * 2, 1ull << std::popcount(mask)) << name;
    // All ones marks an entry not yet used. It cannot be a real attack set, because a rook does
    // not attack every square.
    std::vector<Bitboard> seen(size, ~0ull);
    int shared_indices = 0;
    Bitboard subset = 0;
    do {
      const uint64_t index = (subset * rook_magic_multiplier[q]) >> rook_magic_shift[q];
      ASSERT_LT(index, size);
      const Bitboard attacks = RookRayAttacks(q, subset);
      if (seen[index] != ~0ull) {
        // Two occupancies may share an entry only if their attacks are equal, since the second one
        // stored would otherwise spoil the first.
        ASSERT_EQ(seen[index], attacks) << name;
        shared_indices++;
      }
      seen[index] = attacks;
      subset = (subset - mask) & mask;
    } while (subset != 0);
    // With twice as many subsets as entries some must share, so a zero here would mean that the
    // comparison above did not run.
    EXPECT_GT(shared_indices, 0) << name;
  }
}

// Bit i of the index selects squares[i]. The index 0b1010 has bits 1 and 3 set and so picks
// squares 17 and 63.
TEST_F(BoardTables, SubsetFromIndexPicksListedSquares) {
  const int squares[4] = {3, 17, 40, 63};
  EXPECT_EQ(SubsetFromIndex(squares, 4, 0), 0u);
  EXPECT_EQ(SubsetFromIndex(squares, 4, 0b1010), (1ull << 17) | (1ull << 63));
  EXPECT_EQ(SubsetFromIndex(squares, 4, 0b1111), (1ull << 3) | (1ull << 17) | (1ull << 40) | (1ull << 63));
  // Bits at or above n are ignored.
  EXPECT_EQ(SubsetFromIndex(squares, 2, 0b1111), (1ull << 3) | (1ull << 17));
}

TEST_F(BoardTables, BasicMasks) {
  for (int q = 0; q < 64; q++) {
    EXPECT_EQ(set_mask[q], 1ull << q);
    EXPECT_EQ(clear_mask[q], ~(1ull << q));
  }
  // Index 64 is one past the board and both tables hold 0 there. For clear_mask that differs from
  // the pattern of the other entries, which have all bits but one set.
  EXPECT_EQ(set_mask[64], 0u);
  EXPECT_EQ(clear_mask[64], 0u);
  for (int k = 0; k < 8; k++) {
    for (int q = 0; q < 64; q++) {
      EXPECT_EQ((file_mask[k] >> q) & 1, File(q) == k ? 1u : 0u);
      EXPECT_EQ((rank_mask[k] >> q) & 1, Rank(q) == k ? 1u : 0u);
    }
  }
  EXPECT_EQ(beside_mask[Sq("a1")], 0u);
  EXPECT_EQ(beside_mask[Sq("a8")], 0u);
  EXPECT_EQ(beside_mask[Sq("a4")], Set({"b4"}));
  EXPECT_EQ(beside_mask[Sq("h5")], Set({"g5"}));
  EXPECT_EQ(beside_mask[Sq("e3")], Set({"d3", "f3"}));
  // The mask holds the neighbours on the same rank and those one rank behind, as seen from the
  // given side. For White on e2 the rank behind is the first, which is left out, so just d2 and f2
  // remain. For Black on e2 the rank behind is the third, which adds d3 and f3.
  EXPECT_EQ(connected_mask[kWhite][Sq("e2")], Set({"d2", "f2"}));
  EXPECT_EQ(connected_mask[kBlack][Sq("e2")], Set({"d2", "f2", "d3", "f3"}));
  EXPECT_EQ(connected_mask[kWhite][Sq("a5")], Set({"b5", "b4"}));
  EXPECT_EQ(connected_mask[kWhite][Sq("h3")], Set({"g3", "g2"}));
  EXPECT_EQ(connected_mask[kBlack][Sq("h7")], Set({"g7"}));
  EXPECT_EQ(connected_mask[kBlack][Sq("a6")], Set({"b6", "b7"}));
  EXPECT_EQ(connected_mask[kWhite][Sq("d1")], 0u);
  EXPECT_EQ(connected_mask[kBlack][Sq("d8")], 0u);
  for (int x = 0; x < 256; x++) {
    // Zero has no lowest or highest bit and the tables give 8 for it, whereas the standard
    // functions would lead to 32 and -1, so it is handled apart.
    EXPECT_EQ(lowest_bit_8[x], x ? std::countr_zero(unsigned(x)) : 8) << x;
    EXPECT_EQ(highest_bit_8[x], x ? 31 - std::countl_zero(unsigned(x)) : 8) << x;
    EXPECT_EQ(count_bits_8[x], std::popcount(unsigned(x))) << x;
  }
  // 0x90 is 1001 0000 in binary, with bits 4 and 7 set.
  EXPECT_EQ(lowest_bit_8[0x90], 4);
  EXPECT_EQ(highest_bit_8[0x90], 7);
  EXPECT_EQ(count_bits_8[0x90], 2);
  EXPECT_EQ(files_a_c_mask, file_mask[0] | file_mask[1] | file_mask[2]);
  EXPECT_EQ(files_a_d_mask | files_e_h_mask, ~0ull);
  EXPECT_EQ(files_f_h_mask, file_mask[5] | file_mask[6] | file_mask[7]);
  EXPECT_EQ(centre_pawn_home_mask, Set({"d2", "e2", "d7", "e7"}));
  EXPECT_EQ(hash_stale_mask, 0xe7fffffffffe0000ull);
}

// For each wing and side the three masks grow by one square per step, from the rook pawn's home
// square to the corner and then to the knight's square beside it.
TEST_F(BoardTables, TrappedRookMasks) {
  struct Case {
    int wing, side;
    Bitboard by_distance[3];
  };
  const Case cases[] = {
      {kQueenWing, kBlack, {Set({"a7"}), Set({"a7", "a8"}), Set({"a7", "a8", "b8"})}},
      {kQueenWing, kWhite, {Set({"a2"}), Set({"a2", "a1"}), Set({"a2", "a1", "b1"})}},
      {kKingWing, kBlack, {Set({"h7"}), Set({"h7", "h8"}), Set({"h7", "h8", "g8"})}},
      {kKingWing, kWhite, {Set({"h2"}), Set({"h2", "h1"}), Set({"h2", "h1", "g1"})}},
  };
  for (const Case& c : cases) {
    for (int d = 0; d < 3; d++) EXPECT_EQ(trapped_rook_mask[c.wing][c.side][d], c.by_distance[d]);
  }
}

// Recomputes every attack set by comparing all pairs of squares through their rank and file
// differences. Since no square number is stepped, nothing can wrap around an edge.
TEST_F(BoardTables, LeaperAttacksFollowTheirDefinitions) {
  for (int q = 0; q < 64; q++) {
    Bitboard white_pawn = 0, black_pawn = 0, knight = 0, king = 0;
    for (int t = 0; t < 64; t++) {
      // The rank difference keeps its sign because pawns attack in one direction: +1 is for White
      // and -1 for Black.
      const int dr = Rank(t) - Rank(q), df = std::abs(File(t) - File(q));
      const int adr = std::abs(dr);
      if (dr == 1 && df == 1) white_pawn |= 1ull << t;
      if (dr == -1 && df == 1) black_pawn |= 1ull << t;
      if ((adr == 1 && df == 2) || (adr == 2 && df == 1)) knight |= 1ull << t;
      // The larger difference is 0 for the square itself, so a king's own square is not in its
      // set.
      if (std::max(adr, df) == 1) king |= 1ull << t;
    }
    EXPECT_EQ(pawn_attacks[kWhite][q], white_pawn) << q;
    EXPECT_EQ(pawn_attacks[kBlack][q], black_pawn) << q;
    EXPECT_EQ(knight_attacks[q], knight) << q;
    EXPECT_EQ(king_attacks[q], king) << q;
  }
  EXPECT_EQ(pawn_attacks[kWhite][Sq("a2")], Set({"b3"}));
  EXPECT_EQ(pawn_attacks[kBlack][Sq("h7")], Set({"g6"}));
  EXPECT_EQ(pawn_attacks[kWhite][Sq("e8")], 0u);
  EXPECT_EQ(pawn_attacks[kBlack][Sq("e1")], 0u);
  EXPECT_EQ(knight_attacks[Sq("a1")], Set({"b3", "c2"}));
  EXPECT_EQ(std::popcount(knight_attacks[Sq("d4")]), 8);
  EXPECT_EQ(king_attacks[Sq("h8")], Set({"g8", "g7", "h7"}));
}

// Compares each ray with a walk over an empty board, and checks that RayIndex turns a step back
// into its place in kRaySteps.
TEST_F(BoardTables, RaysFollowTheirDefinitions) {
  for (int k = 0; k < kRayCount; k++) {
    int rank_step, file_step;
    // The step 7 splits into one rank up and one file to the left, and -9 into one rank down and
    // one file to the left.
    StepParts(kRaySteps[k], &rank_step, &file_step);
    EXPECT_EQ(RayIndex(kRaySteps[k]), k);
    for (int q = 0; q < 64; q++) {
      EXPECT_EQ(ray_mask[k][q], Walk(q, rank_step, file_step, 0, false)) << kRaySteps[k] << " " << q;
    }
    EXPECT_EQ(ray_mask[k][64], 0u);
  }
  EXPECT_EQ(ray_mask[RayIndex(1)][Sq("h1")], 0u);
  EXPECT_EQ(ray_mask[RayIndex(-9)][Sq("c3")], Set({"b2", "a1"}));
  // A step of 2 is not a ray direction, and RayIndex reports that with -1. Such a result must not
  // be used to index ray_mask.
  EXPECT_EQ(RayIndex(2), -1);
}

// Builds the expected rows for one origin by walking its eight directions, then compares all 64
// targets, so pairs that share no line are covered too.
TEST_F(BoardTables, BetweenMasksAndDirectionsFollowTheirDefinitions) {
  const int steps[8] = {1, 7, 8, 9, -1, -7, -8, -9};
  for (int from = 0; from < 64; from++) {
    Bitboard expected_between[64];
    int expected_direction[64];
    for (int t = 0; t < 64; t++) {
      // Targets that no walk reaches keep these values, the origin itself among them. All ones
      // means that there is no common line, which stays distinct from 0, the value for neighbours
      // with nothing between them.
      expected_between[t] = ~0ull;
      expected_direction[t] = 0;
    }
    for (int d : steps) {
      int rank_step, file_step;
      StepParts(d, &rank_step, &file_step);
      Bitboard passed = 0;
      for (int r = Rank(from) + rank_step, f = File(from) + file_step; OnBoard(r, f);
           r += rank_step, f += file_step) {
        const int t = MakeSquare(r, f);
        // Stored before the square itself is added, so both ends stay out: from e1 to e3 the mask
        // holds e2 alone.
        expected_between[t] = passed;
        expected_direction[t] = d;
        passed |= 1ull << t;
      }
    }
    for (int t = 0; t < 64; t++) {
      ASSERT_EQ(between_mask[from][t], expected_between[t]) << from << "-" << t;
      ASSERT_EQ(square_direction[from][t], expected_direction[t]) << from << "-" << t;
    }
  }
  EXPECT_EQ(between_mask[Sq("e1")][Sq("e8")], Set({"e2", "e3", "e4", "e5", "e6", "e7"}));
  EXPECT_EQ(between_mask[Sq("e1")][Sq("e2")], 0u);
  EXPECT_EQ(between_mask[Sq("e1")][Sq("f3")], ~0ull);
  EXPECT_EQ(between_mask[Sq("e1")][Sq("e1")], ~0ull);
  EXPECT_EQ(between_mask[Sq("h1")][Sq("a8")], Set({"g2", "f3", "e4", "d5", "c6", "b7"}));
  // The numbers of h1 and a2 differ by 1, but the squares share no line, so the mask is all ones
  // and the direction checked below is 0.
  EXPECT_EQ(between_mask[Sq("h1")][Sq("a2")], ~0ull);
  // The sign follows the order of the arguments: -9 leads from g7 down to b2, and 9 leads back.
  EXPECT_EQ(square_direction[Sq("g7")][Sq("b2")], -9);
  EXPECT_EQ(square_direction[Sq("b2")][Sq("g7")], 9);
  EXPECT_EQ(square_direction[Sq("a1")][Sq("b3")], 0);
  EXPECT_EQ(square_direction[Sq("h1")][Sq("a2")], 0);
  EXPECT_EQ(square_direction[Sq("e4")][Sq("e4")], 0);
}

}  // namespace
