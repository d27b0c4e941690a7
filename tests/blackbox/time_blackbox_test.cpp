// The clock as an interface or a person sets it, seen from outside: the move
// a nearly empty clock still finds, a fixed time per move that the move
// keeps to, a time control that ends a fixed time per move, and a dead
// ending that keeps to its target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "blackbox_support.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kGui = {{"TOLVAR_XBOARD", "1"}};

// A back-rank mate in one, White to move.
constexpr const char* kMateInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";

TEST(TimeBlackBox, AFewCentisecondsLeftStillSearchAndFindTheMate) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run(std::string("xboard\nprotover 2\nnew\nlevel 0 1 0\nsetboard ") + kMateInOne +
                              "\ntime 4\notim 6000\ngo\nping 1\nquit\n",
                          {}, kGui);
  const size_t move = run.output.find("\nmove ");
  ASSERT_NE(move, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(move, 11), "\nmove Rd8#\n") << run.output;
  EXPECT_LT(move, run.output.find("pong 1\n"));
}

// The interface flags a move that comes after the fixed time. The engine's
// own account of the time it used is what its clock controls; on a loaded
// machine the pipes and the scheduler add to what an interface sees, so the
// margin must keep the move inside the time by itself.
TEST(TimeBlackBox, AFixedTimePerMoveEndsBeforeItsTime) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("st 2\ngo\nquit\n");
  const size_t used = run.output.find("time used: ");
  ASSERT_NE(used, std::string::npos) << run.output;
  EXPECT_LT(std::atof(run.output.c_str() + used + 11), 2.0) << run.output.substr(used);
}

// An interface that switches a game to a clock sends only "level"; the
// fixed time of an earlier "st" ends there. An "st" after it holds again.
TEST(TimeBlackBox, LevelEndsAFixedTimePerMove) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("st 2\nlevel 0 5 0\nsd 1\ngo\nst 3\nsd 1\ngo\nquit\n");
  const size_t clock = run.output.find("time limit 10.34 (+0.00) (1:12)\n");
  ASSERT_NE(clock, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("time limit 1.84"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("time limit 2.81 (+0.00) (2.81)\n", clock), std::string::npos) << run.output;
}

// After the knight is taken nothing is left to find: iteration after cheap
// iteration, each ending close to the target. The search still ends near
// the target it prints, far from its absolute limit.
TEST(TimeBlackBox, ADeadEndingEndsNearItsTargetNotAtTheAbsoluteLimit) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("level 0 1 0\nsetboard 8/8/4k3/8/3n4/8/4KB2/8 w - - 0 1\ngo\nquit\n");
  ASSERT_NE(run.output.find("time limit 2.06 (+0.00) (14.42)\n"), std::string::npos) << run.output;
  const size_t used = run.output.find("time used: ");
  ASSERT_NE(used, std::string::npos) << run.output;
  EXPECT_LT(std::atof(run.output.c_str() + used + 11), 14.42 / 2) << run.output.substr(used);
}

}  // namespace
