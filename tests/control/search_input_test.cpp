// Input handled while a search runs, fed through a real pipe on standard
// input in bursts of lines that arrive in one read: the status request in
// both forms, "mn", "?", empty lines, the command processor's answers in
// each search state, and the opponent's move while pondering (the predicted
// move, another move read against the game position, no move). Every line
// is answered once, and a line that stops the search waits in command_line
// with the lines behind it still unread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/input.h"
#include "board/apply.h"
#include "board/san_read.h"
#include "control/ponder.h"
#include "control/search_input.h"
#include "records/globals.h"
#include "search/search_test_support.h"
#include "stdin_pipe.h"

namespace {

// What the "xboard" command leaves of the default display options.
constexpr int kGuiDisplayFlags = 0xcff & 0xf40;
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

uint64_t clock_milliseconds = 0;
uint64_t FakeClock() {
  clock_milliseconds += 10;  // each reading one centisecond later
  return clock_milliseconds;
}

class SearchInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    writer_ = ReplaceStdinByPipe(&saved_stdin_);
    ASSERT_GE(writer_, 0);
    batch_mode = 0;
    xboard_mode = 0;
    analyze_mode = 0;
    clock_milliseconds = 1000000;
    SetClockSourceForTesting(FakeClock);
    shared->display_flags = 0xcff;
    shared->thinking = 0;
    shared->pondering = 0;
    shared->puzzling = 0;
    shared->stop_now = 0;
    shared->stop_on_time = 0;
    shared->move_number = 12;
    shared->start_time = ClockCentiseconds();
    search_input_result = 0;
    predicted_moves = 0;
    pending_ping_count = 0;
    ponder_move = 0;
    game_wtm = 1;
    new_game_pending = 0;
  }
  void TearDown() override {
    RestoreStdin(writer_, saved_stdin_);
    SetClockSourceForTesting(nullptr);
    xboard_mode = 0;
    analyze_mode = 0;
    batch_mode = 1;
    shared->thinking = 0;
    shared->pondering = 0;
    shared->puzzling = 0;
    shared->stop_now = 0;
    shared->stop_on_time = 0;
    shared->display_flags = 0;
    new_game_pending = 0;
    pending_ping_count = 0;
    game_wtm = 1;
  }

  // Everything arrives in one write, so one read takes it all. A console
  // reached through a pipe never reports waiting input, so there the read is
  // made here; in GUI mode the poll makes it.
  void Feed(const std::string& lines) {
    ASSERT_EQ(write(writer_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    if (!xboard_mode) { ASSERT_EQ(FillInputBuffer(), 1); }
  }

  // One poll of the search: what it printed.
  std::string Poll(int ply = 5) {
    testing::internal::CaptureStdout();
    HandleInputDuringSearch(ply);
    return testing::internal::GetCapturedStdout();
  }

  // The next line still waiting, "" when none.
  std::string Waiting() {
    char line[kLineSize];
    return NextInputLine(0, line) == 1 ? std::string(line) : std::string();
  }

  // Sets the game position, lists its moves for `side` and makes the
  // predicted move on the record, as the ponder code leaves it.
  void StartPondering(const char* fen, const char* predicted) {
    const int side = SetRootPosition(fen);
    game_wtm = side;
    BuildPonderLegalMoves(side);
    std::string text = predicted;
    ponder_move = ParseSanMove(RootRecord(), text.data(), 0, side, 1, 0);
    ASSERT_NE(ponder_move, 0u);
    ApplyMove(RootRecord(), 0, ponder_move, side);
    shared->root_side = side ^ 1;
    shared->pondering = 1;
    shared->thinking = 0;
  }
  void StopPondering() {
    RetractMove(RootRecord(), 0, ponder_move, game_wtm);
    shared->pondering = 0;
    shared->thinking = 0;
  }

  int writer_ = -1;
  int saved_stdin_ = -1;
};

TEST_F(SearchInputTest, ThePuzzleSearchOnlyMakesWayAndReadsNothing) {
  shared->puzzling = 1;
  Feed("e4\n");
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(shared->stop_now, 1);
  EXPECT_EQ(search_input_result, 0);
  EXPECT_EQ(Waiting(), "e4");
}

TEST_F(SearchInputTest, AnEmptyLineSaysOkAndEndsThisPoll) {
  shared->thinking = 1;
  Feed("\nmn 3\n");
  EXPECT_EQ(Poll(), "ok.\n");
  EXPECT_EQ(shared->move_number, 12);
  // The next poll takes the line behind it.
  EXPECT_EQ(Poll(), "White(12): mn 3\nmove number set to 3\n");
  EXPECT_EQ(shared->move_number, 3);
  EXPECT_EQ(shared->stop_now, 0);
}

TEST_F(SearchInputTest, EchoShowsTheMoveNumberOfTheSideToMove) {
  shared->thinking = 1;
  Feed("mn\nmn 1 2\n");
  EXPECT_EQ(Poll(), "White(12): mn\nWhite(12): mn 1 2\n");  // "mn" without exactly one number does nothing
  EXPECT_EQ(shared->move_number, 12);
  game_wtm = 0;
  Feed("mn 30\n");
  EXPECT_EQ(Poll(), "Black(11): mn 30\nmove number set to 30\n");
  EXPECT_EQ(shared->move_number, 30);
  // GUI mode keeps the general messages off.
  shared->display_flags = kGuiDisplayFlags;
  Feed("mn 31\n");
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(shared->move_number, 31);
}

TEST_F(SearchInputTest, MoveNowStopsOnlyTheEnginesOwnSearch) {
  shared->pondering = 1;
  Feed("?\n");
  EXPECT_EQ(Poll(), "White(12): ?\n");
  EXPECT_EQ(shared->stop_now, 0);
  EXPECT_EQ(shared->stop_on_time, 0);
  shared->pondering = 0;
  shared->thinking = 1;
  Feed("?\nmn 4\n");
  Poll();
  EXPECT_EQ(shared->stop_now, 1);
  EXPECT_EQ(shared->stop_on_time, 1);
  EXPECT_EQ(search_input_result, 0);
  // The reading goes on behind it.
  EXPECT_EQ(shared->move_number, 4);
}

TEST_F(SearchInputTest, StatusRequestInTheConsoleFormGoesOnReading) {
  shared->thinking = 1;
  SetRootPosition(kStart);
  BuildRootMoves(1);
  for (int i = 0; i < 7; ++i) shared->root_list[i].status |= TAKEN;
  // Plies 2 and 3 of the tree: the selectors have handed out two moves of ply 2.
  SearchRecord* root = RootRecord();
  const Move listed[8] = {11, 0, 12, 13, 0, 14, 15, 16};
  std::copy(listed, listed + 8, root->move_list);
  root->move_list_end[1] = root->move_list;
  root->move_list_end[2] = root->move_list + 5;
  root->move_list_end[3] = root->move_list + 8;
  root->node_count = 123456;
  shared->start_time = ClockCentiseconds() - 250;
  Feed(".\nmn 7\n");
  // Not echoed; elapsed time and nodes, the move counts down to the polling
  // ply, then the next line is read.
  EXPECT_EQ(Poll(3), "time:  2.51 nodes:123456\n1:13/20  2:3/5  3:3/3  \nWhite(12): mn 7\nmove number set to 7\n");
}

TEST_F(SearchInputTest, StatusRequestInTheGuiFormIsOneLineAndEndsThePoll) {
  xboard_mode = 1;
  shared->display_flags = kGuiDisplayFlags;
  shared->thinking = 1;
  SetRootPosition(kStart);
  BuildRootMoves(1);
  ASSERT_EQ(shared->root_count, 20);
  for (int i = 0; i < 7; ++i) shared->root_list[i].status |= TAKEN;
  RootRecord()->node_count = 98765;
  shared->iteration_number = 9;
  shared->start_time = ClockCentiseconds() - 1234;
  Feed(".\n.\n");
  EXPECT_EQ(Poll(), "stat01: 1235 98765 9 13 20\n");
  // The second request waits for the next poll, and is answered there.
  EXPECT_EQ(Poll(), "stat01: 1236 98765 9 13 20\n");
  EXPECT_EQ(Waiting(), "");
  EXPECT_EQ(shared->end_time, static_cast<int>(clock_milliseconds / 10));
}

// The command processor's answer decides, in each state of the search.
TEST_F(SearchInputTest, CommandResultsDecideWhetherTheSearchGoesOn) {
  struct Case {
    const char* line;
    int thinking, pondering, analyzing;
    const char* printed;  // after the echo
    int stops;            // stop_now afterwards
    int result;           // search_input_result afterwards
  };
  const Case cases[] = {
      // Busy while thinking: refused, the search goes on.
      {"perft 3", 1, 0, 0, "command not legal now.\n", 0, 0},
      // Busy while pondering: the search stops for the line.
      {"perft 3", 0, 1, 0, "", 1, 2},
      // A command that must abort the search, in any state.
      {"new", 1, 0, 0, "", 1, 2},
      {"new", 0, 1, 0, "", 1, 2},
      // Done: the search goes on.
      {"sd 9", 1, 0, 0, "search depth set to 9.\n", 0, 0},
      // Start thinking has no effect during a search, except in analysis.
      {"go", 0, 0, 0, "", 0, 0},
      {"go", 0, 0, 1, "", 1, 2},
      // Not a command: analysis takes the line; while thinking it is an error.
      {"e4", 0, 0, 1, "", 1, 2},
      {"bogusword", 1, 0, 0, "unrecognized/illegal command: bogusword\n", 0, 0},
  };
  SetRootPosition(kStart);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    shared->thinking = c.thinking;
    shared->pondering = c.pondering;
    analyze_mode = c.analyzing;
    shared->stop_now = 0;
    search_input_result = 0;
    new_game_pending = 0;
    Feed(std::string(c.line) + "\nmn 5\n");
    shared->move_number = 12;
    const std::string out = Poll();
    EXPECT_EQ(out, std::string("White(12): ") + c.line + "\n" + c.printed +
                       (c.stops ? "" : "White(12): mn 5\nmove number set to 5\n"));
    EXPECT_EQ(shared->stop_now, c.stops);
    EXPECT_EQ(search_input_result, c.result);
    if (c.stops) {
      // The line waits for the caller; the one behind it is still unread.
      EXPECT_STREQ(command_line, c.line);
      EXPECT_EQ(Waiting(), "mn 5");
    }
  }
  search_depth_limit = 0;
}

