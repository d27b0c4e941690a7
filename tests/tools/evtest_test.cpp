/*
 * Feeds small FEN files to the evtest command and compares what it prints. RunEvtest calls the
 * command directly and captures its output, while the last tests of the command go through
 * command_line and ProcessCommand as typed input does. Expected scores are not fixed numbers:
 * ExpectedFirstScore asks StaticEval for them, so the tests survive a retuned evaluation. The
 * engine's tables, flags and input source are global, so a test that changes one puts it back.
 */
#include "tools/evtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/input.h"
#include "commands/processor.h"
#include "eval/eval_fixture.h"

namespace {

std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

std::string RunEvtest(const std::string& path) {
  InitEvalTestEnvironment();
  ::testing::internal::CaptureStdout();
  EvtestCommand(path.c_str());
  return ::testing::internal::GetCapturedStdout();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The score evtest prints first: the position as set up, castling cleared, at ply 0.
int ExpectedFirstScore(const std::string& fen) {
  SearchRecord* record = SetupFen(fen);
  // Cleared for both colours at plies 0 and 1, to match the command, which scores without castling
  // rights.
  for (int ply = 0; ply <= 1; ply++) record->ply_status[ply].castle[kBlack] = record->ply_status[ply].castle[kWhite] = 0;
  record->pawn_entry.key = 0;
  return StaticEval(record, game_wtm, -kFullWindow, kFullWindow, 0);
}

TEST(EvtestTest, MissingFileAndEndLine) {
  EXPECT_EQ(RunEvtest("/nonexistent/evtest.fen"), "file /nonexistent/evtest.fen does not exist.\n");
  // An "end" on the first line stops the reading before anything is scored.
  EXPECT_EQ(RunEvtest(WriteTempFile("evtest_end.fen", "end\n")), "");
}

TEST(EvtestTest, SymmetricPositionsPrintOnlyTheirScores) {
  const std::string first = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
  const std::string second = "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - -";
  // The second position carries "ending" in its id and a carriage return, neither of which may be
  // taken for the closing "end". The first position is repeated after the real "end", so a third
  // score would show that reading went on too far.
  const std::string file = first + "\n\n   \n" + second + " id quiet;ending\r\nend\n" + first + "\n";
  const std::string out = RunEvtest(WriteTempFile("evtest_small.fen", file));
  const std::string expected = "score=" + std::to_string(ExpectedFirstScore(first)) + "\nscore=" +
                               std::to_string(ExpectedFirstScore(second)) + "\n";
  EXPECT_EQ(out, expected) << "blank lines skipped, nothing after \"end\"";
}

TEST(EvtestTest, AnAsymmetricTermIsReportedWithItsPosition) {
  const int b1 = 1;
  const int32_t saved = knight_square_table[b1];
  knight_square_table[b1] += 50;  // one copy read by both colours: no longer symmetric
  // Only White has a knight. Its left-right mirror image stands on g1, whose entry was not raised,
  // so the two scores differ.
  const std::string out = RunEvtest(WriteTempFile("evtest_asym.fen", "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - id knight\n"));
  // Put back before the first ASSERT, which leaves the test when it fails and would pass the
  // changed table on to later tests.
  knight_square_table[b1] = saved;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u) << out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("score=-?[0-9]+")));
  EXPECT_EQ(lines[1], "FEN = 4k3/pppp4/8/8/8/8/PPPP4/1N2K3");
  EXPECT_NE(out.find("-N-"), std::string::npos) << "the board is printed";
  // The backslashes make the brackets literal; the plain groups accept a score of either sign,
  // since its size depends on the evaluation.
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("id=knight  wtm=1  score=(-?[0-9]+)  (-?[0-9]+) \\(flop\\)  "
                                                        "(-?[0-9]+) \\(flip\\)  (-?[0-9]+) \\(flop\\)")))
      << lines.back();
  // The position is left as set up from the line, with White to move.
  EXPECT_EQ(RootRecord()->pos.board[b1], kKnight);
  EXPECT_EQ(game_wtm, 1);
}

