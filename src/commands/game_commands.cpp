// "end" and "quit": the orderly end of the program.
#include <cstdio>

#include "commands/handlers.h"
#include "driver/exit.h"
#include "driver/globals.h"
#include "driver/shared.h"

int EndCommand(SearchRecord*) {
  // A running search and any helper thread stop on these before the files go.
  shared->stop_now = 1;
  shared->quit_threads = 1;
  // Book learning from the finished game belongs here once the book is built.
  if (book_file != nullptr) std::fclose(book_file);
  if (start_book_file != nullptr && start_book_file != book_file) std::fclose(start_book_file);
  if (history_file != nullptr) std::fclose(history_file);
  if (log_file != nullptr) std::fclose(log_file);
  if (books_file == start_book_file) books_file = nullptr;
  book_file = start_book_file = history_file = log_file = nullptr;
  ShutdownAndExit(0);
}
