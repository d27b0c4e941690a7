// The evaluation masks against their definitions and the listed cases.
#include <gtest/gtest.h>

#include "board/tables.h"
#include "eval_fixture.h"

namespace {

// Squares run from a1 = 0 along the ranks to h8 = 63, so "e4" is 3 * 8 + 4 = 28. The name must be
// a lower-case file letter and a rank digit; nothing checks it.
constexpr int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* name : names) set |= Bitboard{1} << Sq(name);
  return set;
}

// Bit 0 is the a-file, so "cd" is 4 + 8 = 12 and an empty string gives 0. The order of the letters
// does not matter.
int FileSet(const char* files) {
  int set = 0;
  for (const char* c = files; *c; c++) set |= 1 << (*c - 'a');
  return set;
}

// The tests read the tables directly, without setting up a position first, so the environment has
// to be initialised before each body runs.
class EvalMasksTest : public ::testing::Test {
 protected:
  void SetUp() override { InitEvalTestEnvironment(); }
};

// Rebuilds each mask from file and rank differences over all 64 x 64 square pairs, so a wrong bit
// on any square fails with that square's number.
TEST_F(EvalMasksTest, SquareSetsMatchTheirDefinitions) {
  for (int s = 0; s < 64; s++) {
    Bitboard adjacent = 0, passed_white = 0, passed_black = 0, outpost_white = 0, outpost_black = 0, ep = 0;
    for (int t = 0; t < 64; t++) {
      const int df = File(t) - File(s);
      const Bitboard bit = Bitboard{1} << t;
      if (df == 1 || df == -1) {
        adjacent |= bit;
        // Ranks count from 0, so the guard leaves the outpost masks empty for squares on the first
        // and last rank. The passed masks below have no such limit.
        if (Rank(t) > Rank(s) && Rank(s) >= 1 && Rank(s) <= 6) outpost_white |= bit;
        if (Rank(t) < Rank(s) && Rank(s) >= 1 && Rank(s) <= 6) outpost_black |= bit;
      }
      // The pawn's own file is included here, unlike in the outpost masks, because an enemy pawn
      // straight ahead also stops a passer.
      if (df >= -1 && df <= 1) {
        if (Rank(t) > Rank(s)) passed_white |= bit;
        if (Rank(t) < Rank(s)) passed_black |= bit;
      }
      // Only the fourth and fifth ranks count, where a pawn lands after a double step. On the a-
      // and h-files one neighbour remains.
      if ((df == 1 || df == -1) && Rank(t) == Rank(s) && (Rank(s) == 3 || Rank(s) == 4)) ep |= bit;
    }
    EXPECT_EQ(adjacent_files_mask[s], adjacent) << s;
    EXPECT_EQ(passed_mask[kWhite][s], passed_white) << s;
    EXPECT_EQ(passed_mask[kBlack][s], passed_black) << s;
    EXPECT_EQ(outpost_mask[kWhite][s], outpost_white) << s;
    EXPECT_EQ(outpost_mask[kBlack][s], outpost_black) << s;
    EXPECT_EQ(ep_adjacent_mask[s], ep) << s;
  }
}

TEST_F(EvalMasksTest, ListedSquareSets) {
  EXPECT_EQ(passed_mask[kWhite][Sq("e4")],
            Squares({"d5", "d6", "d7", "d8", "e5", "e6", "e7", "e8", "f5", "f6", "f7", "f8"}));
  EXPECT_EQ(passed_mask[kWhite][Sq("a2")],
            Squares({"a3", "a4", "a5", "a6", "a7", "a8", "b3", "b4", "b5", "b6", "b7", "b8"}));
  // The last index is a file, not a square: 6 is the g-file. The set reaches up to two files to
  // the given side, so g toward h has one file left and h itself none.
  EXPECT_EQ(hidden_block_mask[kTowardH][kWhite][6], Squares({"h6", "h7"}));
  EXPECT_EQ(hidden_block_mask[kTowardH][kWhite][7], 0u);
  EXPECT_EQ(hidden_block_mask[kTowardA][kBlack][0], 0u);
  EXPECT_EQ(hidden_block_mask[kTowardA][kWhite][4], Squares({"c6", "c7", "d6", "d7"}));
  EXPECT_EQ(hidden_block_mask[kTowardH][kBlack][1], Squares({"c2", "c3", "d2", "d3"}));
  EXPECT_EQ(outpost_mask[kWhite][Sq("d5")], Squares({"c6", "c7", "c8", "e6", "e7", "e8"}));
  EXPECT_EQ(ep_adjacent_mask[Sq("a4")], Squares({"b4"}));
  EXPECT_EQ(ep_adjacent_mask[Sq("e3")], 0u);
}

