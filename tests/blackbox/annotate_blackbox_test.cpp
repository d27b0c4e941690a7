// The annotate commands through the real binary: three games annotated at a
// fixed depth on one thread give exactly the expected PGN, HTML and LaTeX
// files; the usage, open-failure, colour and player-name messages; the
// settings comments; which side's moves are analysed; an input without tags,
// a game with an illegal move; the output readable while it is written and
// left after a kill; the mate sign in LaTeX; a directory and junk bytes as
// input; and the current game left as it was.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "blackbox_support.h"
#include "test_support.h"

namespace {

std::string ReadData(const std::string& name) { return ReadTestData(name.c_str()); }

// One short game with a tag section, for the message and settings cases.
constexpr const char* kShortGame =
    "[Event \"E\"]\n[White \"Ann Example\"]\n[Black \"Bob Sample\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n";

TEST(AnnotateBlackBox, ThreeGamesGiveTheExpectedFilesInAllThreeForms) {
  const std::string input = ReadData("annotate/three_games.pgn");
  ASSERT_FALSE(input.empty());
  struct Case {
    const char* word;
    const char* extension;
  };
  for (const Case& c : {Case{"annotate", ".can"}, Case{"annotateh", ".html"}, Case{"annotatet", ".tex"}}) {
    SCOPED_TRACE(c.word);
    BlackBoxDir dir;
    dir.Write("three_games.pgn", input);
    dir.Run(std::string("sd 3\n") + c.word + " three_games.pgn wb 1-999 1.0 10 2\n");
    const std::string name = std::string("three_games.pgn") + c.extension;
    ASSERT_TRUE(dir.Exists(name));
    EXPECT_EQ(dir.Read(name), ReadData("annotate/" + name));
  }
}

TEST(AnnotateBlackBox, TooFewWordsPrintTheUsageAndOpenNothing) {
  BlackBoxDir dir;
  dir.Write("g.pgn", kShortGame);
  TolvarRun run = dir.Run("annotate g.pgn w 1-10 0.5\nann\n");
  EXPECT_EQ(CountOccurrences(run.output, "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"), 2);
  EXPECT_FALSE(dir.Exists("g.pgn.can"));
}

TEST(AnnotateBlackBox, FilesThatCannotBeOpened) {
  BlackBoxDir dir;
  dir.Write("g.pgn", kShortGame);
  // A directory where the output file should go cannot be opened for writing.
  TolvarRun run = dir.Run("!mkdir g.pgn.html\nannotate missing.pgn w 1 0 1\nannotateh g.pgn w 1 0 1\n");
  EXPECT_NE(run.output.find("unable to open missing.pgn for input\n"), std::string::npos);
  EXPECT_NE(run.output.find("unable to open g.pgn.html for output\n"), std::string::npos);
  EXPECT_FALSE(dir.Exists("missing.pgn.can"));
}

TEST(AnnotateBlackBox, WrongColourOrPlayerNameEndsTheCommandAfterTheHeader) {
  struct Case {
    const char* colour;
    const char* comment;  // the colour comment in the header, "" for none
    const char* message;
  };
  const Case cases[] = {
      {"ww", "{annotating only white moves.}\n", "invalid color specification, retry\n"},
      {"x", "", "invalid color specification, retry\n"},
      {"Nobody", "{annotating for player Nobody}\n", "Player name doesn't match any PGN name tag, retry\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    BlackBoxDir dir;
    dir.Write("g.pgn", kShortGame);
    TolvarRun run = dir.Run(std::string("annotate g.pgn ") + c.colour + " 1 0 1\n");
    EXPECT_NE(run.output.find(c.message), std::string::npos);
    const std::string out = dir.Read("g.pgn.can");
    EXPECT_NE(out.find("[Annotator \"Tolvar v22.1 VQ\"]\n"
                       + std::string(c.comment) + "{using a scoring margin of +0.00 pawns.}\n"
                       "{search time limit is 1.00}\n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("e4"), std::string::npos);
    EXPECT_EQ(CountOccurrences(run.output, "Searching"), 0);
  }
}

TEST(AnnotateBlackBox, MarginAndTimeComments) {
  struct Case {
    const char* words;
    const char* margin;
    const char* time;
  };
  const Case cases[] = {
      {"0.5 10", "+0.50", "10.00"},
      {"-0.25 90", "-0.25", "1:30"},
      {"0.004 0", "+0.00", "0.00"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    // A game of a result only: its header, no searches.
    dir.Write("r.pgn", "[Event \"E\"]\n[Result \"1-0\"]\n\n1-0\n");
    dir.Run(std::string("annot r.pgn wb 1-9 ") + c.words + "\n");
    const std::string out = dir.Read("r.pgn.can");
    EXPECT_NE(out.find("{annotating both black and white moves.}\n{using a scoring margin of " + std::string(c.margin) +
                       " pawns.}\n{search time limit is " + c.time + "}\n\n\n       1-0 \n"),
              std::string::npos)
        << out;
  }
}

// The move lines after which variation lines stand: the output line just
// before each run of lines that begin with "(" after blanks.
std::vector<std::string> LinesBeforeVariations(const std::string& out) {
  std::vector<std::string> lines;
  std::string previous;
  bool in_run = false;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const bool variation = line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '(';
    if (variation && !in_run) lines.push_back(previous);
    in_run = variation;
    if (!variation) previous = line;
    start = end + 1;
  }
  return lines;
}

TEST(AnnotateBlackBox, ColourPlayerNameAndMoveRangeChooseTheAnalysedMoves) {
  // A negative margin writes the line of every analysed move.
  struct Case {
    const char* words;
    std::vector<std::string> analysed;
  };
  const Case cases[] = {
      {"w 1-999", {"  1.      e4", "  2.     Qh5", "  3.     Bc4", "  4.   Qxf7#"}},
      {"b 2-3", {"  2.     Qh5     Nc6", "  3.     Bc4     Nf6"}},
      {"Sample 1", {"  1.      e4      e5", "  2.     Qh5     Nc6", "  3.     Bc4     Nf6"}},
      // "ample" stands in both names: White is chosen.
      {"ample 3-3", {"  3.     Bc4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    BlackBoxDir dir;
    dir.Write("g.pgn", kShortGame);
    dir.Run(std::string("sd 2\nannotate g.pgn ") + c.words + " -5 10\n");
    const std::string out = dir.Read("g.pgn.can");
    EXPECT_EQ(LinesBeforeVariations(out), c.analysed) << out;
  }
}

TEST(AnnotateBlackBox, OversizedNmovesIsClampedWithAMessage) {
  BlackBoxDir dir;
  dir.Write("g.pgn", "[Event \"E\"]\n\n1. e4 e5 *\n");
  // A negative margin lets no search stop the others early.
  TolvarRun run = dir.Run("sd 1\nannotate g.pgn w 1 -1 1 150\nannotate g.pgn w 1 -1 1 -300\n");
  EXPECT_EQ(CountOccurrences(run.output, "at most 100 moves are searched at one position, nmoves set to 100.\n"), 1);
  EXPECT_EQ(CountOccurrences(run.output, "at most 100 moves are searched at one position, nmoves set to -100.\n"), 1);
  // Every legal move of the start position was searched once, twice over.
  EXPECT_EQ(CountOccurrences(run.output, "Searching all legal moves."), 40);
}

TEST(AnnotateBlackBox, NoSearchOfTheBestMoveWritesNoVariationsAndEarlySuggestionsKeepTheUsersDepth) {
  BlackBoxDir dir;
  dir.Write("g.pgn", kShortGame);
  // nmoves 0: only the move played is searched, and nothing compares with it.
  TolvarRun run = dir.Run("sd 2\nannotate g.pgn w 1-999 -5 10 0\n");
  EXPECT_EQ(CountOccurrences(run.output, "Searching all legal moves."), 0);
  EXPECT_EQ(CountOccurrences(run.output, "Searching only the move played in game."), 4);
  EXPECT_EQ(dir.Read("g.pgn.can").find("({"), std::string::npos) << dir.Read("g.pgn.can");

  // A suggestion met before any move was analysed is searched to the user's
  // depth limit.
  BlackBoxDir early;
  early.Write("s.pgn", "[Event \"E\"]\n\n1. e4 {1. d4 is as good} e5 2. Nf3 *\n");
  early.Run("sd 2\nannotate s.pgn w 2 0 10\n");
  const std::string out = early.Read("s.pgn.can");
  EXPECT_NE(out.find("  1.      e4\n                ({suggested 2:"), std::string::npos) << out;
  EXPECT_NE(out.find("} d4 "), std::string::npos) << out;
}

TEST(AnnotateBlackBox, InputWithoutTagsKeepsItsFirstMoveAndIllegalMovesSkipTheRestOfTheirGame) {
  BlackBoxDir dir;
  dir.Write("m.pgn",
            "1. e4 e5 2. Nf3 *\n\n"
            "[Event \"Second\"]\n[Result \"1-0\"]\n\n1. d4 Qxz9 2. c4 Nf6 1-0\n\n"
            "[Event \"Third\"]\n[Result \"*\"]\n\n1. c4 *\n");
  TolvarRun run = dir.Run("annotate m.pgn w 9 0 1\n");
  const std::string out = dir.Read("m.pgn.can");
  EXPECT_NE(out.find("\n  1.      e4      e5\n  2.     Nf3\n       * \n"), std::string::npos) << out;
  EXPECT_NE(out.find("[Event \"Second\"]"), std::string::npos);
  EXPECT_NE(out.find("\n  1.      d4\n       1-0 \n"), std::string::npos) << out;
  EXPECT_NE(run.output.find("annotate: Qxz9 is not a legal move here; the rest of the game is passed over.\n"),
            std::string::npos);
  // The moves after the illegal one make no games of their own.
  EXPECT_EQ(CountOccurrences(out, "[Annotator"), 3);
  EXPECT_NE(out.find("[Event \"Third\"]"), std::string::npos);
  EXPECT_NE(out.find("\n  1.      c4\n       * \n"), std::string::npos) << out;
}

TEST(AnnotateBlackBox, TheOutputIsWrittenInPlaceSoAKillLeavesTheMovesDone) {
  BlackBoxDir dir;
  dir.Write("g.pgn", "[Event \"E\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n");
  EngineSession engine(dir, false);
  // Only White's second move is searched, far longer than the test runs.
  engine.Send("annotate g.pgn w 2 0 3600\n");
  engine.WaitFor("White\\(2\\): Nf3\n");
  engine.WaitFor("Searching all legal moves\\.");
  const std::string done = "{search time limit is 60:00}\n\n  1.      e4      e5\n";
  // Readable while the search runs, and still there after a kill.
  EXPECT_NE(dir.Read("g.pgn.can").find(done), std::string::npos) << dir.Read("g.pgn.can");
  engine.Signal(SIGKILL);
  ASSERT_NE(engine.WaitForExit(30), -1);
  const std::string out = dir.Read("g.pgn.can");
  EXPECT_EQ(out.find("[Event \"E\"]\n"), 0u) << out;
  EXPECT_NE(out.find(done), std::string::npos) << out;
}

TEST(AnnotateBlackBox, LatexEscapesTheMateSignOfMoves) {
  BlackBoxDir dir;
  // The mate stands in the main line, in the line of the move played (a
  // negative margin writes it) and in a suggested line.
  dir.Write("g.pgn", "[Event \"E\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# {Qxf7#} 1-0\n");
  TolvarRun run = dir.Run("sd 2\nannotatet g.pgn w 4 -5 10\n");
  const std::string out = dir.Read("g.pgn.tex");
  const size_t body = out.find("\\begin{document}");
  ASSERT_NE(body, std::string::npos) << out;
  const std::string text = out.substr(body);
  EXPECT_NE(text.find("\n  4.  Qxf7\\#\\\\\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\\}  4. Qxf7\\# \\wdecisive\n"), std::string::npos) << text;
  EXPECT_NE(text.find("({suggested 2:Mate} Qxf7\\# \\wdecisive)"), std::string::npos) << text;
  EXPECT_EQ(CountOccurrences(text, "#"), 3) << text;
  EXPECT_EQ(CountOccurrences(text, "\\#"), 3) << text;
  // The console and the PGN output keep the plain sign.
  EXPECT_NE(run.output.find("White(4): Qxf7#\n"), std::string::npos);
  dir.Run("sd 2\nannotate g.pgn w 4 -5 10\n");
  EXPECT_NE(dir.Read("g.pgn.can").find("  4.   Qxf7#\n"), std::string::npos) << dir.Read("g.pgn.can");
}

TEST(AnnotateBlackBox, ADirectoryOrJunkBytesGetAClearAnswer) {
  BlackBoxDir dir;
  dir.Write("j.pgn", "[Event \"E\"]\n[Result \"*\"]\n\n1. e4 Nf\x01\xff\x1b[2J *\n");
  TolvarRun run = dir.Run("!mkdir games\nannotate games w 1 0 1\nannotate j.pgn w 9 0 1\n");
  EXPECT_NE(run.output.find("unable to open games for input\n"), std::string::npos) << run.output;
  EXPECT_FALSE(dir.Exists("games.can"));
  EXPECT_NE(run.output.find("annotate: Nf\\x01\\xff\\x1b[2J is not a legal move here;"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find_first_of("\x01\xff\x1b"), std::string::npos);
}

TEST(AnnotateBlackBox, TheCurrentGameIsLeftAsItWas) {
  BlackBoxDir dir;
  dir.Write("g.pgn",
            "[Event \"E\"]\n[White \"Ann Example\"]\n[Black \"Bob Sample\"]\n[Result \"1-0\"]\n"
            "[FEN \"4k3/8/8/8/8/8/4P3/4K2R b K - 0 1\"]\n\n1... Kd7 2. Rh7+ 1-0\n");
  // No move is analysed, so no search reads the lines that follow as input
  // during a search; the game is still replayed from its FEN tag.
  TolvarRun run = dir.Run("xboard\nforce\npgn White Carl\nd4\nd5\nc4\nannotate g.pgn wb 9 0 1\nsavepos\nsavegame\n");
  EXPECT_NE(dir.Read("g.pgn.can").find("[FEN \"4k3/8/8/8/8/8/4P3/4K2R b K - 0 1\"]\n"), std::string::npos);
  EXPECT_NE(run.output.find("Black(1): Kd7\nWhite(2): Rh7+\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("setboard rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[White \"Carl \"]\n"), std::string::npos);
  EXPECT_NE(run.output.find("[Black \"Tolvar 22.1 VQ\"]\n"), std::string::npos);
  EXPECT_NE(run.output.find("\n1. d4 d5 2. c4 *\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[FEN"), std::string::npos);
}

// A game saved from a set-up position, and its annotation, name the start
// in a standard FEN: single blanks, "-" for no rights, then the counters.
TEST(AnnotateBlackBox, SavedAndAnnotatedSetUpGamesCarryAStandardFen) {
  BlackBoxDir dir;
  dir.Run("xboard\nforce\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\nKd7\ne4\n"
          "savegame g.pgn\nannotate g.pgn wb 9 0 1\n");
  const std::string tag = "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n";
  EXPECT_NE(dir.Read("g.pgn").find(tag), std::string::npos) << dir.Read("g.pgn");
  EXPECT_NE(dir.Read("g.pgn.can").find(tag), std::string::npos) << dir.Read("g.pgn.can");
}

}  // namespace
