// What the test-suite runners and the benchmark share: the search of a fixed
// position as the engine's own search from empty hash tables, the book
// handles they set aside while they search (so no book move is found and
// nothing can select a book meanwhile) and give back afterwards, those the
// test suites close for good, and the console as the input source once they
// are done.
#pragma once

#include <cstdio>

// Searches the game position for the side to move as the engine's own
// search (thinking set) from empty hash tables, starting at the first
// iteration; the driver's results stay in the root record and the shared
// record.
void SearchAsTestPosition();

// The book handles as they stood before a tool set them aside.
struct BookHandles {
  FILE* book;        // book.bin
  FILE* start_book;  // the active start book
  FILE* books;       // books.bin
  FILE* bookc;       // bookc.bin
};

// Nulls book_file, start_book_file, books_file and bookc_file and returns
// them; the files stay open, so no handle ever refers to a closed stream.
// Nulling the start-book sources too keeps "new" or "computer" run from a
// test file from bringing a book back during the run.
BookHandles SetBooksAside();

// The test suites' form: book.bin and the start book are closed and stay
// null after the run until something opens them again; books.bin and
// bookc.bin are set aside, and the handles returned for PutBooksBack hold
// those of them that were not the start book's stream.
BookHandles CloseBooksForSuite();

// Puts the handles back, each where it is still null (a handle that a
// command set meanwhile is kept).
void PutBooksBack(const BookHandles& saved);

// Makes standard input the input source again. A command file that was being
// read is closed and what was read ahead of it dropped; standard input and
// its read-ahead are left alone.
void ReturnInputToConsole();
