#include "driver/game_loop.h"

#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "commands/processor.h"
#include "commands/search_settings.h"
#include "control/ponder.h"
#include "driver/engine_turn.h"
#include "game/draw_rules.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

const char* SideName() { return game_wtm ? "White" : "Black"; }

// The value handed to the engine's turn: from a ponder search, replaced by
// the draw score after a claimed draw, or the engine's last search.
int loop_value = 0;

void StartPass() {
  ApplyPendingThreadCount();
  if (new_game_pending) ResetForNewGame(0);
  shared->opponent_start_time = ClockCentiseconds();
  search_input_result = 0;
  position_copy = RootRecord()->pos;
  if (!features_done_sent && xboard_mode) {
    features_done_sent = 1;
    // A protocol answer: "xboard" keeps no general display bit, so a masked
    // line would never reach the GUI.
    PrintMasked(PRINT_ALWAYS, "feature done=1\n");
  }
}

// Reads the next line into command_line; the end of standard input or a
// termination signal ends the program, the end of a command file only hands
// over to standard input.
void ReadLine() {
  int result;
  do {
    if (!xboard_mode && !ics_mode) {
      PrintConsole("%s(%d): ", SideName(), static_cast<int>(shared->move_number));
      FlushConsole();
    }
    result = NextInputLine(1, command_line);
  } while (result == 0);
  LogOnly("%s(%d): %s\n", SideName(), static_cast<int>(shared->move_number), command_line);
  if (result == -1) {
    // A termination signal takes the same way out as a closed input.
    std::strcpy(command_line, "end");
    ProcessCommand(RootRecord());
  }
}

// The first word of a line that is no command, read as a move of the side to
// move. An interface that asked for it may send "usermove <move>".
Move ReadOpponentMove() {
  token_count = SplitTokens(command_line, token_args, " \t;");
  char* text = token_args[0];
  if (std::strcmp(text, "usermove") == 0 && token_count > 1)
    text = token_args[1];
  else if (RefuseNonMoveWord(text))
    return 0;
  if (position_refused) {
    PrintMasked(PRINT_ALWAYS, "Illegal move: %s\n", text);
    return 0;
  }
  return ParseSanMove(RootRecord(), text, 0, game_wtm, 0, 0);
}

// Records, plays, checks for claims and charges the opponent's move.
void PlayOpponentMove(Move move) {
  SearchRecord* root = RootRecord();
  WriteGameRecord(GameRecordIndex(shared->move_number, game_wtm), MoveToSan(root, 0, game_wtm, move));
  std::fflush(history_file);
  PlayGameMove(root, move, game_wtm);
  last_opponent_move = move;
  game_has_moves = 1;
  ReportDrawClaim(root, 0, false, &loop_value);
  game_wtm ^= 1;
  if (game_wtm) shared->move_number++;
  int used = ElapsedCentiseconds(shared->opponent_start_time, shared->opponent_end_time);
  if (used < 0) used = 0;
  if (!force_mode)
    PrintMasked(DISPLAY_TIME, "              time used: %s\n", FormatTimeWide(static_cast<uint32_t>(used)));
  DeductMoveTime(used, kOpponentClock);
}

// One turn of the opponent: lines are read and handled until a move is
// played or the engine is told to move. Returns the ponder result and sets
// `move` to the opponent's move (0 when a command started the engine).
int OpponentTurn(Move* move) {
  int ponder_result = PonderNone;
  *move = 0;
  for (;;) {
    for (int i = 0; i < pending_ping_count; i++) PrintMasked(PRINT_ALWAYS, "pong %s\n", pending_pings[i]);
    pending_ping_count = 0;
    position_copy = RootRecord()->pos;
    bool line_waiting = false;
    if (ponder_result == PonderFinished) {
      loop_value = ponder_value;
    } else if (!(shared->move_number == 1 && game_wtm)) {
      ponder_result = ThinkOnOpponentTime(game_wtm);
      if (ponder_result == PonderHit) {
        loop_value = shared->previous_root_best;
        *move = ponder_move;
        PlayOpponentMove(*move);
        return ponder_result;
      }
      if (ponder_result == PonderFinished) loop_value = ponder_value;
      line_waiting = ponder_result == PonderInterrupted;
    }
    if (!line_waiting) ReadLine();
    shared->opponent_end_time = ClockCentiseconds();
    int result = ProcessCommand(RootRecord());
    if (result == NotACommand) {
      Move found = ReadOpponentMove();
      if (found != 0) {
        previous_pv.path[1] = 0;
        *move = found;
        PlayOpponentMove(found);
        return ponder_result;
      }
      if (ponder_result != PonderFinished) ponder_result = PonderNone;
      continue;
    }
    search_input_result = 0;
    if (result == StartThinking) {
      RootRecord()->ply_status[1] = RootRecord()->ply_status[0];
      return PonderNone;
    }
    if (result == AbortSearch || ponder_result != PonderFinished) ponder_result = PonderNone;
    // "new" starts its game at the top of the next pass.
    if (new_game_pending) StartPass();
  }
}

}  // namespace

void RunGameLoop() {
  for (;;) {
    StartPass();
    Move move = 0;
    int ponder_result = OpponentTurn(&move);
    loop_value = EngineTurn(RootRecord(), ponder_result, loop_value, move);
  }
}