TEST_F(EvalMasksTest, PlainMasks) {
  // Only 6 x 6 squares lie off the edge, so this count and the empty overlap with the edge below
  // fix the set exactly.
  EXPECT_EQ(CountBits(inner_squares), 36);
  EXPECT_EQ(inner_squares & (rank_mask[0] | rank_mask[7] | file_mask[0] | file_mask[7]), 0u);
  EXPECT_EQ(non_rook_files_mask, ~(file_mask[0] | file_mask[7]));
  EXPECT_EQ(not_a_file_mask, ~file_mask[0]);
  EXPECT_EQ(not_h_file_mask, ~file_mask[7]);
  EXPECT_EQ(rank3_mask, rank_mask[2]);
  EXPECT_EQ(rank6_mask, rank_mask[5]);
  // a1 has file 0 and rank 0, an even sum, and is dark; h1 has the sum 7 and is light.
  for (int s = 0; s < 64; s++) EXPECT_EQ((dark_squares >> s) & 1, (File(s) + Rank(s)) % 2 == 0 ? 1u : 0u) << s;
}

TEST_F(EvalMasksTest, FileSetTables) {
  EXPECT_EQ(island_count[0], 0);
  EXPECT_EQ(island_count[0b11011011], 3);
  EXPECT_EQ(island_count[0b01010101], 4);
  EXPECT_EQ(island_count[255], 1);
  EXPECT_EQ(island_count[FileSet("abdeg")], 3);
  // The result is the lower file of the first neighbouring pair, counted from 1 so that 0 can mean
  // no pair: c and d give 3.
  EXPECT_EQ(adjacent_pair_file[FileSet("cd")], 3);
  EXPECT_EQ(adjacent_pair_file[FileSet("ace")], 0);
  EXPECT_EQ(adjacent_pair_file[FileSet("cde")], 3);
  EXPECT_EQ(adjacent_pair_file[FileSet("de")], 4);
  // The values fit the number of files between the outermost two: a to h leaves six, c to d none.
  // A single file or an empty set gives 0.
  EXPECT_EQ(file_spread[FileSet("ah")], 6);
  EXPECT_EQ(file_spread[FileSet("c")], 0);
  EXPECT_EQ(file_spread[FileSet("cd")], 0);
  EXPECT_EQ(file_spread[0], 0);
  for (int set = 0; set < 256; set++) {
    // Islands: set bits whose left neighbour is clear.
    EXPECT_EQ(island_count[set], CountBits(set & ~(set << 1))) << set;
    // A bit survives where the next higher file is set too: for c, d, e that leaves c and d, the
    // lowest bit is 2 and the entry 3. Zero is tested first because it has no lowest bit.
    const int pairs = set & (set >> 1);
    EXPECT_EQ(adjacent_pair_file[set], pairs ? LowestBit(pairs) + 1 : 0) << set;
  }
}

struct OutsideCase {
  const char* own;
  const char* enemy;
  int passer;
  int candidate;
};

// The own files are the first index and the enemy files the second, so swapping them asks about
// the other side. The candidate table is more lenient: b against c and d is no outside passer but
// does count as a candidate.
TEST_F(EvalMasksTest, OutsideTables) {
  const OutsideCase cases[] = {
      {"a", "cde", 1, 1},  // a lies two files left of c; e is not within one file of a
      {"b", "cd", 0, 1},
      {"ah", "de", 2, 2},
      {"a", "", 1, 1},     // 2 reduced by the single-file rule
      {"ab", "", 2, 2},
      {"", "abc", 0, 0},
      {"", "", 0, 0},
      {"d", "de", 0, 1},
      {"c", "d", 0, 1},    // c is one file inside d on the low wing, and within one of it on the high wing
      {"ce", "d", 0, 2},
      {"ag", "cde", 2, 2},
  };
  for (const OutsideCase& c : cases) {
    EXPECT_EQ(outside_passer_table[FileSet(c.own)][FileSet(c.enemy)], c.passer) << c.own << " vs " << c.enemy;
    EXPECT_EQ(outside_candidate_table[FileSet(c.own)][FileSet(c.enemy)], c.candidate) << c.own << " vs " << c.enemy;
  }
}

