// "end" and "quit": the orderly end of the program.
#include <cstdio>

#include "base/exit.h"
#include "base/input.h"
#include "base/output.h"
#include "book/learn.h"
#include "commands/handlers.h"
#include "game/game_files.h"
#include "platform/signals.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/helpers.h"

int EndCommand(SearchRecord*) {
  // Inside a search a helper may wait for the main thread, so none can be
  // joined here: the input ends instead, as when it closes, the search stops
  // (its own plays its best move) and the end of input runs "end" again once
  // the search is over.
  if (SearchInProgress()) {
    EndInput();
    return CommandDone;
  }
  shared->stop_now = 1;
  // The helper threads are ended and joined, so none is still running while
  // the process ends.
  StopAllHelperThreads();
  shared->quit_threads = 1;
  // Book learning from the game, once it has left the book; the value of the
  // engine's last move from White's side.
  int value = shared->engine_side ? last_move_value : -last_move_value;
  if (shared->moves_since_book != 0) LearnBook(value, 0, 0, kLearnGameEnd);
  if (book_file != nullptr) std::fclose(book_file);
  if (start_book_file != nullptr && start_book_file != book_file) std::fclose(start_book_file);
  // After a termination signal the log's last line says which one came.
  if (const int signal_number = TerminationSignal()) LogOnly("ended by %s\n", TerminationSignalName(signal_number));
  CloseGameFiles();
  if (books_file == start_book_file) books_file = nullptr;
  book_file = start_book_file = nullptr;
  ShutdownAndExit(0);
}
