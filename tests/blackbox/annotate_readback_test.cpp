// The PGN that annotation writes is PGN others can read: all 40 games of the
// test collection annotated at a small depth read back through the engine's
// own PGN reader with the same main lines as the input, and through chess.js
// (the match tool's copy beside the project, or one installed for the tests)
// with every move of every variation legal. The LaTeX output compiles when a
// TeX system with the chess fonts is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/input.h"
#include "blackbox_support.h"
#include "board/fen.h"
#include "board/san_write.h"
#include "game/game_clock.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"
#include "tools/pgn_read.h"

namespace {

using Game = std::vector<std::string>;

// The main lines of a PGN file as the engine reads them: per game the moves
// in the engine's own notation, up to the first text that is no legal move.
std::vector<Game> MainLines(const std::string& path) {
  InitTestEnvironment();
  SearchRecord* root = RootRecord();
  std::vector<Game> games;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return games;
  ReadPgnToken(nullptr, PgnMainLine);
  initial_position[0] = '\0';
  SetupStartPosition(root);
  int kind = ReadPgnToken(file, PgnMainLine);
  while (kind != PgnEndOfFile) {
    while (kind == PgnTagLine) kind = ReadPgnToken(file, PgnMainLine);
    if (kind == PgnEndOfFile) break;
    Game game;
    int side = game_wtm;
    for (; kind == PgnMoveText; kind = ReadPgnToken(file, PgnMainLine)) {
      const int32_t move = ParsePgnMove(root, command_line, 0, side);
      if (move <= 0) break;
      game.push_back(MoveToSan(root, 0, side, static_cast<Move>(move)));
      PlayGameMove(root, static_cast<Move>(move), side);
      side ^= 1;
    }
    games.push_back(game);
    // The next game starts at its tags, from the normal position unless a
    // FEN tag sets one up.
    while (kind != PgnTagLine && kind != PgnEndOfFile) kind = ReadPgnToken(file, PgnMainLine);
    initial_position[0] = '\0';
    SetupStartPosition(root);
  }
  std::fclose(file);
  return games;
}

bool CommandWorks(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class AnnotateReadBack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new BlackBoxDir;
    dir_->Write("games.pgn", ReadTestData("games.pgn"));
    // Under the sanitizers the searches run many times slower: there only the
    // first moves of each game are analysed, and the games are replayed whole.
    const std::string moves = RunningSanitized() ? "1-5" : "1-999";
    dir_->Run("sd 2\nannotate games.pgn wb " + moves + " 0 1\n");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static BlackBoxDir* dir_;
};
BlackBoxDir* AnnotateReadBack::dir_ = nullptr;

TEST_F(AnnotateReadBack, TheEnginesReaderFindsTheGamesMainLines) {
  const std::vector<Game> input = MainLines(TestDataPath("games.pgn"));
  const std::vector<Game> output = MainLines(dir_->File("games.pgn.can"));
  ASSERT_EQ(input.size(), 40u);
  ASSERT_EQ(output.size(), input.size());
  for (size_t i = 0; i < input.size(); i++) {
    EXPECT_GT(input[i].size(), 10u) << "game " << i + 1;
    EXPECT_EQ(output[i], input[i]) << "game " << i + 1;
  }
  const std::string out = dir_->Read("games.pgn.can");
  EXPECT_EQ(CountOccurrences(out, "[Annotator \"Tolvar v22.1 VQ\"]\n"), 40);
  EXPECT_GT(CountOccurrences(out, "                ({"), 40);
}

TEST_F(AnnotateReadBack, ChessJsReadsEveryGameAndEveryVariation) {
  if (!CommandWorks("node --version")) GTEST_SKIP() << "node is not installed";
  const std::string chess_js = ChessJsDirectory();
  if (chess_js.empty()) GTEST_SKIP() << "chess.js is not installed";
  const std::string script = std::string(TOLVAR_DATA_DIR) + "/../pgn_check/check_pgn.js";
  const std::string report = dir_->File("check.txt");
  const std::string command = "node '" + script + "' '" + chess_js + "' '" + dir_->File("games.pgn.can") + "' 40 >'" +
                              report + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = dir_->Read("check.txt");
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find("40 games, "), std::string::npos) << said;
  EXPECT_NE(said.find(": all legal"), std::string::npos) << said;
}

TEST(AnnotateLatex, TheDocumentCompiles) {
  if (!CommandWorks("command -v pdflatex")) GTEST_SKIP() << "no TeX system";
  for (const char* package : {"chess.sty", "bdfchess.sty", "a4wide.sty"})
    if (!CommandWorks(std::string("kpsewhich ") + package)) GTEST_SKIP() << "TeX lacks " << package;
  BlackBoxDir dir;
  const std::string text = ReadTestData("annotate/three_games.pgn.tex");
  ASSERT_FALSE(text.empty());
  dir.Write("g.tex", text);
  const std::string command =
      "cd '" + dir.path() + "' && pdflatex -interaction=nonstopmode -halt-on-error g.tex >latex.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.Read("latex.txt");
  EXPECT_TRUE(dir.Exists("g.pdf"));
}

}  // namespace
