// The index tables against the values that fix the table-file layout.
#include <gtest/gtest.h>

#include "egtb/index_scheme.h"
#include "egtb/tb_positions.h"

namespace {

// Checks the number tables behind the table-file indices against fixed values: king pairs, the
// squares left for a man given a king's square, and the totals and offsets built from both. The
// parts build on each other: a pair's number selects an offset, and each offset is the sum of the
// block sizes of the pairs before it. The suite builds the shared global tables once before its
// first test, and the tests only read them, apart from the last, which builds again. A changed
// value here means that existing table files would be read at wrong places.
class IndexTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TbBuildIndexTables(); }
};

TEST_F(IndexTables, KingPairNumbers) {
  // The second king's squares are numbered from a1 along the ranks, leaving out the first king's
  // square and its neighbours. For a1 that drops a1, b1, a2 and b2, so c1 is 0 and h8, the last of
  // 60, is 59.
  EXPECT_EQ(king_pair_pawns[Sq("a1")][Sq("c1")], 0);
  EXPECT_EQ(king_pair_pawns[Sq("a1")][Sq("d1")], 1);
  EXPECT_EQ(king_pair_pawns[Sq("a1")][Sq("e1")], 2);
  EXPECT_EQ(king_pair_pawns[Sq("a1")][Sq("h8")], 59);
  EXPECT_EQ(king_pair_pawns[Sq("d8")][Sq("b8")], 1802);
  EXPECT_EQ(king_pair_pawns[Sq("d8")][Sq("g8")], 1804);
  EXPECT_EQ(king_pair_pawns[Sq("d8")][Sq("h8")], 1805);
  // The kings on a1, b1 and c1 take 60 + 58 + 58 = 176 numbers. From d1, the square d8 has 59
  // squares before it, six of them dropped, so 176 + 53 = 229.
  EXPECT_EQ(king_pair_pawns[Sq("d1")][Sq("d8")], 229);
  EXPECT_EQ(king_pair_pawns[Sq("e1")][Sq("a1")], kTbNoKingPair);
  EXPECT_EQ(king_pair_pawnless[Sq("a1")][Sq("c1")], 0);
  EXPECT_EQ(king_pair_pawnless[Sq("a1")][Sq("h1")], 5);
  EXPECT_EQ(king_pair_pawnless[Sq("a1")][Sq("h8")], 32);
  EXPECT_EQ(king_pair_pawnless[Sq("b1")][Sq("d1")], 33);
  EXPECT_EQ(king_pair_pawnless[Sq("b1")][Sq("b5")], 60);
  EXPECT_EQ(king_pair_pawnless[Sq("c3")][Sq("h8")], 376);
  EXPECT_EQ(king_pair_pawnless[Sq("d4")][Sq("f4")], 450);
  EXPECT_EQ(king_pair_pawnless[Sq("d4")][Sq("h8")], 461);
  // The first three pairs are adjacent kings; in the last, the first king stands outside the ten
  // squares that pawnless positions are turned to. Adding 2 to the pointer moves on to the second
  // square's name.
  for (const char* pair : {"a1b1", "b1a1", "b2a1", "e1a1"}) {
    EXPECT_EQ(king_pair_pawnless[Sq(pair)][Sq(pair + 2)], kTbNoKingPair) << pair;
  }
  // Pairs per first king.
  const char* firsts[] = {"a1", "b1", "c1", "d1", "b2", "c2", "d2", "c3", "d3", "d4"};
  // On the diagonal the second king keeps to the 36 squares on or below it: a1 loses three of
  // them, leaving 33, and b2 loses six, leaving 30. Off the diagonal it has the whole board: b1
  // has 64 - 6 = 58, c2 has 64 - 9 = 55.
  const int expected[] = {33, 58, 58, 58, 30, 55, 55, 30, 55, 30};
  for (int i = 0; i < 10; ++i) {
    int n = 0;
    for (int k = 0; k < 64; ++k) n += king_pair_pawnless[Sq(firsts[i])][k] != kTbNoKingPair;
    EXPECT_EQ(n, expected[i]) << firsts[i];
  }
  int pawn_pairs = 0;
  for (int K = 0; K < 64; ++K) {
    for (int k = 0; k < 64; ++k) pawn_pairs += king_pair_pawns[K][k] != kTbNoKingPair;
  }
  // The first king has 32 squares on files a to d: 2 corners with 60 partners, 12 edge squares
  // with 58 and 18 inner ones with 55, which makes 1806.
  EXPECT_EQ(pawn_pairs, kTbKingPairsPawns);
}

