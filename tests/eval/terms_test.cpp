// The term table: its fixed rows, the listing format, the derived tables and
// the editing routine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/term_edit.h"
#include "eval_fixture.h"

namespace {

// Each TEST_F below builds a fresh fixture, so SetUp runs before every test body and the term
// arrays are ready before a row is read.
class EvalTermsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitEvalTestEnvironment(); }
};

// Returns what PrintTermValues writes to stdout. The flush pushes text still in the stdio buffer
// into the capture before it is read back.
std::string Printed(const int32_t* values, int32_t size) {
  testing::internal::CaptureStdout();
  PrintTermValues(values, size);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST_F(EvalTermsTest, RowsAndTexts) {
  // Ranges include both ends, and the first row of each is its section heading. They cover 63
  // rows: the 8 sections and 55 terms counted below.
  const std::vector<std::pair<int, int>> used = {{0, 7}, {10, 25}, {30, 33}, {40, 44}, {50, 59}, {60, 64}, {70, 79}, {80, 84}};
  int sections = 0, terms = 0;
  for (int row = 0; row < kEvalTermRows; row++) {
    bool in_use = false;
    for (auto [first, last] : used) in_use |= row >= first && row <= last;
    const EvalTerm& term = eval_terms[row];
    if (!in_use) {
      EXPECT_EQ(term.name, nullptr) << row;
      continue;
    }
    // An assertion rather than an expectation, because strlen on the next line must not receive a
    // null name.
    ASSERT_NE(term.name, nullptr) << row;
    EXPECT_EQ(std::strlen(term.name), 32u) << row;
    // A heading is told from a term by its null values pointer. Code that walks the table has to
    // test for that before dereferencing.
    if (term.values == nullptr) {
      sections++;
      EXPECT_EQ(term.name[31], '-') << row;
    } else {
      terms++;
    }
  }
  EXPECT_EQ(sections, 8);
  EXPECT_EQ(terms, 55);
  EXPECT_STREQ(eval_terms[0].name, "raw piece values----------------");
  EXPECT_STREQ(eval_terms[80].name, "development scoring-------------");
  EXPECT_STREQ(eval_terms[7].name, "wtm bonus                       ");
  EXPECT_STREQ(eval_terms[77].name, "king safe half-open file [file] ");
  EXPECT_STREQ(eval_terms[83].name, "development losing castle rights");
  // The size also selects the layout: a negative one marks an 8x8 board, a positive one is a plain
  // count of values.
  EXPECT_EQ(eval_terms[56].size, 72);
  EXPECT_EQ(eval_terms[19].size, -64);
  EXPECT_EQ(eval_terms[13].size, 9);
  EXPECT_EQ(eval_terms[21].size, 0);
  EXPECT_EQ(*eval_terms[6].values, 90);
  EXPECT_EQ(*eval_terms[72].values, 600);
  // Rows point at the White halves of the two-coloured arrays.
  EXPECT_EQ(eval_terms[19].values, pawn_square_table[kWhiteHalf].data());
  EXPECT_EQ(eval_terms[22].values, passed_pawn[kWhiteHalf].data());
  // The four tropism rows are separate arrays.
  EXPECT_NE(eval_terms[31].values, eval_terms[43].values);
  EXPECT_NE(eval_terms[58].values, eval_terms[63].values);
}

// Compares the text of all sized rows with the stored listing, which holds default values, so a
// row left edited by another test would fail here.
TEST_F(EvalTermsTest, DefaultListingMatchesGolden) {
  std::ifstream file(TestDataPath("eval/term_values.txt"));
  ASSERT_TRUE(file) << "missing golden file";
  std::stringstream golden;
  golden << file.rdbuf();

  testing::internal::CaptureStdout();
  for (int row = 0; row < kEvalTermRows; row++) {
    const EvalTerm& term = eval_terms[row];
    if (term.values == nullptr || term.size == 0) continue;
    // The row number is part of the golden text, so a difference can be traced to its term.
    std::printf("row %d\n", row);
    PrintTermValues(term.values, term.size);
  }
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), golden.str());
}

