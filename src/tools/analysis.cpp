#include "tools/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "board/display.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "commands/command_text.h"
#include "control/input_hook.h"
#include "control/iterate.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "game/resign.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kAnalysisDisplayBits = DISPLAY_TIME | DISPLAY_CHANGES | DISPLAY_VARIATION;
constexpr const char* kLineDelimiters = " \t;";

void Prompt() {
  if (xboard_mode) return;
  PrintConsole("analyze.%s(%d): ", game_wtm ? "White" : "Black", static_cast<int>(shared->move_number));
  FlushConsole();
}

void SearchGamePosition(SearchRecord* root) {
  shared->pondering = 1;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  search_input_result = 0;
  root->ply_status[1] = root->ply_status[0];
  IterativeDeepening(game_wtm, SearchNormal, 0);
  shared->pondering = 0;
  if (book_move_played) shared->moves_since_book = 0;
}

// The next line to handle into command_line, split: the one that stopped the
// search, or one read now (echoed; a "timeleft" line read here is dropped).
// False at the end of input.
bool NextAnalysisLine() {
  if (search_input_result != 0) {
    token_count = SplitTokens(command_line, token_args, kLineDelimiters);
    return true;
  }
  for (;;) {
    if (NextInputLine(1, command_line) == -1) return false;
    token_count = SplitTokens(command_line, token_args, kLineDelimiters);
    PrintMasked(DISPLAY_GENERAL, "%s\n", command_line);
    if (std::strstr(token_args[0], "timeleft") == nullptr) return true;
    Prompt();
  }
}

// "back [n]" (an empty line is "back"): n plies back, at most the game's;
// then the position is rebuilt from the game history through "reset".
void TakeBack(SearchRecord* root) {
  int plies = token_count <= 1 ? 1 : std::atoi(token_args[1]);
  plies = std::min(plies, PliesToTakeBack());
  for (int i = 0; i < plies; i++) {
    game_wtm ^= 1;
    if (!game_wtm) shared->move_number--;
  }
  if (shared->move_number < 1) {
    game_wtm = 1;
    shared->move_number = 1;
  }
  std::snprintf(command_line, kLineSize, "reset %d", static_cast<int>(shared->move_number));
  ProcessCommand(root);
}

// Records, shows, speaks and plays a move of the side to move.
void PlayAnalysisMove(SearchRecord* root, Move move) {
  char san[kSanTextSize];
  std::snprintf(san, sizeof san, "%s", MoveToSan(root, 0, game_wtm, move));
  WriteGameRecord(GameRecordIndex(shared->move_number, game_wtm), san);
  if (history_file != nullptr) std::fflush(history_file);
  PrintMasked(DISPLAY_GENERAL, game_wtm ? "White(%d): " : "Black(%d): ", static_cast<int>(shared->move_number));
  PrintMasked(DISPLAY_GENERAL, "%s\n", san);
  Speak(san);
  PlayGameMove(root, move, game_wtm);
  position_copy = root->pos;
  last_mate_value = 0;
  if (log_file != nullptr) {
    const PositionRecord position = root->pos;
    PrintBoard(log_file, &position);
  }
  game_wtm ^= 1;
  if (game_wtm) shared->move_number++;
}

// A line that is neither "exit" nor "back": a command, else a move, else a
// command once the move reader has cut its "!" or "?".
void HandleLine(SearchRecord* root) {
  char line[kLineSize];
  std::memcpy(line, command_line, kLineSize);
  if (ProcessCommand(root) != NotACommand) return;
  const Move move = ParseSanMove(root, line, 0, game_wtm, 1, 0);
  if (move != 0) {
    PlayAnalysisMove(root, move);
    return;
  }
  std::memcpy(command_line, line, kLineSize);
  if (ProcessCommand(root) != NotACommand) return;
  PrintConsole("illegal move: %s\n", line);
  FlushConsole();
}

}  // namespace

int PliesToTakeBack() {
  int plies = 2 * shared->move_number - game_wtm - 1;
  if (plies > 0) {
    char first[kGameRecordSize + 1];
    ReadGameRecord(0, first, sizeof first);
    if (std::strcmp(first, "pass") == 0) plies--;
  }
  return std::max(plies, 0);
}

void AnalyzeLoop() {
  SearchRecord* root = RootRecord();
  const int saved_swindle = swindle;
  analyze_mode = 1;
  swindle = 0;
  ponder_move = 0;
  if (!xboard_mode) shared->display_flags = shared->display_flags | kAnalysisDisplayBits;
  PrintConsole("Analyze Mode: type \"exit\" to terminate.\n");
  FlushConsole();
  for (;;) {
    SearchGamePosition(root);
    Prompt();
    if (!NextAnalysisLine()) break;
    const char* word = token_args[0];
    if (std::strcmp(word, "exit") == 0) break;
    if (MatchCommandPrefix("back", word)) {
      TakeBack(root);
    } else {
      HandleLine(root);
    }
    position_copy = root->pos;
  }
  analyze_mode = 0;
  PrintConsole("analyze complete.\n");
  FlushConsole();
  shared->pondering = 0;
  swindle = saved_swindle;
}
