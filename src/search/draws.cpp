#include "search/draws.h"

int DetectRepetitionDraw(const SearchRecord* record, int ply, int wtm) {
  const int fifty = record->ply_status[ply].fifty_count;
  if (fifty > 99) return 1;
  // Only the positions since the last irreversible move can repeat; with
  // `wtm` to move they are every second ply, the newest two plies back.
  return CountRepetitions(record, wtm, (fifty + 1) / 2, 1);
}
