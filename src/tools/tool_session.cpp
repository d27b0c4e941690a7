#include "tools/tool_session.h"

#include "base/input.h"
#include "control/iterate.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/tt.h"

namespace {

// A handle that a command set meanwhile is kept; the set-aside stream then
// stays open rather than risk closing one that another handle refers to.
void Restore(FILE** handle, FILE* saved) {
  if (*handle == nullptr) *handle = saved;
}

}  // namespace

void SearchAsTestPosition() {
  SearchRecord* root = RootRecord();
  WipeHashTables();
  previous_pv.depth = 0;
  shared->thinking = 1;
  root->ply_status[1] = root->ply_status[0];
  IterativeDeepening(game_wtm, SearchNormal, 0);
  shared->thinking = 0;
}

BookHandles SetBooksAside() {
  BookHandles saved{book_file, start_book_file, books_file, bookc_file};
  book_file = start_book_file = books_file = bookc_file = nullptr;
  return saved;
}

BookHandles CloseBooksForSuite() {
  BookHandles saved = SetBooksAside();
  if (saved.book != nullptr) std::fclose(saved.book);
  if (saved.start_book != nullptr && saved.start_book != saved.book) std::fclose(saved.start_book);
  // No handle may be left on a closed stream.
  for (FILE** kept : {&saved.books, &saved.bookc}) {
    if (*kept == saved.book || *kept == saved.start_book) *kept = nullptr;
  }
  saved.book = saved.start_book = nullptr;
  return saved;
}

void PutBooksBack(const BookHandles& saved) {
  Restore(&books_file, saved.books);
  Restore(&bookc_file, saved.bookc);
  Restore(&book_file, saved.book);
  Restore(&start_book_file, saved.start_book);
}

void ReturnInputToConsole() {
  if (input_source == stdin || input_source == nullptr) {
    SetInputSource(nullptr);
    return;
  }
  std::fclose(input_source);
  SetInputSource(nullptr);
  ClearInputBuffer();
}
