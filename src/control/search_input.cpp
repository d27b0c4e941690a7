#include "control/search_input.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/san_read.h"
#include "control/input_hook.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/smp.h"

namespace {

constexpr Move kMoveFields = 0x1fffff;  // from, to, piece, captured, promotion

bool IsWord(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

int UntakenRootMoves() {
  int untaken = 0;
  for (int i = 0; i < shared->root_count; ++i) {
    if (!(shared->root_list[i].status & TAKEN)) ++untaken;
  }
  return untaken;
}

void EchoLine() {
  const int number = shared->move_number;
  if (game_wtm)
    PrintMasked(DISPLAY_GENERAL, "White(%d): %s\n", number, command_line);
  else
    PrintMasked(DISPLAY_GENERAL, "Black(%d): %s\n", number - 1, command_line);
}

// "." asks how far the search is. Returns true when the reading ends here
// (the GUI form answers one line per poll). `ply` is the ply of the polling
// node: the console form shows the move counts of the tree down to it.
bool AnswerStatusRequest(SearchRecord* root, int ply) {
  const int now = ClockCentiseconds();
  shared->end_time = now;
  const int elapsed = ElapsedCentiseconds(shared->start_time, now);
  if (xboard_mode) {
    PrintConsole("stat01: %d %" PRIu64 " %d %d %d\n", elapsed, root->node_count.load(),
                static_cast<int>(shared->iteration_number), UntakenRootMoves(), shared->root_count);
    FlushConsole();
    return true;
  }
  PrintConsole("time:%s ", FormatTimeWide(static_cast<uint32_t>(elapsed)));
  PrintConsole("nodes:%" PRIu64 "\n", root->node_count.load());
  PrintSplitTreeStatus(root, 1, 0, ply);
  FlushConsole();
  return false;
}

void StopSearchForLine() {
  shared->stop_now = 1;
  search_input_result = 2;
}

// The predicted move has arrived: the ponder search goes on as the engine's
// own, under the clock, charged from this moment.
void TakePonderHit() {
  predicted_moves++;
  shared->thinking = 1;
  shared->pondering = 0;
  search_input_result = 1;
  shared->opponent_end_time = ClockCentiseconds();
  shared->engine_start_time = ClockCentiseconds();
  PrintMasked(DISPLAY_GENERAL, "predicted move made.\n");
}

// While pondering, a line that is no command should be the opponent's move,
// read against the game position (the record stands inside the search).
// Returns true when the reading goes on.
bool ReadOpponentMoveWhilePondering(SearchRecord* root) {
  token_count = SplitTokens(command_line, token_args, kSearchInputDelimiters);
  // An interface may send a move as "usermove <move>", as the game loop takes it.
  char* text = token_args[0];
  if (IsWord(text, "usermove") && token_count > 1) text = token_args[1];
  const Move move = ParseSanMove(root, text, 0, 1 - shared->root_side, 1, 1);
  if (move != 0) {
    if ((move & kMoveFields) == (ponder_move & kMoveFields)) {
      TakePonderHit();
      return true;
    }
    StopSearchForLine();
    return false;
  }
  if (IsWord(text, "go") || IsWord(text, "move") || IsWord(text, "SP")) {
    shared->stop_now = 1;
    return false;
  }
  if (text == token_args[0] && RefuseNonMoveWord(text)) return true;
  PrintMasked(PRINT_ALWAYS, "Illegal move: %s\n", text);
  return true;
}

// Any other line goes to the command processor; its answer decides. Returns
// true when the reading goes on.
bool RunCommandDuringSearch(SearchRecord* root) {
  // The command sees the move number of the position the game stands at.
  const int saved_move_number = shared->move_number;
  if (!analyze_mode && game_wtm == 0) shared->move_number = saved_move_number - 1;
  const int result = ProcessCommand(root);
  shared->move_number = saved_move_number;

  switch (result) {
    case CommandBusy:
      if (shared->thinking) {
        PrintMasked(DISPLAY_GENERAL, "command not legal now.\n");
        return true;
      }
      StopSearchForLine();
      return false;
    case AbortSearch:
      StopSearchForLine();
      return false;
    case CommandDone:
      return true;
    default:
      break;
  }
  if (analyze_mode) {
    StopSearchForLine();
    return false;
  }
  if (result == StartThinking) return true;
  if (!shared->pondering) {
    if (!RefuseNonMoveWord(token_args[0]))
      PrintMasked(PRINT_ALWAYS, "unrecognized/illegal command: %s\n", token_args[0]);
    return true;
  }
  return ReadOpponentMoveWhilePondering(root);
}

// Standard input has ended: the interface is gone, so nobody is left to
// search for. The search stops now - the engine's own plays its best move at
// once, as after "?" - and the game loop, outside any search, meets the end
// of input and ends the program.
void StopForClosedInput() {
  if (shared->thinking && !analyze_mode) shared->stop_on_time = 1;
  shared->stop_now = 1;
}

// Reads and handles the waiting lines until none is complete or one ends
// the reading.
void ReadWaitingLines(int ply) {
  SearchRecord* root = RootRecord();
  for (;;) {
    const int read = NextInputLine(0, command_line);
    if (read < 0) StopForClosedInput();
    if (read != 1) return;
    token_count = SplitTokens(command_line, token_args, kSearchInputDelimiters);
    if (token_count == 0) {
      PrintMasked(DISPLAY_GENERAL, "ok.\n");
      return;
    }
    const char* word = token_args[0];
    if (!IsWord(word, ".")) EchoLine();
    if (IsWord(word, ".")) {
      if (AnswerStatusRequest(root, ply)) return;
    } else if (IsWord(word, "mn")) {
      if (token_count == 2) {
        shared->move_number = std::atoi(token_args[1]);
        PrintMasked(DISPLAY_GENERAL, "move number set to %d\n", static_cast<int>(shared->move_number));
      }
    } else if (IsWord(word, "?")) {
      // Move now: the best move found so far is played.
      if (shared->thinking) {
        shared->stop_on_time = 1;
        shared->stop_now = 1;
      }
    } else if (!RunCommandDuringSearch(root)) {
      return;
    }
  }
}

}  // namespace

void HandleInputDuringSearch(int ply) {
  // The short search for a move to ponder only makes way: the line is read
  // by the ponder search that follows, or by the driver.
  if (shared->puzzling) {
    shared->stop_now = 1;
    return;
  }
  ReadWaitingLines(ply);
  FlushLog();
}