TEST_F(SearchInputTest, CommandsSeeTheMoveNumberOfTheGamePositionAndItIsRestored) {
  // "mn" goes to the command processor when it is not exactly that word.
  shared->thinking = 1;
  game_wtm = 0;
  shared->move_number = 20;
  Feed("sd 4\n");
  EXPECT_EQ(Poll(), "Black(19): sd 4\nsearch depth set to 4.\n");
  EXPECT_EQ(shared->move_number, 20);
  search_depth_limit = 0;
}

TEST_F(SearchInputTest, PingWhilePonderingIsAnsweredAtOnceAndWhileThinkingAfterTheMove) {
  xboard_mode = 1;
  shared->display_flags = kGuiDisplayFlags;
  shared->pondering = 1;
  Feed("ping 1\nping 2\n.\nping 3\n");
  const std::string first = Poll();
  EXPECT_EQ(first.rfind("pong 1\npong 2\nstat01: ", 0), 0u) << first;
  EXPECT_EQ(Poll(), "pong 3\n");
  EXPECT_EQ(pending_ping_count, 0);
  shared->pondering = 0;
  shared->thinking = 1;
  Feed("ping 4\n");
  EXPECT_EQ(Poll(), "");
  ASSERT_EQ(pending_ping_count, 1);  // the game loop answers it after the move
  EXPECT_STREQ(pending_pings[0], "4");
  EXPECT_EQ(shared->stop_now, 0);
}

