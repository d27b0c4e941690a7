// The clock as an interface or a person sets it, seen from outside: a dead
// ending that keeps to its target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "blackbox_support.h"

namespace {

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
