#include "search/root_pick.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/kibitz.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/san_write.h"
#include "control/poll.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int32_t kFailHighBits = FAIL_HIGH_1 | FAIL_HIGH_2 | FAIL_HIGH_3;

// The first root move failed low and nothing has raised the root alpha: the
// driver re-searches it with a lower window before looking at the others.
bool FirstMoveFailedLow() {
  int taken = 0;
  for (int i = 0; i < shared->root_count; ++i) {
    if (shared->root_list[i].status & TAKEN) ++taken;
  }
  const int32_t first = shared->root_list[0].status;
  return taken == 1 && (first & TAKEN) && shared->root_best == shared->root_lower && (first & kFailHighBits) == 0;
}

// The one-line display of the root move about to be searched, overwritten by
// the next one (it ends in a carriage return and is not logged).
void ShowRootProgress(SearchRecord* owner, SearchRecord* searcher, int wtm, int index) {
  SpinLock(shared->lock_io);
  std::snprintf(searcher->root_progress_text, sizeof searcher->root_progress_text, "%d/%d", index + 1,
                shared->root_count);
  const int now = ClockCentiseconds();
  shared->end_time = now;
  const uint32_t elapsed = static_cast<uint32_t>(ElapsedCentiseconds(shared->start_time, now));
  PrintConsole(shared->pondering ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ",
              static_cast<int>(shared->iteration_number), FormatTimeWide(elapsed), searcher->root_progress_text);
  const int flags = shared->display_flags;
  if ((flags & DISPLAY_MOVES) && (flags & DISPLAY_MOVENUM)) {
    PrintConsole("%d. ", shared->move_number.load());
    if (wtm != 1) PrintConsole("... ");
  }
  const char* text = MoveToSan(owner, 1, wtm, owner->current_move[1]);
  std::snprintf(searcher->root_move_text, sizeof searcher->root_move_text, "%-8s", text);
  const uint64_t divisor = elapsed < 2 ? 1 : elapsed;
  const uint64_t rate = owner->node_count * 100 / divisor;
  shared->nodes_per_second = rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  PrintConsole("%s", searcher->root_move_text);
  PrintConsole("(%snps)             \r", FormatKiloMega(static_cast<uint32_t>(shared->nodes_per_second)));
  FlushConsole();
  SpinUnlock(shared->lock_io);
}

}  // namespace

int PickNextRootMove(SearchRecord* owner, SearchRecord* searcher, int wtm) {
  // The clock is checked at every root move, where stopping costs nothing.
  shared->stop_on_time += ShouldStopForTime(owner, 1);
  if (shared->stop_on_time != 0) return 0;

  // A single legal move needs no deep search.
  if (!annotate_mode && !shared->pondering && !shared->book_search && shared->root_count == 1 &&
      shared->iteration_number >= 5) {
    shared->stop_now = 1;
    return 0;
  }

  // While the first move's fail low is unresolved, no other move is handed out.
  if (FirstMoveFailedLow()) return 0;

  // The first untaken entry; "search <move>" passes over every other move.
  int index = 0;
  for (; index < shared->root_count; ++index) {
    RootMoveEntry& entry = shared->root_list[index];
    if (entry.status & TAKEN) continue;
    if (search_move != 0 && entry.move != search_move) {
      entry.status |= TAKEN;
      continue;
    }
    break;
  }
  if (index >= shared->root_count) return 0;

  RootMoveEntry& picked = shared->root_list[index];
  owner->current_move[1] = picked.move;
  owner->root_move_index = index;
  picked.status |= TAKEN;

  // The one-line progress display, once the search is past the noise level.
  if (static_cast<uint64_t>(static_cast<uint32_t>(shared->noise_level)) < owner->node_count &&
      (shared->display_flags & DISPLAY_MOVES)) {
    ShowRootProgress(owner, searcher, wtm, index);
  }

  // Tell the root search whether the move may be reduced.
  return (picked.status & MAY_REDUCE) ? 8 : 1;
}

void RecordRootImprovement(SearchRecord* record, int value, int beta, int move_on_board) {
  // Whether output may now rise above the noise level.
  if (shared->output_above_noise != 1 &&
      static_cast<uint64_t>(static_cast<uint32_t>(shared->noise_level)) < record->node_count) {
    shared->output_above_noise = 1;
  } else if (shared->output_above_noise != 1) {
    shared->output_above_noise = 0;
  }
  if (shared->stop_now) return;
  shared->best_move_depth = shared->iteration_number;
  PvLine& line = record->pv[1];

  if (move_on_board) {
    // The improving move goes to the front; the easy-move verdict is void.
    // Under the root record's lock: while the root is split, other threads
    // pick moves and write node counts in the same list.
    const Move move = record->current_move[1];
    SpinLock(RootRecord()->lock);
    int index = 0;
    while (index < shared->root_count && shared->root_list[index].move != move) ++index;
    if (index > 0 && index < shared->root_count) {
      const RootMoveEntry improved = shared->root_list[index];
      for (int i = index; i > 0; --i) shared->root_list[i] = shared->root_list[i - 1];
      shared->root_list[0] = improved;
      shared->easy_move = 0;
    }
    SpinUnlock(RootRecord()->lock);
  } else {
    // No root move at all: the line is empty.
    line.pathl = 0;
    line.end_kind = 0;
    line.depth = static_cast<uint8_t>(shared->iteration_number.load());
  }

  // The time, then the improved line or the fail high shown.
  const int now = ClockCentiseconds();
  shared->end_time = now;
  const int elapsed = ElapsedCentiseconds(shared->start_time, now);
  if (value < beta) {
    if (move_on_board) {
      const Move shown = line.path[1];
      RetractMove(record, 1, shown, shared->root_side);
      ShowVariation(record, KibitzNewBest, shared->root_side, elapsed, value, &line);
      ApplyMove(record, 1, shown, shared->root_side);
    } else {
      ShowVariation(record, KibitzNewBest, shared->root_side, elapsed, value, &line);
    }
  } else if (line.path[1] != record->current_move[1]) {
    line.path[1] = record->current_move[1];
    line.pathl = 1;
    line.depth = static_cast<uint8_t>(shared->iteration_number.load());
    line.end_kind = 0;
  }

  // The driver always finds the current best line in its own record.
  record->pv[0] = line;
  RootRecord()->pv[0] = line;
}
