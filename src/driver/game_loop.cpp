#include "driver/game_loop.h"

#include <cstdio>
#include <cstring>

#include "commands/processor.h"
#include "driver/clock.h"
#include "driver/game_files.h"
#include "driver/globals.h"
#include "driver/input.h"
#include "driver/output.h"
#include "driver/shared.h"

namespace {

const char* SideName() { return wtm ? "White" : "Black"; }

void StartPass() {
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

// Reads the next line into command_line; the end of input ends the program.
void ReadLine() {
  if (!xboard_mode && !ics_mode) {
    std::printf("%s(%d): ", SideName(), static_cast<int>(shared->move_number));
    std::fflush(stdout);
  }
  int result = NextInputLine(1, command_line);
  if (log_file != nullptr) {
    std::fprintf(log_file, "%s(%d): %s\n", SideName(), static_cast<int>(shared->move_number), command_line);
    std::fflush(log_file);
  }
  if (result == -1) {
    std::strcpy(command_line, "end");
    ProcessCommand(RootRecord());
  }
}

}  // namespace

void RunGameLoop() {
  for (;;) {
    StartPass();
    for (;;) {
      if (pending_ping != 0) {
        PrintMasked(PRINT_ALWAYS, "pong %d\n", pending_ping);
        pending_ping = 0;
      }
      position_copy = RootRecord()->pos;
      ReadLine();
      shared->opponent_end_time = ClockCentiseconds();
      int result = ProcessCommand(RootRecord());
      if (result == NotACommand) {
        // Reading the line as the opponent's move comes with game play.
        token_count = SplitTokens(command_line, token_args, " \t;");
        PrintMasked(PRINT_ALWAYS, "Error (unknown command): %s\n", token_args[0]);
        continue;
      }
      search_input_result = 0;
      if (new_game_pending) break;
    }
  }
}