TEST_F(EvalTermsTest, ValuesPerLine) {
  int32_t values[40];
  // Each value equals its index, so the printed numbers show directly which element was taken and
  // in what order.
  for (int i = 0; i < 40; i++) values[i] = i;
  EXPECT_EQ(Printed(values, 0), "");
  EXPECT_EQ(Printed(values, 3), "      0   1   2 \n");
  // Ten per line for a multiple of ten; a full last line ends once.
  EXPECT_EQ(Printed(values, 20),
            "      0   1   2   3   4   5   6   7   8   9 \n"
            "     10  11  12  13  14  15  16  17  18  19 \n");
  // Eight per line for a multiple of eight that is no multiple of sixteen.
  EXPECT_EQ(Printed(values, 24),
            "      0   1   2   3   4   5   6   7 \n"
            "      8   9  10  11  12  13  14  15 \n"
            "     16  17  18  19  20  21  22  23 \n");
  // 32 is also a multiple of eight, but the multiple of sixteen wins and gives two lines of
  // sixteen.
  EXPECT_EQ(Printed(values, 32),
            "      0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 \n"
            "     16  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31 \n");
  // Sixteen otherwise; a short last line still ends with one newline.
  EXPECT_EQ(Printed(values, 18),
            "      0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 \n"
            "     16  17 \n");
  // Any negative size is a board, rank 8 (the highest squares) first.
  int32_t board[64];
  for (int i = 0; i < 64; i++) board[i] = i;
  const std::string shown = Printed(board, -1);
  // 45 characters are the indent (4), eight values of four characters (32), the rank label (4),
  // the newline and the next line's indent (4).
  EXPECT_EQ(shown.substr(0, 45), "     56  57  58  59  60  61  62  63  | 8\n    ");
  EXPECT_NE(shown.find("      0   1   2   3   4   5   6   7  | 1\n"
                       "    ---------------------------------\n"
                       "      a   b   c   d   e   f   g   h\n"),
            std::string::npos);
}

// Shield picks the row and tropism the column. Both act as percentages on a base of 100 that are
// multiplied, so index 0 on either side leaves the other vector unchanged. For [1][6], 107 * 111 =
// 11877, which integer division cuts to 118, leaving 18.
TEST_F(EvalTermsTest, KingSafetyTable) {
  for (int j = 0; j < 16; j++) EXPECT_EQ(king_safety[0][j], king_safety_tropism_vector[j]);
  for (int i = 0; i < 16; i++) EXPECT_EQ(king_safety[i][0], king_safety_shield_vector[i]);
  EXPECT_EQ(king_safety[8][8], 105);
  EXPECT_EQ(king_safety[15][15], 515);
  EXPECT_EQ(king_safety[1][6], (107 * 111) / 100 - 100);
}

// s ^ 56 flips the rank and keeps the file, so e2 (12) pairs with e7 (52). The knight and queen
// square tables have no colour halves, so each must equal its own flip.
TEST_F(EvalTermsTest, DefaultBlackHalves) {
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(pawn_square_table[kBlackHalf][s], pawn_square_table[kWhiteHalf][s ^ 56]);
    EXPECT_EQ(knight_outpost[kBlackHalf][s], knight_outpost[kWhiteHalf][s ^ 56]);
    EXPECT_EQ(king_square_normal[kBlackHalf][s], king_square_normal[kWhiteHalf][s ^ 56]);
    EXPECT_EQ(king_square_kside[kBlackHalf][s], king_square_kside[kWhiteHalf][s ^ 56]);
    EXPECT_EQ(king_square_qside[kBlackHalf][s], king_square_qside[kWhiteHalf][s ^ 56]);
    EXPECT_EQ(knight_square_table[s], knight_square_table[s ^ 56]);
    EXPECT_EQ(queen_square_table[s], queen_square_table[s ^ 56]);
  }
  EXPECT_EQ(pawn_square_table[kWhiteHalf][12], -12);  // e2
  EXPECT_EQ(pawn_square_table[kBlackHalf][52], -12);  // e7
  // Rank-indexed terms mirror as 7 - r: Black's entry 1 is White's entry 6, and Black's entry 3 is
  // White's entry 4.
  EXPECT_EQ(passed_pawn[kBlackHalf][1], 150);
  EXPECT_EQ(connected_passed_pawn[kBlackHalf][3], 80);
}

