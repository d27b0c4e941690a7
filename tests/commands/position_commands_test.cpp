// Position commands on the root record: savepos while a search changes the
// root record, and PGN tag values that do not fit their tag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/input.h"
#include "board/fen.h"
#include "command_fixture.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {


TEST(Savepos, WhileASearchRunsWritesTheGamePositionNotTheSearchedNode) {
  InitTestEnvironment();
  initial_position[0] = '\0';
  SetupStartPosition(RootRecord());
  position_copy = RootRecord()->pos;
  // The search has made a move on the root record: a pawn stands on e4.
  SearchRecord* root = RootRecord();
  root->pos.board[12] = 0;
  root->pos.board[28] = 1;
  shared->thinking = 1;
  std::string during = RunLine("savepos");
  shared->thinking = 0;
  std::string after = RunLine("savepos");
  EXPECT_EQ(during, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nFEN save complete.\n");
  EXPECT_EQ(after, "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\nFEN save complete.\n");
  SetupStartPosition(RootRecord());
}

TEST(Pgn, TagValuesAreCutToFitTheirTag) {
  InitTestEnvironment();
  std::string line = "pgn Event";
  for (int i = 0; i < 40; i++) line += " word" + std::to_string(i);
  RunLine(line);
  EXPECT_EQ(std::strlen(pgn_event), static_cast<size_t>(kTagSize - 1));
  EXPECT_EQ(std::string(pgn_event).rfind("word0 word1 word2 ", 0), 0u);
  // One word longer than the tag keeps its first 127 characters.
  RunLine("pgn White " + std::string(200, 'w'));
  EXPECT_EQ(std::string(pgn_white), std::string(127, 'w'));
  RunLine("pgn Site ab " + std::string(200, 's'));
  EXPECT_EQ(std::string(pgn_site), "ab " + std::string(124, 's'));
  RunLine("pgn Round " + std::string(127, '9'));
  EXPECT_EQ(std::string(pgn_round), std::string(127, '9'));
  std::strcpy(pgn_event, "?");
  std::strcpy(pgn_site, "?");
  std::strcpy(pgn_white, "unknown");
  std::strcpy(pgn_round, "?");
}

}  // namespace
