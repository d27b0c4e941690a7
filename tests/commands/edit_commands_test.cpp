// Game editing on the game-record file: reset, undo, remove, force and
// history, with the record layout they rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/input.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "commands/processor.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Plays short games and then edits them with commands, checking the board, the side to move and
// the move number afterwards. The game lives in two places, the root position and a file with one
// text record per ply, and the editing commands go back by replaying that file from the start.
// Play therefore keeps both in step as a real game would. Exec runs a command and returns its
// output; tests that need the result code call ProcessCommand themselves.
std::string Exec(const std::string& line) {
  std::strcpy(command_line, line.c_str());
  testing::internal::CaptureStdout();
  ProcessCommand(RootRecord());
  return testing::internal::GetCapturedStdout();
}

// Gives the position as text, so one comparison covers the pieces, the side to move and the
// castling rights.
std::string Fen() {
  char text[kFenTextMax + 1];
  WriteFenText(RootRecord(), text);
  return text;
}

struct EditFixture : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    // A new temporary file for each test, so a replay cannot run into records left by an earlier
    // game.
    history_file = std::tmpfile();
    input_source = stdin;
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
    shared->control_moves = 40;
    shared->second_control_moves = 20;
  }
  void TearDown() override {
    std::fclose(history_file);
    history_file = nullptr;
    // These three are switched on by single tests; left set, they would change how later commands
    // behave.
    xboard_mode = 0;
    force_mode = 0;
    shared->thinking = 0;
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->move_number = 1;
    shared->control_moves = 60;
    shared->second_control_moves = 30;
  }
  // Plays game moves as the game loop does: record, play, pass the turn.
  void Play(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
      // Sixteen bytes limit a move text in these tests to fifteen characters.
      char copy[16];
      std::strcpy(copy, text);
      Move move = ParseSanMove(RootRecord(), copy, 0, game_wtm, 1, 0);
      // A failed ASSERT leaves only Play, not the test that called it, so the checks after the
      // call still run.
      ASSERT_NE(move, 0u) << text;
      // The record must be written before the move is played: the move text is made from the
      // position it is played in, and the index from the number and side still to move.
      WriteGameRecord(GameRecordIndex(shared->move_number, game_wtm), MoveToSan(RootRecord(), 0, game_wtm, move));
      PlayGameMove(RootRecord(), move, game_wtm);
      game_wtm ^= 1;
      // The number goes up only when White is to move again, so both plies of a move share it.
      if (game_wtm) shared->move_number++;
    }
  }
};

constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq";
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

TEST_F(EditFixture, UndoAndRemoveReplayTheRecord) {
  EXPECT_EQ(Exec("undo"), "no move to take back.\n");  // nothing played yet
  Play({"e4", "e5"});
  EXPECT_EQ(Exec("undo"), "NOTICE: 40 moves to next time control\n");
  EXPECT_EQ(Fen(), kAfterE4);
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 1);
  Exec("undo");
  EXPECT_EQ(Fen(), kStart);
  // The taken-back plies stay in the file: reset plays them again.
  Exec("reset 2");
  EXPECT_EQ(shared->move_number, 2);
  EXPECT_EQ(game_wtm, 1);
  // Squares count from a1 = 0 along the ranks, so e5 is 4 * 8 + 4 = 36; Black's pieces are
  // negative.
  EXPECT_EQ(RootRecord()->pos.board[36], -kPawn);
  Play({"Nf3"});
  // Takes back a whole move, two plies: Nf3 and e5 go, and Black is to move after e4.
  Exec("remove");
  EXPECT_EQ(Fen(), kAfterE4);
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 1);
}