TEST_F(IndexTables, SquareCountsAndRanks) {
  struct Row {
    const char* king;
    int counts[6];
  };
  // A count leaves out the king's square and the squares from which a man would attack it at close
  // range. For e4, kind 2 loses 1 + 8 squares and keeps 55, kind 3 loses 1 + 4 and keeps 59. Kinds
  // 0 and 1 start from the 48 pawn squares, and only kind 1 also loses d3 and f3, which gives 45.
  for (const Row& row : {Row{"a1", {48, 48, 61, 62, 61, 60}}, Row{"e4", {47, 45, 55, 59, 59, 55}},
                         Row{"h8", {48, 47, 61, 62, 61, 60}}}) {
    for (int kind = 0; kind < kTbKinds; ++kind) {
      EXPECT_EQ(tb_square_count[kind][Sq(row.king)], row.counts[kind]) << row.king << " kind " << kind;
    }
  }
  const uint8_t* e5 = tb_square_rank[kTbPawn] + Sq("e5") * 64;
  EXPECT_EQ(e5[Sq("a2")], 0);
  // Ranks 2 and 3 take 0 to 15 and a4 to c4 take 16 to 18; d4 is skipped because a pawn there
  // attacks e5, so e4 is 19.
  EXPECT_EQ(e5[Sq("e4")], 19);
  EXPECT_EQ(e5[Sq("d5")], 25);
  EXPECT_EQ(e5[Sq("f5")], 26);
  EXPECT_EQ(e5[Sq("h7")], 44);
  EXPECT_EQ(e5[Sq("d4")], kTbNotAllowed);
  EXPECT_EQ(e5[Sq("f4")], kTbNotAllowed);
  EXPECT_EQ(tb_square_count[kTbPawn][Sq("a2")], 47);
  EXPECT_EQ(tb_square_count[kTbPawn][Sq("b8")], 46);
  EXPECT_EQ(tb_square_rank[kTbPawn][Sq("b8") * 64 + Sq("a7")], kTbNotAllowed);
  EXPECT_EQ(tb_square_rank[kTbPawn][Sq("b8") * 64 + Sq("c7")], kTbNotAllowed);
  EXPECT_EQ(tb_square_count[kTbPawn][Sq("h1")], 48);
  EXPECT_EQ(tb_square_rank[kTbBishop][Sq("g5") * 64 + Sq("c6")], 39);
  EXPECT_EQ(tb_square_count[kTbKnight][Sq("g5")], 57);
}

TEST_F(IndexTables, Totals) {
  const int singles_pawns[6] = {84012, 81664, 102748, 106500, 105684, 100212};
  for (int kind = 0; kind < kTbKinds; ++kind) EXPECT_EQ(tb_single_total_pawns[kind], singles_pawns[kind]);
  const int singles_pawnless[6] = {0, 0, 26282, 27243, 27036, 25635};
  for (int kind = kTbKnight; kind < kTbKinds; ++kind) {
    EXPECT_EQ(tb_single_total_pawnless[kind], singles_pawnless[kind]);
  }
  EXPECT_EQ(tb_pair_total_pawns[1][1], 1806671);
  EXPECT_EQ(tb_pair_total_pawns[0][0], 1912372);
  EXPECT_EQ(tb_pair_total_pawns[2][1], 4648581);
  EXPECT_EQ(tb_pair_total_pawns[3][1], 4817128);
  EXPECT_EQ(tb_pair_total_pawns[4][1], 4779624);
  EXPECT_EQ(tb_pair_total_pawns[5][1], 4533584);
  struct Pair {
    int a, b, total;
  };
  // Two men of one kind are counted without order, which is why {2, 2} has about half the total of
  // {3, 2}.
  for (const Pair& p :
       {Pair{2, 2, 735304}, Pair{3, 2, 1550621}, Pair{3, 3, 789885}, Pair{4, 2, 1538479}, Pair{4, 3, 1594560},
        Pair{4, 4, 777639}, Pair{5, 2, 1459616}, Pair{5, 3, 1512507}, Pair{5, 4, 1500642}, Pair{5, 5, 699072}}) {
    EXPECT_EQ(tb_pair_total_pawnless[p.a][p.b], p.total) << p.a << p.b;
  }
  EXPECT_EQ(tb_triple_total_pawnless[5][5][5], 12489057);
  EXPECT_EQ(tb_triple_total_pawnless[4][3][2], 90787360);
  EXPECT_EQ(tb_triple_total_pawnless[2][2][2], 13486227);
  EXPECT_EQ(tb_triple_total_pawnless[4][4][4], 14654106);
  EXPECT_EQ(tb_triple_total_pawns[1][1][1], 26061704);
  EXPECT_EQ(tb_triple_total_pawns[0][0][0], 28388716);
}

