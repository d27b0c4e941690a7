// Game sessions through a pipe as a match runner drives a fresh engine: the
// very first search of the process must look at its input and the clock
// soon, or a short fixed time per move is overrun before the first look.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "blackbox_support.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kGui = {{"TOLVAR_XBOARD", "1"}};

// "." sent right behind "go" is answered at the search's first poll with its
// node count so far ("stat01: time nodes depth left total"). Every case is
// the first search after start-up, with a time per move short enough that
// the poll must come within a small share of a second's nodes.
TEST(GameBlackBox, FirstSearchOfTheProcessPollsSoonForAShortTimePerMove) {
  struct Case {
    const char* name;
    const char* setup;
  };
  const Case cases[] = {
      {"start position", "new\n"},
      {"middle game", "new\nforce\nsetboard r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10\n"},
      {"black to move", "new\nforce\nsetboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 4\n"},
  };
  const std::regex status_line("stat01: (\\d+) (\\d+) (\\d+) (\\d+) (\\d+)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxDir dir;
    TolvarRun run = dir.Run(std::string("xboard\nprotover 2\n") + c.setup + "st 0.3\ngo\n.\n", {}, kGui);
    std::smatch status;
    ASSERT_TRUE(std::regex_search(run.output, status, status_line)) << run.output;
    const size_t move_at = run.output.find("\nmove ");
    ASSERT_NE(move_at, std::string::npos) << run.output;
    // Answered during the search, not by the game loop after the move.
    EXPECT_LT(static_cast<size_t>(status.position(0)), move_at) << run.output;
    const long nodes = std::stol(status[2].str());
    EXPECT_GT(nodes, 0) << run.output;
    // The start-up speed guess gives a poll every 10000 nodes for this
    // target; the interval kept from start-up would be 1000000.
    EXPECT_LT(nodes, 100000) << run.output;
    EXPECT_EQ(run.exit_code, 0);
  }
}

}  // namespace
