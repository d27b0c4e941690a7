// Variation output: the layout of end-of-iteration and new-best lines, move
// numbers for either side, the lengthening of a line that ended at a
// transposition hit, the end markers, the count of strong alternatives, the
// wrapping of long lines, null moves, and the bounds that keep a long or
// stale line from overrunning the text or corrupting the position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "control/variation.h"
#include "search/search_test_support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
constexpr int kDefaultFlags = 0xcff;

class VariationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    shared->display_flags = kDefaultFlags;
    shared->noise_level = 0;
    shared->output_above_noise = 0;
    shared->move_number = 23;
    shared->iteration_number = 12;
    shared->max_threads = 0;
    shared->root_count = 0;
    line_length = 80;
    long_output = 0;
  }
  void TearDown() override {
    shared->display_flags = 0;
    shared->noise_level = 200000;
    shared->move_number = 1;
    shared->max_threads = 0;
    line_length = 80;
    long_output = 0;
  }

  // The line of `moves` (algebraic) from the root position at ply 1.
  PvLine MakeLine(int side, const std::vector<std::string>& moves, int end_kind = 0) {
    PvLine line = LineOfMoves(RootRecord(), side, moves);
    line.end_kind = static_cast<uint8_t>(end_kind);
    return line;
  }

  // Shows the line (kind 5 unless given) and returns what was printed.
  std::string Show(int side, PvLine* line, int kind = 5, int time = 1234, int value = 35) {
    SearchRecord* r = RootRecord();
    r->node_count = 1;
    const uint64_t key = r->pos.hash_key;
    const int material = r->pos.material_evaluation;
    int8_t board[64];
    std::memcpy(board, r->pos.board, sizeof board);
    testing::internal::CaptureStdout();
    ShowVariation(r, kind, side, time, value, line);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r->pos.hash_key, key);
    EXPECT_EQ(r->pos.material_evaluation, material);
    EXPECT_EQ(std::memcmp(board, r->pos.board, sizeof board), 0);
    return shown;
  }

  // Stores `moves` as the table's moves of the positions the root line
  // `path` leads to, from ply `from` on.
  void StoreHashMoves(int side, const PvLine& root_line, const std::vector<std::string>& moves) {
    SearchRecord* r = RootRecord();
    int mover = side;
    int ply = 1;
    for (; ply <= root_line.pathl; ++ply) {
      ApplyMove(r, ply, root_line.path[ply], mover);
      mover ^= 1;
    }
    std::vector<Move> made;
    for (const std::string& text : moves) {
      std::vector<char> buffer(text.begin(), text.end());
      buffer.push_back('\0');
      const Move move = ParseSanMove(r, buffer.data(), ply, mover, 1, 0);
      ASSERT_NE(move, 0u) << text;
      r->pv[ply].path[ply] = move;
      SavePVMoveToHash(r, ply, mover);
      ApplyMove(r, ply, move, mover);
      made.push_back(move);
      mover ^= 1;
      ++ply;
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      mover ^= 1;
      RetractMove(r, --ply, *it, mover);
    }
    for (int p = root_line.pathl; p >= 1; --p) {
      mover ^= 1;
      RetractMove(r, p, root_line.path[p], mover);
    }
  }
};

TEST_F(VariationTest, EndOfIterationLayoutWithMoveNumbersAndHashMark) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"Nf3", "d5", "e3", "Nf6"}, 1);
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. Nf3 d5 24. e3 Nf6 <HT>\n");
  EXPECT_STREQ(shared->summary_text, " 23. Nf3 d5 24. e3 Nf6 <HT>");
  EXPECT_EQ(line.pathl, 4);
  EXPECT_EQ(shared->output_above_noise, 1);
}

TEST_F(VariationTest, NewBestLineForBlackShowsTheScoreFromWhitesSide) {
  const int side = SetRootPosition(kAfterE4);
  PvLine line = MakeLine(side, {"Nf6", "e5"});
  EXPECT_EQ(Show(side, &line, 6), "               12    12.34  -0.35   23. ... Nf6 24. e5\n");
  EXPECT_STREQ(shared->summary_text, " 23. ... Nf6 24. e5");
}

