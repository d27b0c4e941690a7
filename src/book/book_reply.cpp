#include "book/book_reply.h"

#include "board/movegen.h"
#include "book/book_file.h"
#include "records/globals.h"
#include "records/search_record.h"

namespace {

// The replies are made at ply 2, behind the book move at ply 1.
constexpr int kReplyPly = 2;

// Every pseudo-legal move of one side fits.
Move reply_moves[kMaxGeneratedMoves];

}  // namespace

Move MostPlayedBookReply(SearchRecord* record, int wtm) {
  if (book_file == nullptr) return 0;
  if (LoadBookCluster(book_file, record->pos.hash_key) == 0) return 0;
  Move* end = GenerateCaptureMoves(record, kReplyPly, wtm, reply_moves);
  end = GenerateQuietMoves(record, kReplyPly, wtm, end);
  // A count of 0 still beats no record at all.
  int64_t best_count = -1;
  Move best = 0;
  for (const Move* move = reply_moves; move < end; move++) {
    const int found = FindBookRecord(ComputeBookKey(record, kReplyPly, *move, wtm));
    if (found < 0) continue;
    const int64_t count = BookCountOf(book_buffer[found].status);
    if (count > best_count) {
      best_count = count;
      best = *move;
    }
  }
  return best;
}
