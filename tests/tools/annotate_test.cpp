// The annotate command inside the process: refused while the engine thinks
// or ponders; afterwards pondering is off, the fixed time per move is gone,
// the other settings it changes while it runs and the game it replays other
// games over are as they were before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blackbox/blackbox_support.h"
#include "board/fen.h"
#include "commands/command_fixture.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/search_test_support.h"
#include "tools/annotate.h"

namespace {

constexpr const char* kGame =
    "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]\n"
    "[FEN \"4k3/8/8/8/8/8/4P3/4K2R b K - 0 1\"]\n\n1... Kd7 2. Rh7+ Ke6 *\n";

TEST(AnnotateCommand, RefusedWhileThinkingOrPondering) {
  InitSearchTestEnvironment();
  BlackBoxDir dir;
  dir.Write("g.pgn", kGame);
  for (int which = 0; which < 2; which++) {
    shared->thinking = which == 0;
    shared->pondering = which == 1;
    for (const char* word : {"annotate", "annotateh", "annotatet"}) {
      std::snprintf(command_line, kLineSize, "%s %s w 1 0 1", word, dir.File("g.pgn").c_str());
      EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy) << word;
    }
  }
  shared->thinking = 0;
  shared->pondering = 0;
  EXPECT_FALSE(dir.Exists("g.pgn.can"));
  EXPECT_FALSE(dir.Exists("g.pgn.html"));
  EXPECT_FALSE(dir.Exists("g.pgn.tex"));
}

TEST(AnnotateCommand, SettingsAndTheCurrentGameAreGivenBack) {
  InitSearchTestEnvironment();
  SearchRecord* root = RootRecord();
  BlackBoxDir dir;
  dir.Write("g.pgn", kGame);
  initial_position[0] = '\0';
  SetupStartPosition(root);
  shared->move_number = 1;
  const PositionRecord before = root->pos;
  const char saved_white[] = "Current White";
  std::strcpy(pgn_white, saved_white);
  ponder = 1;
  swindle = 1;
  search_depth_limit = 2;
  shared->search_time_limit = 700;

  const std::string printed = RunLine("annotate " + dir.File("g.pgn") + " w 1 0 1");

  EXPECT_NE(printed.find("Searching all legal moves."), std::string::npos);
  EXPECT_NE(dir.Read("g.pgn.can").find("  1.     ...     Kd7\n  2.    Rh7+"), std::string::npos) << dir.Read("g.pgn.can");
  // Pondering stays off and the fixed time per move is gone; the depth limit
  // and the swindle setting are given back.
  EXPECT_EQ(ponder, 0);
  EXPECT_EQ(swindle, 1);
  EXPECT_EQ(search_depth_limit, 2);
  EXPECT_EQ(shared->search_time_limit, 0);
  EXPECT_EQ(annotate_mode, 0);
  EXPECT_EQ(search_move, 0u);
  EXPECT_EQ(shared->thinking, 0);
  EXPECT_EQ(std::memcmp(&before, &root->pos, sizeof before), 0);
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(initial_position[0], '\0');
  EXPECT_STREQ(pgn_white, saved_white);

  search_depth_limit = 0;
  shared->search_time_limit = 0;
}

}  // namespace
