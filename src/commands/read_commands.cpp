// Reading and saving games: "read" and "reada" play the moves of PGN
// movetext (from a file or typed at the console) into the game as if they
// had been played at the board; "savegame" writes the game as PGN.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/san_write.h"
#include "commands/handlers.h"
#include "game/game_clock.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "base/input.h"
#include "base/output.h"
#include "records/shared.h"
#include "records/search_record.h"
#include "tools/pgn_read.h"
#include "tools/pgn_write.h"
#include "base/text_forms.h"

namespace {

void PromptSide() {
  std::printf("read.%s(%d): ", game_wtm ? "White" : "Black", static_cast<int>(shared->move_number));
  std::fflush(stdout);
}

// Plays one move read from the text: echo (file only), game record, board.
void PlayReadMove(SearchRecord* root, Move move, bool from_file) {
  char san[kSanTextSize];
  CopyBounded(san, sizeof san, MoveToSan(root, 0, game_wtm, move));
  if (from_file) {
    std::printf("%s ", san);
    if (shared->move_number % 8 == 0 && game_wtm == 0) std::printf("\n");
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
  std::printf("NOTICE: %d moves to next time control\n", moves);
}

}  // namespace

int ReadCommand(SearchRecord* root) {
  if (shared->thinking || shared->pondering) return CommandBusy;
  // A file name may hold "/" and ";".
  token_count = SplitTokens(command_line, token_args, " \t=");
  const bool append = std::strcmp(token_args[0], "reada") == 0;
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;

  FILE* source = stdin;
  if (token_count < 2) {
    std::printf("type \"exit\" to terminate.\n");
  } else {
    source = std::fopen(token_args[1], "r");
    if (source == nullptr) {
      std::printf("file %s does not exist.\n", token_args[1]);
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
    std::printf("\n");
    std::fclose(source);
  }
  std::fflush(stdout);
  return CommandDone;
}

int SavegameCommand(SearchRecord*) {
  // A file name may hold "/".
  token_count = SplitTokens(command_line, token_args, " \t=");
  FILE* stream = stdout;
  if (token_count >= 2) {
    stream = std::fopen(token_args[1], "w");
    if (stream == nullptr) {
      std::printf("unable to open %s for write.\n", token_args[1]);
      return CommandDone;
    }
  }
  WritePgnGame(stream);
  if (stream != stdout && !CloseWrittenFile(stream, token_args[1])) return CommandDone;
  std::printf("PGN save complete.\n");
  std::fflush(stdout);
  return CommandDone;
}