TEST_F(EditFixture, ResetCountsTheControlAndStopsWhereTheRecordEnds) {
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(Exec("reset 0"), "");
  EXPECT_EQ(shared->move_number, 1);
  // Past the end of the file the replay stops at the last record.
  Exec("reset 30");
  EXPECT_EQ(RootRecord()->pos.board[21], kKnight);
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 2);
  // Past the primary control the secondary controls are counted on.
  shared->control_moves = 1;
  EXPECT_EQ(Exec("reset 30"), "NOTICE: 20 moves to next time control\n");
  // A secondary control of zero can never carry the count past the current move, so the command
  // must end with 0 left.
  shared->second_control_moves = 0;
  EXPECT_EQ(Exec("reset 30"), "NOTICE: 0 moves to next time control\n");
  shared->control_moves = 40;
  EXPECT_EQ(Exec("reset -3"), "NOTICE: 40 moves to next time control\n");
  EXPECT_EQ(Fen(), kStart);
  // A number no game reaches, whose ply count would overflow, changes nothing.
  Exec("reset 30");
  // The first number does not fit 32 bits. The second does, but two plies a move make 2521176518,
  // above the largest int.
  for (const char* line : {"reset 5555555555", "reset 1260588259", "reset -100001"}) {
    EXPECT_EQ(Exec(line), "usage:  reset <movenumber>\n") << line;
    EXPECT_EQ(shared->move_number, 2) << line;
    EXPECT_EQ(game_wtm, 0) << line;
  }
}

TEST_F(EditFixture, ResetReportsAnIllegalRecord) {
  Play({"e4", "e5"});
  // Record 0 is White's first move and record 1 Black's reply, so the replay plays e4 and stops at
  // the bad text.
  WriteGameRecord(1, "Ke7x");
  std::string out = Exec("reset 2");
  EXPECT_NE(out.find("ERROR!  move Ke7x is illegal\n"), std::string::npos) << out;
  EXPECT_EQ(Fen(), kAfterE4);
}

TEST_F(EditFixture, ForceReplacesTheLastMoveOrRefuses) {
  Play({"e4", "e5"});
  EXPECT_EQ(Exec("force Nf6"), "NOTICE: 40 moves to next time control\n");
  char word[16];
  ReadGameRecord(1, word, sizeof word);
  EXPECT_EQ(std::string(word), "Nf6");
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 2);
  EXPECT_EQ(RootRecord()->pos.board[45], -kKnight);
  // An illegal replacement leaves the game as the record lists it.
  std::string out = Exec("force Qh4");
  EXPECT_NE(out.find("illegal move.\n"), std::string::npos);
  EXPECT_EQ(RootRecord()->pos.board[45], -kKnight);
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 2);
  ReadGameRecord(1, word, sizeof word);
  EXPECT_EQ(std::string(word), "Nf6");
  EXPECT_EQ(Exec("force"), "usage:  force <move>\n");
  // The records are still in the file, but at move 1 with White to move no ply has been played
  // that could be replaced.
  SetupStartPosition(RootRecord());
  game_wtm = 1;
  shared->move_number = 1;
  EXPECT_EQ(Exec("force e4"), "no move to replace.\n");
  EXPECT_EQ(Fen(), kStart);
}

TEST_F(EditFixture, ForceInGuiModeAndWhileThinkingSetsForceMode) {
  xboard_mode = 1;
  std::strcpy(command_line, "force");
  EXPECT_EQ(ProcessCommand(RootRecord()), AbortSearch);
  EXPECT_EQ(force_mode, 1);
  force_mode = 0;
  // The command line still holds "force" and xboard_mode is still 1, so this second run adds a
  // search in progress to the first case.
  shared->thinking = 1;
  EXPECT_EQ(ProcessCommand(RootRecord()), AbortSearch);
  EXPECT_EQ(force_mode, 1);
}

TEST_F(EditFixture, HistoryListsThePliesPlayed) {
  EXPECT_EQ(Exec("history"), "    white       black\n");
  // An odd number of plies leaves the last line without a reply, shown as three dots.
  Play({"e4", "e5", "Nf3"});
  EXPECT_EQ(Exec("history"),
            "    white       black\n"
            "  1  e4          e5        \n"
            "  2  Nf3         ...\n");
}

TEST_F(EditFixture, BusyWhileASearchRuns) {
  Play({"e4"});
  shared->thinking = 1;
  for (const char* line : {"undo", "remove", "reset 1"}) {
    // The result code is what counts here, and the position check at the end shows that none of
    // the three commands touched the game during the search.
    std::strcpy(command_line, line);
    EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy) << line;
  }
  EXPECT_EQ(Fen(), kAfterE4);
}

}  // namespace
