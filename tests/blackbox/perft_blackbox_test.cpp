// Leaf counts of the reference positions through the command line: each
// position of perft.epd set up with "setboard" and counted with "perft" at
// the deepest depth whose count stays within a budget that keeps CI fast.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox_support.h"
#include "test_support.h"

namespace {

struct PerftCase {
  std::string fen;
  int depth;
  uint64_t count;
};

// The deepest ";Dn count" of each line not above the node budget.
std::vector<PerftCase> ReadCases(uint64_t budget) {
  std::vector<PerftCase> cases;
  std::ifstream in(TestDataPath("perft.epd"));
  std::string line;
  while (std::getline(in, line)) {
    size_t first = line.find(';');
    if (first == std::string::npos) continue;
    PerftCase c{line.substr(0, first), 0, 0};
    std::stringstream fields(line.substr(first));
    std::string field;
    while (std::getline(fields, field, ';')) {
      std::stringstream parts(field);
      std::string name;
      uint64_t count = 0;
      if (!(parts >> name >> count) || name.size() < 2 || name[0] != 'D') continue;
      if (count <= budget) {
        c.depth = std::stoi(name.substr(1));
        c.count = count;
      }
    }
    if (c.depth > 0) cases.push_back(c);
  }
  return cases;
}

TEST(PerftBlackBox, EveryReferencePositionCountsRight) {
  std::vector<PerftCase> cases = ReadCases(RunningSanitized() ? 250000 : 5000000);
  ASSERT_GE(cases.size(), 5u);
  std::string input;
  for (const PerftCase& c : cases) input += "setboard " + c.fen + "\nperft " + std::to_string(c.depth) + "\n";
  input += "quit\n";
  BlackBoxDir dir;
  TolvarRun run = dir.Run(input);
  size_t at = 0;
  for (const PerftCase& c : cases) {
    std::string expected = "total moves=" + std::to_string(c.count) + "  time=";
    size_t found = run.output.find(expected, at);
    EXPECT_NE(found, std::string::npos) << c.fen << " depth " << c.depth;
    if (found != std::string::npos) at = found + expected.size();
  }
  EXPECT_EQ(CountOccurrences(run.output, "total moves="), static_cast<int>(cases.size()));
  EXPECT_EQ(CountOccurrences(run.output, "Illegal position"), 0);
  EXPECT_EQ(run.exit_code, 0);
}

// "perf" repeats generation 4,000,000 times: the 20 moves of the start
// position give 80,000,000 in both loops. Too slow under a sanitizer.
TEST(PerftBlackBox, PerfCountsTheGeneratedMovesOfBothLoops) {
  if (RunningSanitized()) GTEST_SKIP() << "timing loops are too slow under a sanitizer";
  BlackBoxDir dir;
  TolvarRun run = dir.Run("perf\nperft 1\n");
  EXPECT_NE(run.output.find("generated 80000000 moves, time="), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("generated/made/unmade 80000000 moves, time="), std::string::npos);
  EXPECT_EQ(CountOccurrences(run.output, " moves per second\n"), 2);
  // The position is unchanged afterwards.
  EXPECT_NE(run.output.find("total moves=20  time="), std::string::npos);
}

}  // namespace
