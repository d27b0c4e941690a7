// Thinking on the opponent's time with real searches, the opponent's lines
// arriving through a pipe on standard input while the ponder search runs
// (the fake clock writes them at a chosen iteration, and can jump to make
// the time of the search run out): the gate, the choice of the move to
// ponder (kept move, table move, short search), the announcement, the list
// of the game position's moves, a ponder hit that becomes the engine's own
// search and is charged only from the hit, a miss and a refused command that
// stop it with the line kept, a search that ends by itself, and the record
// and the game state handed back as they came.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/input.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/move_candidates.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "control/iterate.h"
#include "control/ponder.h"
#include "platform/input_poll.h"
#include "records/globals.h"
#include "search/search_test_support.h"
#include "stdin_pipe.h"

namespace {

// After 1.e4 e5 2.Nf3: Black (the opponent) to move, the engine plays White.
constexpr const char* kGame = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -";

// The fake clock: every reading is 10 ms later. Once the ponder search (or
// the short search before it) reaches `feed_iteration`, the next reading
// writes `feed_lines` into the pipe in one write and jumps `feed_jump_ms`.
struct ClockScript {
  uint64_t milliseconds = 0;
  int writer = -1;
  std::string feed_lines;
  int feed_iteration = 0;  // 0: nothing to feed
  bool feed_while_puzzling = false;
  uint64_t feed_jump_ms = 0;
  int move_number_while_pondering = 0;
};
ClockScript script;

int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) count++;
  return count;
}

uint64_t ScriptedClock() {
  script.milliseconds += 10;
  if (shared->pondering) script.move_number_while_pondering = shared->move_number;
  const bool searching = script.feed_while_puzzling ? shared->puzzling != 0 : shared->pondering != 0;
  if (script.feed_iteration != 0 && searching && shared->iteration_number >= script.feed_iteration) {
    script.feed_iteration = 0;
    const ssize_t written = write(script.writer, script.feed_lines.data(), script.feed_lines.size());
    EXPECT_EQ(written, static_cast<ssize_t>(script.feed_lines.size()));
    script.milliseconds += script.feed_jump_ms;
  }
  return script.milliseconds;
}

class PonderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    script = ClockScript{};
    script.milliseconds = 5000000;
    script.writer = ReplaceStdinByPipe(&saved_stdin_);
    ASSERT_GE(script.writer, 0);
    SetClockSourceForTesting(ScriptedClock);
    batch_mode = 0;
    xboard_mode = 1;  // input through a pipe is only polled in GUI mode
    shared->display_flags = 0xcff;
    shared->noise_level = 0;
    shared->search_time_limit = 50;  // short target: the poll looks often
    shared->poll_interval_nodes = 2000;
    shared->poll_countdown = 2000;
    ponder = 1;
    force_mode = 0;
    game_over = 0;
    post = 0;
    kibitz_level = 0;
    search_depth_limit = 0;
    search_node_limit = 0;
    exitcnt = 99;
    drawscore = 1;
    last_search_value = 0;
    last_mate_value = 0;
    predicted_moves = 0;
    search_input_result = 0;
    CopyBounded(hint_text, kTextSize, "untouched");
    game_wtm = SetRootPosition(kGame);
    shared->move_number = 23;
    ponder_move = MoveOf("Nc6");
    last_opponent_move = MoveOf("e5");  // any word: it must come back unchanged
    game_key_ = RootRecord()->pos.hash_key;
  }
  void TearDown() override {
    SetClockSourceForTesting(nullptr);
    RestoreStdin(script.writer, saved_stdin_);
    xboard_mode = 0;
    batch_mode = 1;
    shared->display_flags = 0;
    shared->search_time_limit = 0;
    shared->stop_now = 0;
    shared->stop_on_time = 0;
    search_depth_limit = 0;
    ponder_move = 0;
    previous_pv = PvLine{};
    post = 0;
    game_wtm = 1;
    new_game_pending = 0;
  }

  // A move of the side to move in the game position.
  Move MoveOf(const char* text) {
    std::string copy = text;
    return ParseSanMove(RootRecord(), copy.data(), 0, game_wtm, 1, 0);
  }

  std::string MoveToSanText(Move move) { return MoveToSan(RootRecord(), 0, game_wtm, move); }

  int Ponder(std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    const int result = ThinkOnOpponentTime(game_wtm);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return result;
  }

  std::string Waiting() {
    char line[kLineSize];
    return NextInputLine(0, line) == 1 ? std::string(line) : std::string();
  }

  // The record stands at the game position again, with the game's status at
  // the root ply, and the game state is as before.
  void ExpectHandedBack() {
    const SearchRecord* root = RootRecord();
    EXPECT_EQ(root->pos.hash_key, game_key_);
    EXPECT_EQ(std::memcmp(&root->ply_status[1], &root->ply_status[0], sizeof(PlyStatus)), 0);
    EXPECT_EQ(shared->move_number, 23);
    EXPECT_EQ(last_opponent_move, MoveOf("e5"));
    EXPECT_EQ(shared->pondering, 0);
    EXPECT_EQ(shared->thinking, 0);
  }

  int saved_stdin_ = -1;
  uint64_t game_key_ = 0;
};

