/*
 * Reads a move such as "e2e4" or "e7e8=Q" by looking it up among the candidate moves instead of
 * building it from the text. A result needs exactly one candidate with the same squares and
 * promotion; otherwise the answer is 0.
 */
#include "board/coord_read.h"

#include <cstring>

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/move_candidates.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kWorkSize = 128;

// The promotion a coordinate text demands: 0 none; 7, which no move has,
// for a character that names no piece.
int ReadPromotion(const char* work) {
  const char fifth = work[4];
  if (fifth == '\0' || fifth == ' ') return 0;
  const int type = PieceLetterType(fifth == '=' ? work[5] : fifth);
  // With 7 no candidate can match, so the text is refused as illegal instead of losing its
  // promotion unnoticed.
  return type < 0 ? 7 : type;
}

}  // namespace

Move ParseCoordinateMove(SearchRecord* record, char* text, int ply, int wtm, int silent, int use_ponder_list) {
  if (text[0] == '\0') return 0;
  record->ply_status[kScratchPly] = record->ply_status[ply];
  char work[kWorkSize];
  std::strncpy(work, text, kWorkSize - 1);
  // strncpy adds no terminator when the text fills all 127 characters.
  work[kWorkSize - 1] = '\0';
  if (std::strlen(work) < 4) {
    if (!silent) PrintMasked(PRINT_ALWAYS, "Illegal move: %s\n", text);
    return 0;
  }
  // "e2" gives rank 1 and file 4, both counted from 0.
  const int from = MakeSquare(work[1] - '1', work[0] - 'a');
  const int to = MakeSquare(work[3] - '1', work[2] - 'a');
  const int promotion = ReadPromotion(work);

  Move candidates[kMoveCandidateRoom];
  const int count = CollectMoveCandidates(record, wtm, use_ponder_list, candidates);
  int remaining = 0;
  Move found = 0;
  for (int i = 0; i < count; i++) {
    const Move move = candidates[i];
    if (move == 0 || Promote(move) != promotion || From(move) != from || To(move) != to) continue;
    // Moves from the ponder list are taken without this test.
    if (!use_ponder_list && !PassesLegalityTests(record, move, wtm, false)) continue;
    remaining++;
    found = move;
  }
  if (remaining == 1) return found;
  if (!silent) PrintMasked(PRINT_ALWAYS, "Illegal move: %s\n", text);
  return 0;
}
