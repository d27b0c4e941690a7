#include "book/book.h"

// No book file is open yet, and with none open the book has no move to offer.
int ChooseBookMove(SearchRecord* /*record*/, int /*side*/, int /*root_ready*/) { return 0; }