TEST_F(PonderTest, NoPonderingWhenNotAllowedOrInputIsWaitingOrCannotBeSeen) {
  struct Case {
    const char* why;
    int ponder, force, over, gui, batch;
    const char* waiting;
  };
  const Case cases[] = {
      {"pondering off", 0, 0, 0, 1, 0, ""},
      {"force mode", 1, 1, 0, 1, 0, ""},
      {"game over", 1, 0, 1, 1, 0, ""},
      {"a line waiting", 1, 0, 0, 1, 0, "e6\n"},
      // Input the search's poll cannot see would never end the search: a
      // console reached through a pipe, or batch mode.
      {"console through a pipe", 1, 0, 0, 0, 0, ""},
      {"batch mode", 1, 0, 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The terminal test is made once per process, on the real standard input.
    if (!c.gui && StdinIsTerminal()) continue;
    ponder = c.ponder;
    force_mode = c.force;
    game_over = c.over;
    xboard_mode = c.gui;
    batch_mode = c.batch;
    const std::string waiting = c.waiting;
    if (!waiting.empty()) { ASSERT_EQ(write(script.writer, waiting.data(), waiting.size()), (ssize_t)waiting.size()); }
    std::string printed;
    EXPECT_EQ(Ponder(&printed), PonderNone);
    EXPECT_EQ(printed, "");
    EXPECT_STREQ(hint_text, "untouched");
    EXPECT_EQ(ponder_move, MoveOf("Nc6"));
    if (!waiting.empty()) { EXPECT_EQ(Waiting(), "e6"); }
  }
  force_mode = 0;
  game_over = 0;
}

TEST_F(PonderTest, PonderHitBecomesTheEnginesSearchChargedFromTheHit) {
  post = 1;
  // The GUI's clocks, then the predicted move, then a ping in one burst;
  // the clock jumps so that the target is long spent when the move comes.
  script.feed_lines = "time 9000\notim 8000\nNc6\nping 6\n";
  script.feed_iteration = 3;
  script.feed_jump_ms = 5000;
  const Move predicted = ponder_move;
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderHit);

  // Announced with Black's number, the hint straight after it.
  EXPECT_EQ(printed.rfind("Black(23): Nc6 [pondering]\nHint: Nc6\n", 0), 0u) << printed;
  EXPECT_STREQ(hint_text, "Nc6");
  EXPECT_EQ(CountOccurrences(printed, "Black(23): Nc6\npredicted move made.\n"), 1) << printed;
  // The ping came after the hit: the engine is on move, so it waits for the move.
  EXPECT_EQ(CountOccurrences(printed, "pong"), 0);
  ASSERT_EQ(pending_ping_count, 1);
  EXPECT_STREQ(pending_pings[0], "6");
  pending_ping_count = 0;
  EXPECT_EQ(shared->opponent_clock, 8000);
  // The engine's reply carried the next move number during the search.
  EXPECT_EQ(script.move_number_while_pondering, 24);

  EXPECT_EQ(ponder_move, predicted);
  EXPECT_EQ(predicted_moves, 1);
  EXPECT_EQ(search_input_result, 1);
  ExpectHandedBack();
  // The search stopped for time once it had become the engine's own; only
  // the time after the hit is the engine's.
  EXPECT_EQ(shared->stop_on_time, 1);
  EXPECT_GE(shared->end_time - shared->start_time, 500);
  EXPECT_EQ(shared->engine_start_time, shared->opponent_end_time + 1);
  EXPECT_LT(shared->engine_end_time - shared->engine_start_time, 20);
  EXPECT_GE(shared->engine_start_time - shared->start_time, 500);
  EXPECT_EQ(ponder_value, shared->previous_root_best);
  // Its line answers the predicted move.
  SearchRecord* root = RootRecord();
  ASSERT_GE(root->pv[0].pathl, 1);
  ApplyMove(root, 0, predicted, game_wtm);
  EXPECT_EQ(VerifyMoveLegal(root, 1, game_wtm ^ 1, root->pv[0].path[1]), 1);
  RetractMove(root, 0, predicted, game_wtm);
  EXPECT_EQ(Waiting(), "");
}

