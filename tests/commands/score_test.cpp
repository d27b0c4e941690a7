/*
 * Sets up positions from FEN, captures the score report and compares its rows with expected ones.
 * RunScore calls the command directly, while the last test goes through ProcessCommand, which
 * reads command_line and turns the command away during a search. The tests also check what the
 * command leaves behind: the position's status copied to ply 1 and the root side in the shared
 * record. Where the copy is checked, ply 1 is cleared first, so that a value left by an earlier
 * test cannot pass for it.
 */
#include "commands/score.h"

#include <gtest/gtest.h>

#include <string>

#include "base/input.h"
#include "commands/processor.h"
#include "eval/eval_fixture.h"
#include "eval/evaluate.h"
#include "eval/passed.h"

namespace {

std::string RunScore(SearchRecord* record) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ScoreCommand(record), CommandDone);
  return ::testing::internal::GetCapturedStdout();
}

// Builds the full expected report. The values come in already formatted, seven characters wide,
// and the passed pawn value brings its unscaled figure in parentheses. The pawn race row is fixed
// at 0.00, so this suits only positions without a race.
std::string Report(const char* material, const char* development, const char* passed, const char* knights,
                   const char* bishops, const char* rooks, const char* queens, const char* king,
                   const char* mobility, const char* combined, const char* total) {
  return std::string("note: scores are for the white side\n") + "material evaluation................." + material +
         "\ndevelopment........................." + development + "\npassed pawn evaluation.............." +
         passed + "\npassed pawn race evaluation.........   0.00\nknight evaluation..................." +
         knights + "\nbishop evaluation..................." + bishops + "\nrook evaluation....................." +
         rooks + "\nqueen evaluation...................." + queens + "\nking evaluation....................." +
         king + "\nmobility evaluation................." + mobility + "\ncombined evaluation................." +
         combined + "\ntotal evaluation...................." + total + "\n";
}

TEST(ScoreCommandTest, StartPositionRowsCancelAndTheTotalHoldsTheMoveBonus) {
  SearchRecord* record = SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  record->ply_status[1] = PlyStatus{};
  const char* zero = "   0.00";
  // Both sides stand alike, so every row cancels and only 5 hundredths of a pawn for the side to
  // move remain.
  EXPECT_EQ(RunScore(record), Report(zero, zero, "   0.00 (0.00)", zero, zero, zero, zero, zero, zero, zero, "   0.05"));
  EXPECT_EQ(record->ply_status[1].castle[kWhite], 3) << "the game position's status is copied to ply 1";
  EXPECT_EQ(shared->root_side, 0) << "the side not to move";
}

TEST(ScoreCommandTest, BlackToMoveAQueenDownShownFromWhitesSide) {
  // Material: 970, the queen's +8 minors + 16 pawns, the bad trade +90; no move bonus.
  // Queens: tropism 7 - 2 x 7. King: White -(21 + 3 x 5), Black -(25 + 3 x 6).
  // Total: -5 for Black to move + 1084 - 7 + 7; the development terms cancel.
  SearchRecord* record = SetupFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  const char* zero = "   0.00";
  // The material sum is 970 + 8 + 16 + 90 = 1084, shown as 10.84, and the total is 1084 - 5 =
  // 1079, shown as 10.79. Both are positive although Black is to move.
  EXPECT_EQ(RunScore(record),
            Report("  10.84", zero, "   0.00 (0.00)", zero, zero, zero, "  -0.07", "   0.07", zero, zero, "  10.79"));
  EXPECT_EQ(shared->root_side, 1);
}

TEST(ScoreCommandTest, PassedPawnRowIsScaledLikeTheTotal) {
  // White passers on d5 and e6 against a knight: the row shows the scaled
  // value the evaluation adds and, in parentheses, the unscaled one.
  SearchRecord* record = SetupFen("4k3/4n3/4P3/3P4/8/8/8/4K3 w - -");
  const std::string out = RunScore(record);
  const int scaled = ScorePassedPawns(record), unscaled = ScorePassedPawnsUnscaled(record);
  // With 0 the ratio checked at the end would hold whatever the scaling did.
  ASSERT_GT(unscaled, 0);
  char line[96];
  std::snprintf(line, sizeof line, "passed pawn evaluation..............%7.2f (%.2f)\n", scaled / 100.0,
                unscaled / 100.0);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // The product comes before the division, and the division drops the fraction: an unscaled 100
  // would give 5900 / 86 = 68.
  EXPECT_EQ(scaled, unscaled * (62 - 3) / 86);
}

TEST(ScoreCommandTest, PawnlessRowsReadTheEntryOfNoPawns) {
  // The cached pawn entry says no file is open; without pawns all eight are.
  SearchRecord* record = SetupFen("4k3/8/8/8/8/8/8/3RK3 w - -");
  const std::string out = RunScore(record);
  // Black has no rook, so nothing cancels White's open file in this row.
  EXPECT_NE(out.find("rook evaluation.....................   0.20\n"), std::string::npos) << out;
}

TEST(ScoreCommandTest, BusyWhileSearchingAndSilentWithoutGeneralDisplay) {
  SearchRecord* record = SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  shared->thinking = 1;
  std::snprintf(command_line, kLineSize, "score");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(record), CommandBusy);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // There is no fixture to clean up, so the flag is cleared by hand, and the second half needs the
  // command to run.
  shared->thinking = 0;

  const int flags = shared->display_flags;
  shared->display_flags = flags & ~DISPLAY_GENERAL;
  record->ply_status[1] = PlyStatus{};
  // Words after the command name are ignored.
  std::snprintf(command_line, kLineSize, "score and more words");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(record), CommandDone);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(record->ply_status[1].castle[kWhite], 3) << "the work is done all the same";
  shared->display_flags = flags;
}

}  // namespace
