// Game editing commands: "reset" rebuilds the game position at a move number
// by replaying the game-record file from the start position, "undo" and
// "remove" take back one ply or one move through it, "force" replaces the
// last move, "history" lists the game and "edit" runs the board editor and
// makes the edited position the start of a new record.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "board/editor.h"
#include "board/fen.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "commands/handlers.h"
#include "commands/pass_move.h"
#include "commands/processor.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kWordSize = 16;

void ForgetPrediction() {
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
}

int PliesPlayed() { return 2 * shared->move_number - game_wtm - 1; }

void RunLine(SearchRecord* root, const char* format, int number) {
  std::snprintf(command_line, kLineSize, format, number);
  ProcessCommand(root);
}

// Plays the first `plies` records of the game-record file from the start
// position; stops at a record that is no legal move or lies past the end.
void ReplayRecords(SearchRecord* root, int plies) {
  for (int i = 0; i < plies; i++) {
    char word[kWordSize];
    ReadGameRecord(i, word, sizeof word);
    if (word[0] == '\0') break;  // the file holds no more moves
    if (std::strcmp(word, "pass") != 0) {
      char text[kWordSize];
      std::memcpy(text, word, sizeof text);
      Move move = ParseSanMove(root, text, 0, game_wtm, 0, 0);
      if (move == 0) {
        PrintConsole("ERROR!  move %s is illegal\n", word);
        break;
      }
      PlayGameMove(root, move, game_wtm);
    }
    game_wtm ^= 1;
    if (game_wtm) shared->move_number++;
  }
}

// A game set up with Black to move starts with White's pass (record 0),
// which belongs to the start position: taking it back would give White the
// move in a position where Black is to move. True, said, when fewer than
// `plies` moves can be taken back.
bool TooFewPliesToTakeBack(int plies) {
  char first[kWordSize] = "";
  if (PliesPlayed() > 0) ReadGameRecord(0, first, sizeof first);
  const bool set_up_pass = InitialSideToMove() == 0 && std::strcmp(first, "pass") == 0;
  if (PliesPlayed() - (set_up_pass ? 1 : 0) >= plies) return false;
  PrintConsole("no move to take back.\n");
  return true;
}

void RecountMovesToControl() {
  shared->moves_to_control = shared->control_moves - shared->move_number + 1;
  while (shared->moves_to_control < 1 && shared->second_control_moves != 0)
    shared->moves_to_control += shared->second_control_moves;
  PrintConsole("NOTICE: %d moves to next time control\n", shared->moves_to_control);
}

}  // namespace

int ResetCommand(SearchRecord* root) {
  // A move number beyond any game would overflow the ply count.
  constexpr long kMaxMoveNumber = 100000;
  const long typed = token_count < 2 ? 0 : std::strtol(token_args[1], nullptr, 10);
  if (token_count < 2 || typed < -kMaxMoveNumber || typed > kMaxMoveNumber) {
    PrintConsole("usage:  reset <movenumber>\n");
    return CommandDone;
  }
  ForgetPrediction();
  last_mate_value = 0;
  game_over = 0;
  const int number = static_cast<int>(typed);
  shared->move_number = number;
  if (number == 0) {
    shared->move_number = 1;
    return CommandDone;
  }
  int side = game_wtm;
  SetupStartPosition(root);
  game_wtm = 1;
  shared->move_number = 1;
  ReplayRecords(root, 2 * number - side - 1);
  shared->moves_since_book = 0;
  RecountMovesToControl();
  return CommandDone;
}

int UndoCommand(SearchRecord* root) {
  if (TooFewPliesToTakeBack(1)) return CommandDone;
  game_wtm ^= 1;
  if (!game_wtm) shared->move_number--;
  RunLine(root, "reset %d", shared->move_number);
  return CommandDone;
}

int RemoveCommand(SearchRecord* root) {
  // Before a whole move of each side there is nothing to take back.
  if (TooFewPliesToTakeBack(2)) return CommandDone;
  shared->move_number--;
  RunLine(root, "reset %d", shared->move_number);
  return CommandDone;
}

int ForceCommand(SearchRecord* root) {
  if (SearchInProgress()) {
    // The protocol's "force" stops the engine from moving: it holds for the
    // search under way, which ends without its move being played.
    if (xboard_mode) force_mode = 1;
    return AbortSearch;
  }
  if (xboard_mode) {
    force_mode = 1;
    return AbortSearch;
  }
  if (token_count < 2) {
    PrintConsole("usage:  force <move>\n");
    return CommandDone;
  }
  if (PliesPlayed() < 1) {
    PrintConsole("no move to replace.\n");
    return CommandDone;
  }
  const int number = shared->move_number;
  ForgetPrediction();
  const int last = game_wtm ? number - 1 : number;
  char word[kTokenSize];
  std::memcpy(word, token_args[1], sizeof word);
  game_wtm ^= 1;
  RunLine(root, "reset %d", last);
  Move move = ParseSanMove(root, word, 0, game_wtm, 0, 0);
  if (move == 0) {
    if (input_source == stdin) PrintConsole("illegal move.\n");
    // Back to the game as the record still lists it.
    shared->move_number = number;
    game_wtm ^= 1;
    RunLine(root, "reset %d", number);
    return CommandDone;
  }
  const char* san = MoveToSan(root, 0, game_wtm, move);
  if (input_source != stdin) PrintConsole("%s\n", san);
  WriteGameRecord(GameRecordIndex(last, game_wtm), san);
  PlayGameMove(root, move, game_wtm);
  ForgetPrediction();
  shared->move_number = number;
  game_wtm ^= 1;
  return CommandDone;
}

int HistoryCommand(SearchRecord*) {
  PrintConsole("    white       black\n");
  const int plies = PliesPlayed();
  for (int i = 0; i < plies; i++) {
    char word[kWordSize];
    ReadGameRecord(i, word, sizeof word);
    if (i % 2 == 0) PrintConsole("%3d", i / 2 + 1);
    PrintConsole("  %-10s", word);
    if (i % 2 == 1) PrintConsole("\n");
  }
  if (!game_wtm) PrintConsole("  ...\n");
  FlushConsole();
  return CommandDone;
}

int EditBoardCommand(SearchRecord* root) {
  EditCommand();
  position_refused = 0;
  shared->move_number = 1;
  if (!game_wtm) {
    game_wtm = 1;
    RecordPassMove();
  }
  ForgetPrediction();
  std::strcpy(command_line, "savepos *");
  ProcessCommand(root);
  return CommandDone;
}