// Keeps a row's values and puts them back.
class SavedRow {
 public:
  // Copies the row in the order SetTermValues expects, not in memory order. Boards are listed from
  // rank 8 down, so i = 0 reads square 56 (a8) and i = 52 reads square 12 (e2). Create it before
  // the first edit, or the edited values become the saved ones.
  explicit SavedRow(int row) : row_(row) {
    const EvalTerm& term = eval_terms[row];
    const int n = TermValueCount(row);
    for (int i = 0; i < n; i++) {
      const int index = term.size < 0 ? (7 - i / 8) * 8 + i % 8 : i;
      listed_.push_back(term.values[index]);
    }
  }
  // Restoring through SetTermValues also rebuilds the tables derived from the row. As a destructor
  // it runs even when a failed ASSERT leaves the test early.
  ~SavedRow() { SetTermValues(row_, listed_.data(), static_cast<int>(listed_.size())); }
  std::vector<int32_t> listed_;

 private:
  int row_;
};

TEST_F(EvalTermsTest, EditingABoardRebuildsBlack) {
  SavedRow saved(19);
  // Edit a copy: listed_ itself is what the destructor writes back.
  std::vector<int32_t> values = saved.listed_;
  values[6 * 8 + 4] = 7;  // the seventh listed line is rank 2: e2
  ASSERT_EQ(SetTermValues(19, values.data(), 64), 1);
  EXPECT_EQ(pawn_square_table[kWhiteHalf][12], 7);
  EXPECT_EQ(pawn_square_table[kBlackHalf][52], 7);
  // A direct change shows in Black's half only after the rebuild.
  pawn_square_table[kWhiteHalf][12] = 9;
  EXPECT_EQ(pawn_square_table[kBlackHalf][52], 7);
  RebuildDerivedEvalTables();
  EXPECT_EQ(pawn_square_table[kBlackHalf][52], 9);
}

// Unlike a board, a row with a positive size is taken in index order, so values[r] lands on
// White's r and on Black's 7 - r.
TEST_F(EvalTermsTest, EditingARankTermKeepsColoursSymmetric) {
  SavedRow saved(22);
  const int32_t values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(SetTermValues(22, values, 8), 1);
  for (int r = 0; r < 8; r++) {
    EXPECT_EQ(passed_pawn[kWhiteHalf][r], r);
    EXPECT_EQ(passed_pawn[kBlackHalf][r], 7 - r);
  }
}

TEST_F(EvalTermsTest, EditingVectorsRebuildsKingSafety) {
  SavedRow saved(78);
  std::vector<int32_t> values(16, 50);
  ASSERT_EQ(SetTermValues(78, values.data(), 16), 1);
  // With the edited vector at 50 throughout, its factor is 150 at any index. The other vector
  // contributes 300 here, giving 45000 / 100 - 100 = 350.
  EXPECT_EQ(king_safety[3][15], (150 * 300) / 100 - 100);
}

// SetTermValues returns 1 when it accepts an edit and 0 when it refuses the row or the count.
TEST_F(EvalTermsTest, EditingRefusesBadRowsAndCounts) {
  const int32_t values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(SetTermValues(0, values, 1), 0);    // section
  EXPECT_EQ(SetTermValues(8, values, 1), 0);    // empty row
  EXPECT_EQ(SetTermValues(-1, values, 1), 0);
  EXPECT_EQ(SetTermValues(256, values, 1), 0);
  EXPECT_EQ(SetTermValues(13, values, 8), 0);   // nine values needed
  EXPECT_EQ(pawn_weak[8], 80);
  // Needed only from here on, since this is the first edit in the test that is accepted.
  SavedRow saved(7);
  EXPECT_EQ(SetTermValues(7, values, 1), 1);
  EXPECT_EQ(wtm_bonus, 1);
  EXPECT_EQ(TermValueCount(56), 72);
  EXPECT_EQ(TermValueCount(32), 64);
  EXPECT_EQ(TermValueCount(0), 0);
}

}  // namespace