TEST_F(PonderTest, AnotherMoveStopsThePonderSearchAndWaitsForTheDriver) {
  script.feed_lines = "ping 4\nd6\nping 5\n";
  script.feed_iteration = 3;
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderInterrupted);
  // The ping before the move is answered at once, the one after it is left.
  EXPECT_EQ(CountOccurrences(printed, "pong 4\n"), 1);
  EXPECT_EQ(CountOccurrences(printed, "pong 5"), 0);
  EXPECT_STREQ(command_line, "d6");
  EXPECT_EQ(Waiting(), "ping 5");
  EXPECT_EQ(search_input_result, 2);
  EXPECT_EQ(predicted_moves, 0);
  EXPECT_EQ(ponder_move, MoveOf("Nc6"));
  // A search stopped by input prints no statistics.
  EXPECT_EQ(printed.find("nodes"), std::string::npos) << printed;
  ExpectHandedBack();
}

TEST_F(PonderTest, ACommandRefusedWhilePonderingStopsTheSearchWithTheLineKept) {
  script.feed_lines = "perft 2\n";
  script.feed_iteration = 3;
  EXPECT_EQ(Ponder(), PonderInterrupted);
  EXPECT_STREQ(command_line, "perft 2");
  EXPECT_EQ(Waiting(), "");
  ExpectHandedBack();
}

TEST_F(PonderTest, AbortAfterTheHitStillPlaysThePredictedMove) {
  // The predicted move came, then "force": the opponent's move must not be
  // lost, and force mode keeps the engine from answering it.
  script.feed_lines = "Nc6\nforce\n";
  script.feed_iteration = 3;
  EXPECT_EQ(Ponder(), PonderHit);
  EXPECT_EQ(force_mode, 1);
  force_mode = 0;
  ExpectHandedBack();
}

TEST_F(PonderTest, APonderSearchThatEndsByItselfIsFinished) {
  search_depth_limit = 3;
  EXPECT_EQ(Ponder(), PonderFinished);
  EXPECT_EQ(shared->iteration_number, 3);
  EXPECT_EQ(ponder_value, shared->previous_root_best);
  EXPECT_EQ(search_input_result, 0);
  EXPECT_EQ(ponder_move, MoveOf("Nc6"));
  ExpectHandedBack();
}

TEST_F(PonderTest, AnUnplayableMoveIsReportedAndTheTableMoveTakesItsPlace) {
  // A search of the game position leaves its line in the table.
  search_depth_limit = 3;
  testing::internal::CaptureStdout();
  IterativeDeepening(game_wtm, SearchNormal, 0);
  testing::internal::GetCapturedStdout();
  const Move table_move = RootRecord()->pv[0].path[1];
  ASSERT_NE(table_move, 0u);
  RootRecord()->pv[0] = PvLine{};

  const Move bogus = MakeMove(16, 24, kPawn);  // a3-a4 with no pawn on a3
  ponder_move = bogus;
  previous_pv.pathl = 3;
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderFinished);
  const std::string text = MoveToSanText(table_move);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "ERROR.  ponder_move is illegal (1).\nERROR.  PV pathl=3\nERROR.  move=%d  %x\nBlack(23): %s [pondering]\n",
                static_cast<int>(bogus), static_cast<unsigned>(bogus), text.c_str());
  EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
  EXPECT_EQ(printed.find("puzzling"), std::string::npos);
  EXPECT_EQ(ponder_move, table_move);
  ExpectHandedBack();
}

