// The create form of the book command: "<binfile> create <pgn> <maxply>
// [minplay] [win/lose %]". Replays every game of a PGN collection on the
// given record, hands each move of the first maxply plies (with its
// annotation, the game's result and any {play N} percentage) to the book
// builder, and makes the finished file the book in use. A name containing
// "book.bin" gives play counts, any other name play percentages. A file
// that may not be written is refused before any game is read; through a
// link, the file it names is written. The book in use and the file to be
// replaced stay as they were until the new book is complete; then a start
// book in use that was that file reads the new one. Main thread only.
#pragma once

#include "base/input.h"

struct SearchRecord;

void CreateBookFromPgn(SearchRecord* record, int word_count, const char (*words)[kTokenSize]);
