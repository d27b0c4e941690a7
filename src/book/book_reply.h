// The expected reply to a book move: among the moves of the side to move in
// the record's position (after the book move, made at ply 1), the one that
// book.bin holds with the highest play count, to be pondered on. Ties go to
// the move generated first; the start books play no part. Main thread only.
#pragma once

#include "records/types.h"

struct SearchRecord;

// The most played reply of `wtm` at ply 2 of `record`, or 0 when book.bin is
// closed or holds none. The position is as before on return; book_buffer
// holds the position's cluster.
Move MostPlayedBookReply(SearchRecord* record, int wtm);