TEST(EvtestTest, TheCommandFileItRunsFromGoesOn) {
  InitEvalTestEnvironment();
  // This file has no "end" line, so the command must also stop at the end of the file.
  const std::string positions = WriteTempFile("evtest_inner.fen", "4k3/8/8/8/8/8/8/4K3 w - -\n");
  const std::string commands = WriteTempFile("evtest_commands.txt", "evtest " + positions + "\nnext command\n");
  FILE* stream = std::fopen(commands.c_str(), "r");
  ASSERT_NE(stream, nullptr);
  // Drops input left over from earlier tests before the command file becomes the source.
  ForgetAllInput();
  SetInputSource(stream);
  char line[kLineSize];
  ASSERT_EQ(NextInputLine(1, line), 1);
  // ProcessCommand takes its text from command_line, so the line just read is copied there first.
  std::snprintf(command_line, kLineSize, "%s", line);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandDone);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "score=" + std::to_string(ExpectedFirstScore("4k3/8/8/8/8/8/8/4K3 w - -")) + "\n");
  // Reading the positions must not use up or replace the command file: its second line is still
  // the next one.
  ASSERT_EQ(NextInputLine(1, line), 1);
  EXPECT_STREQ(line, "next command");
  EXPECT_EQ(input_source, stream);
  // The source is detached before the stream is closed, so input_source never points at a closed
  // file.
  SetInputSource(nullptr);
  std::fclose(stream);
  ForgetAllInput();
}

TEST(EvtestTest, UsageAndBusy) {
  InitEvalTestEnvironment();
  std::snprintf(command_line, kLineSize, "evtest");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandDone);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "usage:  evtest <filename>\n");
  shared->thinking = 1;
  // The file does not exist, yet no message about it is expected: the refusal comes before the
  // file is tried.
  std::snprintf(command_line, kLineSize, "evtest /nonexistent");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  shared->thinking = 0;
}

// Over the perft trees and the games, only positions that a rule of the
// evaluation treats asymmetrically on purpose are reported: three or more
// bishops of one side (mobility pairs the first two by square order). A
// rook pawn with bishops of one colour on both sides is symmetric too: the
// wrong-rook-pawn test judges the attacker's bishop alone.
TEST(EvtestTest, VariedPositionsAreSymmetricExceptWhereARuleSaysOtherwise) {
  const std::string out = RunEvtest(TestDataPath("eval/evtest_positions.fen"));
  std::set<std::string> reported;
  int scores = 0;
  for (const std::string& line : Lines(out)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // "FEN = " is the 6 characters cut off below.
    if (line.rfind("score=", 0) == 0) scores++;
    if (line.rfind("FEN = ", 0) == 0) reported.insert(line.substr(6));
  }
  // Guards against a reading that stops early, which could otherwise pass with too few positions
  // looked at.
  EXPECT_EQ(scores, 898);
  const std::set<std::string> three_bishops = {
      "B2rk2r/1ppp2pp/1b3pbN/nP5n/BBPNP1P1/q7/Pp1P3P/R2Q1RK1",
      "r6r/Ppppkppp/1b3nbN/1PP5/B3P3/Bn3NP1/P2P3P/b2Q1RK1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/P2P2PP/Rb1Q1R1K",
      "r3k2r/Pppp1ppp/1b3nbN/nP2N3/BBPPP3/1q6/P1b3PP/R2Q1R1K",
      "rB3r1k/p5pp/Qq3n2/bbppN3/Np6/1B4Bn/pPPP1PPP/R3K2R",
  };
  EXPECT_EQ(reported, three_bishops);
  for (const std::string& fen : three_bishops) {
    // These entries hold no blank, so find gives npos and substr keeps the whole string. The last
    // entry, for example, has three 'B' and two 'b' and passes by White's count.
    const std::string placement = fen.substr(0, fen.find(' '));
    const int white = static_cast<int>(std::count(placement.begin(), placement.end(), 'B'));
    const int black = static_cast<int>(std::count(placement.begin(), placement.end(), 'b'));
    EXPECT_TRUE(white >= 3 || black >= 3) << fen;
  }
}

}  // namespace
