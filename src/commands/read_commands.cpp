// Reading and saving games: "read" and "reada" play the moves of PGN
// movetext (from a file or typed at the console) into the game as if they
// had been played at the board; "savegame" writes the game as PGN.
#include <cstdio>
#include <cstring>

#include "base/file_ends.h"
#include "base/input.h"
#include "base/output.h"
#include "base/replaced_file.h"
#include "base/text_forms.h"
#include "board/fen.h"
#include "board/san_write.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "tools/pgn_read.h"
#include "tools/pgn_write.h"

namespace {

void PromptSide() {
  PrintConsole("read.%s(%d): ", game_wtm ? "White" : "Black", static_cast<int>(shared->move_number));
  FlushConsole();
}

// Plays one move read from the text: echo (file only), game record, board.
void PlayReadMove(SearchRecord* root, Move move, bool from_file) {
  char san[kSanTextSize];
  CopyBounded(san, sizeof san, MoveToSan(root, 0, game_wtm, move));
  if (from_file) {
    PrintConsole("%s ", san);
    if (shared->move_number % 8 == 0 && game_wtm == 0) PrintConsole("\n");
  }
  WriteGameRecord(GameRecordIndex(shared->move_number, game_wtm), san);
  PlayGameMove(root, move, game_wtm);
  if (game_wtm == 0) shared->move_number++;
  game_wtm = 1 - game_wtm;
}

void NoticeMovesToControl() {
  int moves = shared->control_moves - shared->move_number + 1;
  if (shared->second_control_moves != 0)
    while (moves < 1) moves += shared->second_control_moves;
  shared->moves_to_control = moves;
  PrintConsole("NOTICE: %d moves to next time control\n", moves);
}

// A game with its tags, as "savegame" writes it, ends with its result; one
// that does not was cut short, and its last move may be cut to another
// ("e8=N" to "e8"). Games without tags are taken as they come.
bool GameFileCutShort(const char* name) {
  if (!FileBeginsWith(name, "[Event ")) return false;
  for (const char* result : {"1-0", "0-1", "1/2-1/2", "*"})
    if (FileEndsWith(name, result)) return false;
  return true;
}

}  // namespace

int ReadCommand(SearchRecord* root) {
  if (SearchInProgress()) return CommandBusy;
  // A file name may hold "/" and ";".
  token_count = SplitTokens(command_line, token_args, " \t=");
  if (FileNameCut()) return CommandDone;
  const bool append = std::strcmp(token_args[0], "reada") == 0;
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;

  FILE* source = stdin;
  if (token_count < 2) {
    PrintConsole("type \"exit\" to terminate.\n");
  } else {
    source = std::fopen(token_args[1], "r");
    if (source == nullptr) {
      PrintConsole("file %s does not exist.\n", token_args[1]);
      return CommandDone;
    }
    if (GameFileCutShort(token_args[1])) {
      PrintMasked(PRINT_ALWAYS, "ERROR.  %s is cut short (no result at its end), not read.\n", token_args[1]);
      std::fclose(source);
      return CommandDone;
    }
  }
  const bool from_file = source != stdin;

  if (!append) {
    // A set-up start position keeps its own side to move (SetupStartPosition
    // sets it); its first record is then White's pass.
    SetupStartPosition(root);
    shared->move_number = 1;
  }
  ReadPgnToken(nullptr, PgnMainLine);

  int kind;
  do {
    if (!from_file) PromptSide();
    kind = ReadPgnToken(source, PgnMainLine);
  } while (kind == PgnTagLine);
  if (kind == PgnEndOfFile) {
    if (from_file) std::fclose(source);
    return CommandDone;
  }

  for (;;) {
    if (std::strcmp(command_line, "exit") == 0) break;
    int32_t move = ParsePgnMove(root, command_line, 0, game_wtm);
    if (move > 0) PlayReadMove(root, static_cast<Move>(move), from_file);
    if (!from_file) PromptSide();
    if (ReadPgnToken(source, PgnMainLine) == PgnEndOfFile) break;
  }

  shared->moves_since_book = 0;
  NoticeMovesToControl();
  shared->root_side = 1 - game_wtm;
  if (from_file) {
    PrintConsole("\n");
    std::fclose(source);
  }
  FlushConsole();
  return CommandDone;
}

int SavegameCommand(SearchRecord*) {
  // A file name may hold "/".
  token_count = SplitTokens(command_line, token_args, " \t=");
  if (FileNameCut()) return CommandDone;
  FILE* stream = stdout;
  ReplacedFile replacement;
  if (token_count >= 2) {
    stream = BeginReplacement(&replacement, token_args[1]);
    if (stream == nullptr) {
      PrintConsole("unable to open %s for write.\n", token_args[1]);
      return CommandDone;
    }
  }
  WritePgnGame(stream);
  if (stream != stdout && !FinishReplacement(&replacement, token_args[1])) return CommandDone;
  PrintConsole("PGN save complete.\n");
  FlushConsole();
  return CommandDone;
}
