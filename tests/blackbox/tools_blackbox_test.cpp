// The tools through the real binary: "test" on the EPD suites and an
// own-format file against their golden text, the analysis mode at a
// terminal (moves, take-backs, empty lines between and during searches) and
// fed through a pipe, and "bench" with its pinned one-thread node count.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "blackbox_support.h"
#include "test_support.h"

namespace {

constexpr const char* kQuietSearch =
    "mt 1\ndisplay nostats\ndisplay noextstats\ndisplay novariation\ndisplay nochanges\ndisplay nomoves\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What "test" printed, from its first line to the summary's last, with the
// two machine-dependent figures (the rate and the time) replaced by "*".
std::string SuiteText(const std::string& output) {
  const std::string start = "search depth set to 5.\nWhite(1): ";
  const size_t begin = output.find(start);
  const size_t last = output.find("total time........................");
  if (begin == std::string::npos || last == std::string::npos) return output;
  const size_t end = output.find('\n', last) + 1;
  std::string text = output.substr(begin + start.size(), end - begin - start.size());
  text = std::regex_replace(text, std::regex("(nodes per second\\.+) *[0-9]+\n"), "$1 *\n");
  return std::regex_replace(text, std::regex("(total time\\.+) *[0-9:.]+\n"), "$1 *\n");
}

TEST(ToolsBlackBox, TestSuitesPrintTheirGoldenText) {
  // One thread at depth 5 with the search's timed output off (statistics,
  // variations, the root-move progress line): all else the runner and the
  // search print is the same on every machine.
  const char* const suites[][2] = {{"tactics.epd", "suites/tactics.epd.golden"},
                                   {"mates.epd", "suites/mates.epd.golden"},
                                   {"suites/own_format.txt", "suites/own_format.txt.golden"}};
  for (const auto& [name, golden_name] : suites) {
    BlackBoxDir dir;
    const TolvarRun run = dir.Run(std::string(kQuietSearch) + "sd 5\ntest " + TestDataPath(name) + "\nquit\n");
    const std::string golden = ReadFile(TestDataPath(golden_name));
    ASSERT_FALSE(golden.empty()) << name;
    EXPECT_EQ(SuiteText(run.output), golden) << name;
  }
}

TEST(ToolsBlackBox, AnalysisAtTheConsole) {
  BlackBoxDir dir;
  // Searches of one ply end by themselves, so every line but the last two is
  // read between searches; "sd 0" lifts the limit and the empty line after it
  // arrives while that search runs.
  const std::string moves = "e4\ne5\nNf3\nNc6\nBb5\na6\nBa4\nNf6\nO-O\nBe7\nRe1\nb5\nBb3\nd6\nc3\nO-O\nh3\nNb8\nd4\n";
  const TolvarRun run = dir.RunAtTerminal("mt 1\nsd 1\nanalyze\n" + moves +
                                          "savepos\nback 3\nsavepos\n\nsavepos\nback 40\nsd 0\n\nexit\nquit\n");
  const std::string& out = run.output;
  EXPECT_NE(out.find("Analyze Mode: type \"exit\" to terminate.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("analyze.White(1): e4\nWhite(1): e4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("analyze.Black(10): savepos\n"
                     "setboard rnbq1rk1/2p1bppp/p2p1n2/1p2p3/3PP3/1BP2N1P/PP3PP1/RNBQR1K1 b  -\n"),
            std::string::npos)
      << out;
  // "back 3" with Black to move at move 10: "reset 9", White to move.
  EXPECT_NE(out.find("analyze.Black(10): back 3\nNOTICE: "), std::string::npos) << out;
  EXPECT_NE(out.find("analyze.White(9): savepos\n"
                     "setboard r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N2/PP1P1PPP/RNBQR1K1 w  -\n"),
            std::string::npos)
      << out;
  // An empty line between searches takes one ply back.
  EXPECT_NE(out.find("analyze.White(9): \nNOTICE: "), std::string::npos) << out;
  EXPECT_NE(out.find("analyze.Black(8): savepos\n"
                     "setboard r1bqk2r/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N2/PP1P1PPP/RNBQR1K1 b kq\n"),
            std::string::npos)
      << out;
  // More plies than the game holds: back to its start.
  EXPECT_NE(out.find("analyze.White(1): sd 0\n"), std::string::npos) << out;
  // During a search the empty line only answers; "exit" ends the mode once.
  EXPECT_NE(out.find("\nok.\n"), std::string::npos) << out;
  EXPECT_EQ(CountOccurrences(out, "analyze complete.\n"), 1) << out;
  EXPECT_EQ(run.exit_code, 0);
  // The moves played stay in the game record: nineteen of them.
  EXPECT_EQ(dir.Read("game.001").size(), 19u * 10);
}

TEST(ToolsBlackBox, AnalysisRefusalsAndIllegalLines) {
  BlackBoxDir dir;
  const TolvarRun run = dir.Run("sd 1\nanalyze\nfoo!\nxyz\ninfo?\ntimeleft 100 100\nexit\nquit\n");
  const std::string& out = run.output;
  // A word no command or move is reported as the reader cut it; a command
  // with a mark runs once the mark is cut; "timeleft" read between searches
  // is dropped and the prompt comes again.
  EXPECT_NE(out.find("illegal move: foo\n"), std::string::npos) << out;
  EXPECT_NE(out.find("illegal move: xyz\n"), std::string::npos) << out;
  EXPECT_NE(out.find("info?\nTolvar version 22.1 VQ\n"), std::string::npos) << out;
  EXPECT_NE(out.find("timeleft 100 100\nanalyze.White(1): exit\n"), std::string::npos) << out;
  EXPECT_EQ(CountOccurrences(out, "analyze complete.\n"), 1) << out;
  // Outside the mode "exit" is an ordinary command again.
  EXPECT_EQ(run.exit_code, 0);
}

// A script pipes its lines to the console: the analysis search, which has
// no end of its own, reads them while it runs, whether they came with
// "analyze" in one write or arrive later, so its moves and "exit" take effect.
TEST(ToolsBlackBox, AnalysisReadsPipedLinesWhileItSearches) {
  const bool together[] = {true, false};
  for (const bool in_one_write : together) {
    SCOPED_TRACE(in_one_write ? "in one write" : "line by line");
    BlackBoxDir dir;
    EngineSession engine(dir, false);
    if (in_one_write) {
      engine.Send("mt 1\nanalyze\ne4\nexit\nquit\n");
    } else {
      engine.Send("mt 1\nanalyze\n");
      engine.WaitFor("\\d+->", 60);
      engine.Send("e4\n");
      engine.WaitFor("White\\(1\\): e4\n", 60);
      engine.WaitFor("\\d+->", 60);
      engine.Send("exit\n");
      engine.WaitFor("analyze complete\\.\n", 60);
      engine.Send("quit\n");
    }
    const int status = engine.WaitForExit(60);
    ASSERT_NE(status, -1) << "still analysing: " << engine.Text();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(engine.Text().find("White(1): e4\n"), std::string::npos) << engine.Text();
    EXPECT_EQ(CountOccurrences(engine.Text(), "analyze complete.\n"), 1) << engine.Text();
    EXPECT_EQ(dir.Read("game.001"), "       e4\n");
  }
}

TEST(ToolsBlackBox, BenchPrintsFiveLinesAndItsRegressionNumber) {
  if (RunningSanitized()) GTEST_SKIP() << "the full benchmark takes minutes under a sanitizer";
  BlackBoxDir dir;
  const TolvarRun run = dir.Run("mt 1\nsd 4\nbench\nsavepos\nquit\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.output, match,
                                std::regex("White\\(1\\): Running benchmark\\. \\. \\.\n\\.{6}\n"
                                           "Total nodes: ([0-9]+)\nRaw nodes per second: ([0-9]+\\.[0-9]{6})\n"
                                           "Total elapsed time: ([0-9]+\\.[0-9]{6})\nWhite\\(1\\): ")))
      << run.output;
  // The regression number: searches on one thread to fixed depths from empty
  // tables count the same nodes on every run. A change of the search or the
  // evaluation changes it; the new figure then goes here.
  EXPECT_EQ(match[1], "46817147");
  const double nodes = std::stod(match[1]);
  const double seconds = std::stod(match[3]);
  if (seconds > 0) { EXPECT_NEAR(std::stod(match[2]), nodes / seconds, 1e-3); }
  EXPECT_NE(run.output.find("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n"), std::string::npos)
      << "a new game after the benchmark";
}

}  // namespace
