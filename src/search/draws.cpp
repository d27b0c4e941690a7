#include "search/draws.h"

#include "records/search_record.h"

int DetectRepetitionDraw(const SearchRecord* record, int ply, int wtm) {
  const int fifty = record->ply_status[ply].fifty_count;
  if (fifty > 99) return 1;
  // Only the positions since the last irreversible move can repeat; with
  // `wtm` to move they are every second ply, the newest two plies back.
  const uint64_t key = record->pos.hash_key;
  int count = record->repetition_count[wtm];
  if (count > kRepetitionCapacity) count = kRepetitionCapacity;
  int examined = (fifty + 1) / 2;
  for (int i = count - 1; i >= 0 && examined > 0; --i, --examined) {
    if (record->repetition_list[wtm][i] == key) return 1;
  }
  return 0;
}
