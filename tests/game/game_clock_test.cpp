// Charging the clocks after a move and playing game moves on the root record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/san_read.h"
#include "game/game_clock.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

struct ClockState {
  int engine_clock, opponent_clock, moves_to_control, sudden_death, increment;
};

void SetClocks(const ClockState& c) {
  shared->engine_clock = c.engine_clock;
  shared->opponent_clock = c.opponent_clock;
  shared->moves_to_control = c.moves_to_control;
  shared->sudden_death = c.sudden_death;
  shared->clock_increment = c.increment;
  shared->second_control_moves = 30;
  shared->second_control_time = 90000;
}

TEST(DeductMoveTime, ChargesTheMoverAndRollsTheEngineOverAtTheControl) {
  InitTestEnvironment();
  struct Case {
    ClockState before;
    int used, side;
    ClockState after;
    bool control_line;
  };
  const Case cases[] = {
      // A clock never goes below zero; the increment comes after.
      {{500, 9000, 10, 0, 0}, 800, kEngineClock, {0, 9000, 9, 0, 0}, false},
      {{500, 9000, 10, 0, 200}, 800, kEngineClock, {200, 9000, 9, 0, 200}, false},
      // The engine's last move of the control credits both clocks.
      {{1000, 2000, 1, 0, 0}, 100, kEngineClock, {90900, 92000, 30, 0, 0}, true},
      {{1000, 2000, 1, 2, 0}, 100, kEngineClock, {90900, 92000, 30, 1, 0}, true},
      {{1000, 2000, 2, 2, 0}, 100, kEngineClock, {900, 2000, 1, 2, 0}, false},
      // The opponent's moves never count towards the control.
      {{1000, 2000, 1, 0, 0}, 100, kOpponentClock, {1000, 1900, 1, 0, 0}, false},
      {{1000, -50, 5, 0, 100}, 0, kOpponentClock, {1000, 100, 5, 0, 100}, false},
      // A negative duration (a clock that ran backwards) charges nothing.
      {{1000, 2000, 5, 0, 0}, -300, kEngineClock, {1000, 2000, 4, 0, 0}, false},
      // Clocks at the ends of their range: nothing wraps, credits stop at the
      // largest clock a command may set.
      {{-100000000, 2000, 5, 0, 0}, 2147483647, kEngineClock, {0, 2000, 4, 0, 0}, false},
      {{99999000, 2000, 5, 0, 100000000}, 0, kEngineClock, {100000000, 2000, 4, 0, 100000000}, false},
      {{1000, 99999999, 5, 0, 100000000}, 10, kOpponentClock, {1000, 100000000, 5, 0, 100000000}, false},
      {{2147483000, 2147483000, 1, 0, 0}, 0, kEngineClock, {100000000, 100000000, 30, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SetClocks(c.before);
    testing::internal::CaptureStdout();
    DeductMoveTime(c.used, c.side);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shared->engine_clock, c.after.engine_clock) << c.used << " " << c.side;
    EXPECT_EQ(shared->opponent_clock, c.after.opponent_clock) << c.used << " " << c.side;
    EXPECT_EQ(shared->moves_to_control, c.after.moves_to_control);
    EXPECT_EQ(shared->sudden_death, c.after.sudden_death);
    EXPECT_EQ(out, c.control_line ? "time control reached\n" : "");
  }
  SetClocks({180000, 180000, 60, 0, 0});
}

void SetFen(const char* fen) {
  char copy[128];
  std::strcpy(copy, fen);
  const char* fields[8];
  int count = 0;
  for (char* word = std::strtok(copy, " "); word != nullptr && count < 8; word = std::strtok(nullptr, " "))
    fields[count++] = word;
  ParseFenPosition(RootRecord(), count, fields, 0);
}

Move Parse(const char* text) {
  char copy[16];
  std::strcpy(copy, text);
  return ParseSanMove(RootRecord(), copy, 0, game_wtm, 1, 0);
}

TEST(PlayGameMove, DropsRepetitionsAfterIrreversibleMovesAndClearsCastledRights) {
  InitTestEnvironment();
  SearchRecord* root = RootRecord();
  SetFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -");
  PlayGameMove(root, Parse("Rb1"), 1);
  game_wtm = 0;
  EXPECT_EQ(root->repetition_count[1], 1);
  EXPECT_EQ(root->repetition_count[0], 0);
  EXPECT_EQ(root->ply_status[0].castle[1], 1);  // the queen-side right is gone
  EXPECT_EQ(root->ply_status[0].fifty_count, 1);
  PlayGameMove(root, Parse("a6"), 0);
  game_wtm = 1;
  EXPECT_EQ(root->repetition_count[0], 0);
  EXPECT_EQ(root->repetition_count[1], 0);
  EXPECT_EQ(root->ply_status[0].fifty_count, 0);
  PlayGameMove(root, Parse("O-O"), 1);
  game_wtm = 0;
  EXPECT_EQ(root->ply_status[0].castle[1], 0);  // castled: no rights, never negative
  EXPECT_EQ(root->ply_status[0].castle[0], 3);
  EXPECT_EQ(root->pos.board[6], kKing);
  EXPECT_EQ(root->pos.board[5], kRook);
  SetupStartPosition(root);
}

}  // namespace