TEST_F(PonderTest, WithoutACandidateAShortSearchPicksTheMove) {
  ponder_move = 0;
  shared->search_time_limit = 300;  // a tenth of it for the short search
  search_depth_limit = 4;
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderFinished);
  const size_t puzzle = printed.find("              puzzling over a move to ponder.\n");
  const size_t announce = printed.find(" [pondering]\n");
  ASSERT_NE(puzzle, std::string::npos) << printed;
  ASSERT_NE(announce, std::string::npos) << printed;
  EXPECT_LT(puzzle, announce);
  ASSERT_NE(ponder_move, 0u);
  EXPECT_EQ(VerifyMoveLegal(RootRecord(), 0, game_wtm, ponder_move), 1);
  // The rest of the short search's line seeds the ponder search: its first
  // move answers the predicted one.
  EXPECT_EQ(previous_pv.depth, 0);
  ASSERT_GE(previous_pv.pathl, 1);
  SearchRecord* root = RootRecord();
  ApplyMove(root, 0, ponder_move, game_wtm);
  EXPECT_EQ(VerifyMoveLegal(root, 1, game_wtm ^ 1, previous_pv.path[1]), 1);
  RetractMove(root, 0, ponder_move, game_wtm);
  EXPECT_EQ(shared->puzzling, 0);
  ExpectHandedBack();
}

TEST_F(PonderTest, NoShortSearchWhenItWouldGetTooLittleTime) {
  ponder_move = 0;
  shared->search_time_limit = 190;  // a tenth is 19 centiseconds
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderNone);
  EXPECT_EQ(printed, "");
  EXPECT_STREQ(hint_text, "none");
  EXPECT_EQ(ponder_move, 0u);
}

TEST_F(PonderTest, InputDuringTheShortSearchIsReadByThePonderSearch) {
  ponder_move = 0;
  shared->search_time_limit = 300;
  script.feed_lines = "perft 1\n";
  script.feed_iteration = 3;
  script.feed_while_puzzling = true;
  std::string printed;
  EXPECT_EQ(Ponder(&printed), PonderInterrupted);
  EXPECT_NE(printed.find(" [pondering]\n"), std::string::npos) << printed;
  EXPECT_STREQ(command_line, "perft 1");
  // Read once: by the ponder search, not by the short one.
  EXPECT_EQ(CountOccurrences(printed, "Black(23): perft 1\n"), 1) << printed;
  ExpectHandedBack();
}

TEST_F(PonderTest, TheMoveListHoldsEveryPseudoLegalMoveWithIllegalOnesAsZero) {
  // The knight on d7 is pinned; the king may not step onto attacked squares.
  const char* pinned = "4k3/3n4/8/1B6/8/8/8/4K3 b - -";
  // The richest legal position known: every one of its moves is listed.
  const char* richest = "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - -";
  for (const char* fen : {pinned, richest, kGame}) {
    SCOPED_TRACE(fen);
    const int side = SetRootPosition(fen);
    SearchRecord* root = RootRecord();
    const uint64_t key = root->pos.hash_key;
    const std::vector<Move> pseudo = PseudoLegalMoves(root, 0, side);
    BuildPonderLegalMoves(side);
    ASSERT_EQ(ponder_legal_count, static_cast<int>(pseudo.size()));
    int legal = 0;
    for (size_t i = 0; i < pseudo.size(); ++i) {
      const bool is_legal = VerifyMoveLegal(root, 0, side, pseudo[i]) != 0;
      EXPECT_EQ(ponder_legal_moves[i], is_legal ? pseudo[i] : 0u) << i;
      legal += is_legal;
    }
    EXPECT_EQ(root->pos.hash_key, key);
    if (fen == pinned) { EXPECT_LT(legal, ponder_legal_count); }
    if (fen == richest) { EXPECT_EQ(legal, 218); }
  }
}

}  // namespace