TEST_F(EvalMasksTest, RuleOfTheSquare) {
  EXPECT_EQ(KingCatchesPawn(Sq("e5"), Sq("e8"), Sq("e8"), 1), 1);
  // Pawn a5, three moves from a8 with its side to move: a king four away is too late.
  EXPECT_EQ(KingCatchesPawn(Sq("a5"), Sq("e8"), Sq("a8"), 1), 0);
  // d8 is three files from a8, equal to the pawn's three moves, and equality still catches.
  EXPECT_EQ(KingCatchesPawn(Sq("a5"), Sq("d8"), Sq("a8"), 1), 1);
  EXPECT_EQ(KingCatchesPawn(Sq("a5"), Sq("e8"), Sq("a8"), 0), 1);  // the king moves first
  // The same rule for a pawn running down the board: h4 needs three moves to h1, e1 is three files
  // away and d1 four.
  EXPECT_EQ(KingCatchesPawn(Sq("h4"), Sq("e1"), Sq("h1"), 1), 1);
  EXPECT_EQ(KingCatchesPawn(Sq("h4"), Sq("d1"), Sq("h1"), 1), 0);

  // a2 counts as a3: five moves (six with Black to move) against the h8 king's seven.
  for (int mover = 0; mover < 2; mover++) EXPECT_FALSE(square_rule_mask[kWhite][mover][Sq("a2")] & Squares({"h8"}));
  // g8 is six from a8: inside the six moves allowed with Black to move, outside the five with
  // White to move. f8, at five, is inside even then.
  EXPECT_TRUE(square_rule_mask[kWhite][kBlack][Sq("a2")] & Squares({"g8"}));
  EXPECT_FALSE(square_rule_mask[kWhite][kWhite][Sq("a2")] & Squares({"g8"}));
  EXPECT_TRUE(square_rule_mask[kWhite][kWhite][Sq("a2")] & Squares({"f8"}));
  // Black a4 promotes on a1: three moves with Black to move, four with White to move.
  EXPECT_TRUE(square_rule_mask[kBlack][kBlack][Sq("a4")] & Squares({"d1"}));
  EXPECT_FALSE(square_rule_mask[kBlack][kBlack][Sq("a4")] & Squares({"e1"}));
  EXPECT_TRUE(square_rule_mask[kBlack][kWhite][Sq("a4")] & Squares({"e1"}));
  // No pawn can stand on the first or last rank, so those entries stay empty for both sides and
  // both movers.
  for (int side = 0; side < 2; side++)
    for (int mover = 0; mover < 2; mover++)
      for (int s : {0, 6, 7, 56, 60, 63}) EXPECT_EQ(square_rule_mask[side][mover][s], 0u);

  // Every entry against the rule itself.
  for (int s = 8; s < 56; s++) {
    for (int k = 0; k < 64; k++) {
      // A pawn on its starting rank is measured from one rank ahead, since its double step saves a
      // move.
      const int white_from = Rank(s) == 1 ? s + 8 : s;
      const int black_from = Rank(s) == 6 ? s - 8 : s;
      const bool w1 = (square_rule_mask[kWhite][kWhite][s] >> k) & 1;
      const bool w0 = (square_rule_mask[kWhite][kBlack][s] >> k) & 1;
      const bool b1 = (square_rule_mask[kBlack][kBlack][s] >> k) & 1;
      const bool b0 = (square_rule_mask[kBlack][kWhite][s] >> k) & 1;
      // File(s) + 56 is the promotion square on the eighth rank and File(s) the one on the first.
      const int dk_white = KingDistance(k, File(s) + 56), dk_black = KingDistance(k, File(s));
      // The king may be as far away as the pawn has moves left, plus one when the king's side
      // moves first. For a White pawn on a5, rank 4, that is 7 - 4 = 3, or 4 with Black to move.
      EXPECT_EQ(w1, 7 - Rank(white_from) >= dk_white);
      EXPECT_EQ(w0, 8 - Rank(white_from) >= dk_white);
      EXPECT_EQ(b1, Rank(black_from) >= dk_black);
      EXPECT_EQ(b0, Rank(black_from) + 1 >= dk_black);
    }
  }
}

}  // namespace
