// The opening book's move choice at the start of a search.
#pragma once

struct SearchRecord;

// Returns non-zero when a book move was chosen for `side` in the root
// position; the move is then the first move of the record's pv[1] (an
// expected reply its second). `root_ready` is passed on to the book's own
// searches among the candidates.
int ChooseBookMove(SearchRecord* record, int side, int root_ready);