TEST_F(SearchInputTest, PredictedMoveTurnsThePonderSearchIntoTheEnginesOwn) {
  xboard_mode = 1;  // the GUI's clock commands run during a search
  StartPondering(kStart, "e4");
  // Input arrives as a GUI sends it: clocks first, then the move, and a
  // second move in the same burst (no longer read as a move).
  Feed("time 5000\notim 4000\ne2e4\nd4\n");
  const int before = ClockCentiseconds();
  const std::string out = Poll();
  EXPECT_EQ(out, "White(12): time 5000\nWhite(12): otim 4000\nWhite(12): e2e4\npredicted move made.\n"
                 "White(12): d4\nunrecognized/illegal command: d4\n");
  EXPECT_EQ(search_input_result, 1);
  EXPECT_EQ(shared->thinking, 1);
  EXPECT_EQ(shared->pondering, 0);
  EXPECT_EQ(shared->stop_now, 0);
  EXPECT_EQ(predicted_moves, 1);
  EXPECT_EQ(shared->opponent_clock, 4000);
  // Two readings of the clock: the opponent's time ends, then the engine's begins.
  EXPECT_GT(shared->opponent_end_time, before);
  EXPECT_EQ(shared->engine_start_time, shared->opponent_end_time + 1);
  StopPondering();
}

