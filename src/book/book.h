// The opening book's move choice at the start of a search: the root moves
// the books know are screened, weighed and narrowed (book/book_choice.h),
// and one is picked at random by weight or by a search among them.
// Main thread only.
#pragma once

struct SearchRecord;

// Returns 1 when a book move was chosen for `wtm` in the root position; the
// move is then the first move of the record's pv[1] (an expected reply its
// second). `root_ready` is 1 when the caller has built the root list.
int ChooseBookMove(SearchRecord* record, int wtm, int root_ready);

// 1 when the position at `ply` is a draw by the fifty-move rule or repeats
// one of the game's positions with `wtm` to move (the side to move there).
int BookLineRepeats(const SearchRecord* record, int ply, int wtm);