TEST_F(VariationTest, WithoutMoveNumbersOnlyTheMoves) {
  shared->display_flags = kDefaultFlags & ~DISPLAY_MOVENUM;
  const int side = SetRootPosition(kAfterE4);
  PvLine line = MakeLine(side, {"Nf6", "e5"});
  EXPECT_EQ(Show(side, &line, 5, 6100, -120), "               12->   1:01   1.20   Nf6 e5\n");
  EXPECT_STREQ(shared->summary_text, " Nf6 e5");
}

TEST_F(VariationTest, EachKindPrintsUnderItsOwnDisplayBit) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"e4"});
  shared->display_flags = DISPLAY_CHANGES;
  EXPECT_EQ(Show(side, &line, 5), "");
  EXPECT_STREQ(shared->summary_text, " e4");
  EXPECT_EQ(Show(side, &line, 6), "               12    12.34   0.35   e4\n");
  shared->display_flags = DISPLAY_VARIATION;
  EXPECT_EQ(Show(side, &line, 6), "");
  EXPECT_EQ(Show(side, &line, 5), "               12->  12.34   0.35   e4\n");
}

TEST_F(VariationTest, BelowTheNoiseLevelOnlyTheSummaryIsKept) {
  shared->noise_level = 1000;
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"d4", "d5"});
  EXPECT_EQ(Show(side, &line), "");
  EXPECT_STREQ(shared->summary_text, " 23. d4 d5");
  EXPECT_EQ(shared->output_above_noise, 0);
  // Once passed, the noise level no longer holds lines back.
  shared->output_above_noise = 1;
  EXPECT_NE(Show(side, &line), "");
}

TEST_F(VariationTest, HashLineIsLengthenedFromTheTableUntilAMoveRepeats) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"Nf3", "Nf6"}, 1);
  // After Ng1 Ng8 the root position is back, and its table move Nf3 already
  // stands in the line.
  StoreHashMoves(side, line, {"Ng1", "Ng8", "Nf3"});
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. Nf3 Nf6 24. Ng1 Ng8 <HT>\n");
  ASSERT_EQ(line.pathl, 4);
  EXPECT_EQ(CoordText(line.path[3]), "f3g1");
  EXPECT_EQ(CoordText(line.path[4]), "f6g8");
  EXPECT_STREQ(shared->summary_text, " 23. Nf3 Nf6 24. Ng1 Ng8 <HT>");
}

TEST_F(VariationTest, HashLineGoesOnWhileTheTableHasNewMoves) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"Nf3", "Nf6"}, 1);
  StoreHashMoves(side, line, {"Ng1", "Ng8", "e4"});
  EXPECT_EQ(Show(side, &line, 6), "               12    12.34   0.35   23. Nf3 Nf6 24. Ng1 Ng8 25. e4 <HT>\n");
  EXPECT_EQ(line.pathl, 5);
  // Shown again, the lengthened line needs no table and ends the same way.
  ClearTransTable();
  EXPECT_EQ(Show(side, &line, 6), "               12    12.34   0.35   23. Nf3 Nf6 24. Ng1 Ng8 25. e4 <HT>\n");
}

TEST_F(VariationTest, TablebaseLineIsMarked) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"e4"}, 2);
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. e4 <EGTB>\n");
}

TEST_F(VariationTest, StrongAlternativesAreCountedOnTheConsoleOnly) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"e4"});
  shared->root_count = 3;
  shared->root_list[0].status = STRONG_ALTERNATIVE | TAKEN;
  shared->root_list[1].status = STRONG_ALTERNATIVE;
  shared->root_list[2].status = STRONG_ALTERNATIVE | MAY_REDUCE;
  shared->max_threads = 1;
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. e4\n");
  shared->max_threads = 2;
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. e4 (s=2)\n");
  EXPECT_STREQ(shared->summary_text, " 23. e4");
  shared->root_list[2].status |= TAKEN;
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. e4\n");
}

