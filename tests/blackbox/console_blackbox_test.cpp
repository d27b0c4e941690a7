// Console sessions: prompts with the move number, the engine's move line,
// takebacks, "history", and the game-record and log files they leave.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "blackbox_support.h"

namespace {

TEST(ConsoleBlackBox, PromptsMovesAndTheGameRecord) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("sd 2\ne4\nhistory\nquit\n");
  std::string out = run.output;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(out, match, std::regex("\n\x07?Black\\(1\\): (\\S+) \n"))) << out;
  const std::string reply = match[1];
  EXPECT_NE(out.find("White(2): "), std::string::npos);
  EXPECT_NE(out.find("    white       black\n  1  e4          " + reply), std::string::npos) << out;
  EXPECT_NE(out.find("              time used:"), std::string::npos);
  std::string record = dir.Read("game.001");
  EXPECT_EQ(record, "       e4\n" + std::string(9 - reply.size(), ' ') + reply + "\n");
  std::string log = dir.Read("log.001");
  EXPECT_NE(log.find("White(1): e4\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleBlackBox, TakebacksAndForcedReplacementAtTheConsole) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("sd 1\ne4\nremove\n\nhistory\nforce e4\nd4\nundo\nhistory\nquit\n");
  std::string out = run.output;
  // After "remove" the game is back at move 1 with an empty history.
  EXPECT_NE(out.find("NOTICE: 60 moves to next time control\nWhite(1): White(1):     white       black\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("no move to replace.\n"), std::string::npos);
  // d4 and the engine's reply, then one ply taken back: Black to move.
  EXPECT_TRUE(std::regex_search(out, std::regex("    white       black\n  1  d4          \\.\\.\\.\n"))) << out;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleBlackBox, IllegalMovesChangeNothing) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("force\ne5\nNf6\nKe2\nhistory\nquit\n");
  std::string out = run.output;
  EXPECT_NE(out.find("usage:  force <move>\n"), std::string::npos);
  EXPECT_NE(out.find("Illegal move: e5\n"), std::string::npos);
  EXPECT_NE(out.find("Illegal move: Nf6\n"), std::string::npos);
  EXPECT_NE(out.find("Illegal move: Ke2\n"), std::string::npos);
  EXPECT_NE(out.find("White(1):     white       black\nWhite(1): "), std::string::npos) << out;
  EXPECT_EQ(dir.Read("game.001"), "");
}

}  // namespace