TEST_F(SearchInputTest, AnotherMoveIsReadAgainstTheGamePositionAndStopsTheSearch) {
  // The record stands after e2e4, where no White pawn can reach e3; the
  // game position still has that move.
  StartPondering(kStart, "e4");
  Feed("e3\nping 9\n");
  EXPECT_EQ(Poll(), "White(12): e3\n");
  EXPECT_EQ(search_input_result, 2);
  EXPECT_EQ(shared->stop_now, 1);
  EXPECT_EQ(shared->pondering, 1);
  EXPECT_STREQ(command_line, "e3");
  EXPECT_EQ(Waiting(), "ping 9");
  StopPondering();
}

TEST_F(SearchInputTest, PonderHitNeedsAllFiveFieldsOfTheMove) {
  // The predicted move is a promotion to a queen; a knight promotion on the
  // same squares is another move.
  StartPondering("8/1P5k/8/8/8/8/6K1/8 w - -", "b8=Q");
  Feed("b8=N\n");
  Poll();
  EXPECT_EQ(search_input_result, 2);
  StopPondering();
  shared->stop_now = 0;
  search_input_result = 0;
  StartPondering("8/1P5k/8/8/8/8/6K1/8 w - -", "b8=Q");
  Feed("usermove b7b8q\n");
  Poll();
  EXPECT_EQ(search_input_result, 1);
  StopPondering();
}

TEST_F(SearchInputTest, NoMoveWhilePondering) {
  StartPondering(kStart, "e4");
  // Not a legal move of the game position (nor a command): reported, the
  // search goes on; the word "SP" ends the search as finished.
  Feed("e5\nNf6\nSP\nmn 2\n");
  EXPECT_EQ(Poll(), "White(12): e5\nIllegal move: e5\nWhite(12): Nf6\nIllegal move: Nf6\nWhite(12): SP\n");
  EXPECT_EQ(shared->stop_now, 1);
  EXPECT_EQ(search_input_result, 0);
  EXPECT_EQ(Waiting(), "mn 2");
  StopPondering();
}

TEST_F(SearchInputTest, AfterTheSearchStopsTheRestOfABurstStaysForTheDriver) {
  // A busy command while pondering stops the search; nothing behind it is
  // read, so the driver gets every line exactly once.
  StartPondering(kStart, "e4");
  Feed("otim 100\nsetboard 8/8/8/8/8/8/k7/K7 w - -\nd4\nping 3\n");
  EXPECT_EQ(Poll(), "White(12): otim 100\nWhite(12): setboard 8/8/8/8/8/8/k7/K7 w - -\n");
  EXPECT_EQ(search_input_result, 2);
  EXPECT_STREQ(command_line, "setboard 8/8/8/8/8/8/k7/K7 w - -");
  EXPECT_EQ(Waiting(), "d4");
  EXPECT_EQ(Waiting(), "ping 3");
  EXPECT_EQ(Waiting(), "");
  StopPondering();
}

}  // namespace