TEST_F(VariationTest, LongLinesWrapUnderTheFirstMove) {
  const int side = SetRootPosition(kStart);
  const std::string blanks(36, ' ');
  // The second piece is longer than the width but has no blank after it.
  PvLine line = MakeLine(side, {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(Show(side, &line),
            "               12->  12.34   0.35   23. Nf3 Nf6 24. Ng1 Ng8 25. Nf3 Nf6\n" + blanks +
                "26. Ng1 Ng8 27. Nf3 Nf6 28. Ng1 Ng8\n");

  shared->display_flags = kDefaultFlags & ~DISPLAY_MOVENUM;
  const std::vector<std::string> head = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Nc6"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> moves = head;
    moves.insert(moves.end(), tail.begin(), tail.end());
    return MakeLine(side, moves);
  };
  const std::string lead = "               12->  12.34   0.35   Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Nc6";
  // 34 characters: printed whole.
  PvLine exact = with({"d3"});
  EXPECT_EQ(Show(side, &exact), lead + " d3\n");
  // A blank right at character 34 is a cut.
  PvLine at = with({"d3", "e5"});
  EXPECT_EQ(Show(side, &at), lead + " d3\n" + blanks + "e5\n");
  // Otherwise the first blank after it.
  PvLine after = with({"Nc3", "e5"});
  EXPECT_EQ(Show(side, &after), lead + " Nc3\n" + blanks + "e5\n");
  // A wider line length moves the cut.
  line_length = 85;
  EXPECT_EQ(Show(side, &after), lead + " Nc3 e5\n");
}

TEST_F(VariationTest, TooNarrowALineLengthPutsEveryMoveOnItsOwnLine) {
  shared->display_flags = kDefaultFlags & ~DISPLAY_MOVENUM;
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"Nf3", "Nf6"});
  for (int width : {46, 40, 0, -100}) {
    line_length = width;
    EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   Nf3\n" + std::string(36, ' ') + "Nf6\n")
        << width;
  }
}

TEST_F(VariationTest, NullMoveIsShownAndPassedWithoutMakingAMove) {
  shared->display_flags = kDefaultFlags & ~DISPLAY_MOVENUM;
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"e4"});
  line.path[2] = 0;
  line.path[3] = FindMoveByCoords(RootRecord(), 1, kWhite, "d2d4");
  line.pathl = 3;
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   e4 null d4\n");
  EXPECT_EQ(line.pathl, 3);
}

TEST_F(VariationTest, AMoveThatCannotBeMadeEndsTheLine) {
  const int side = SetRootPosition(kStart);
  PvLine line = MakeLine(side, {"e4", "e5"}, 1);
  line.path[3] = line.path[1];  // e2-e4 again: no pawn stands on e2
  line.path[4] = line.path[2];
  line.pathl = 4;
  EXPECT_EQ(Show(side, &line), "               12->  12.34   0.35   23. e4 e5\n");
  EXPECT_EQ(line.pathl, 2);
}

TEST_F(VariationTest, FullLengthLineGetsNoTableMovesAndStaysInItsText) {
  const int side = SetRootPosition(kStart);
  std::vector<std::string> moves;
  for (int i = 0; i < 16; ++i) {
    for (const char* m : {"Nf3", "Nf6", "Ng1", "Ng8"}) moves.push_back(m);
  }
  PvLine line = MakeLine(side, moves, 1);
  ASSERT_EQ(line.pathl, 64);
  StoreHashMoves(side, line, {});
  const std::string shown = Show(side, &line);
  EXPECT_EQ(line.pathl, 64);
  const std::string summary = shared->summary_text;
  EXPECT_EQ(summary.substr(0, 21), " 23. Nf3 Nf6 24. Ng1 ");
  EXPECT_EQ(summary.substr(summary.size() - 16), "54. Ng1 Ng8 <HT>");
  EXPECT_NE(shown.find("54. Ng1 Ng8 <HT>\n"), std::string::npos);

  // In the long form the text would pass 511 characters: it is cut between
  // two moves, and the end marker that no longer fits is left off.
  long_output = 1;
  Show(side, &line);
  const std::string cut = shared->summary_text;
  EXPECT_LE(cut.size(), 511u);
  EXPECT_GT(cut.size(), 480u);
  EXPECT_EQ(cut.substr(0, 24), " 23. Ng1f3 Ng8f6 24. Nf3");
  EXPECT_EQ(cut.find("<HT>"), std::string::npos);
  const char last = cut.back();
  EXPECT_TRUE(last == '.' || last == '3' || last == '6' || last == '1' || last == '8') << cut;
  EXPECT_EQ(line.pathl, 64);
}

}  // namespace