TEST_F(IndexTables, Offsets) {
  const int32_t* kpk = tb_single_offsets_pawns[kTbPawn];
  EXPECT_EQ(kpk[0], 0);
  EXPECT_EQ(kpk[1], 48);
  EXPECT_EQ(kpk[2], 96);
  EXPECT_EQ(kpk[3], 144);
  // Pair 1805, d8 and h8, is the last. Its block has 47 squares, as g7 attacks h8, and 81617 + 47
  // = 81664, the total for this kind.
  EXPECT_EQ(kpk[1805], 81617);
  EXPECT_EQ(tb_single_offsets_pawnless[2][320], 18158);
  EXPECT_EQ(tb_single_offsets_pawnless[2][461], 26222);
  EXPECT_EQ(tb_triple_offsets_pawnless[3][2][2][406], 38061552);
  // Pair 406 is d3 and g5. Without d3, 58 squares remain for kind 3 and 56 for kind 2, so the
  // block is 58 * (56 * 55 / 2) = 89320.
  EXPECT_EQ(tb_triple_offsets_pawnless[3][2][2][407] - tb_triple_offsets_pawnless[3][2][2][406], 89320);
  EXPECT_EQ(tb_pair_offsets_pawnless[5][5][100], 151000);
  // The last block places three like pawns on 47 squares: 47 * 46 * 45 / 6 = 16215, and 26045489 +
  // 16215 = 26061704, the total.
  EXPECT_EQ(tb_triple_offsets_pawns[1][1][1][1805], 26045489);
  EXPECT_EQ(tb_triple_offsets_pawnless[4][3][2][406], 79670656);
  EXPECT_EQ(tb_triple_offsets_pawns[2][1][1][392], 22419338);
  EXPECT_EQ(tb_single_offsets_pawns[4][1420], 83110);
}

// Every offset table starts at 0 and grows by the block of each pair.
TEST_F(IndexTables, OffsetsAscendToTheirTotals) {
  for (int i = 0; i < kTbKinds; ++i) {
    for (int m = 0; m <= i; ++m) {
      for (int n = 0; n <= m; ++n) {
        const int32_t* table = tb_triple_offsets_pawns[i][m][n];
        // A kind combination without a table has a null pointer and is passed over.
        if (table == nullptr) continue;
        EXPECT_EQ(table[0], 0);
        for (int p = 1; p < kTbKingPairsPawns; ++p) ASSERT_LE(table[p - 1], table[p]);
        // Strictly below the total, so the last pair's block can't be empty.
        EXPECT_LT(table[kTbKingPairsPawns - 1], tb_triple_total_pawns[i][m][n]);
      }
    }
  }
}

TEST_F(IndexTables, SecondBuildChangesNothing) {
  uint8_t* rank = tb_square_rank[kTbKnight];
  int32_t* offsets = tb_pair_offsets_pawns[5][1];
  TbBuildIndexTables();
  // The addresses must stay the same, since a second build that allocated anew would strand
  // pointers taken earlier.
  EXPECT_EQ(rank, tb_square_rank[kTbKnight]);
  EXPECT_EQ(offsets, tb_pair_offsets_pawns[5][1]);
  EXPECT_EQ(tb_index_tables_ready.load(), 1);
}

}  // namespace
