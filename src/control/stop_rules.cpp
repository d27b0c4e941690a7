#include "control/stop_rules.h"

#include <cstdint>
#include <cstdio>

#include "base/clock.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/smp.h"

namespace {

constexpr int32_t kFailLowBits = FAIL_LOW_1 | FAIL_LOW_2 | FAIL_LOW_3;
constexpr int kProgressInterval = 1500;  // centiseconds between progress lines
constexpr int kClockReserve = 500;       // centiseconds that must stay on the clock

// How far the root score may fall from the last iteration's and still count
// as steady (further when it is still clearly winning), how far it may fall
// once the extra time is spent, and the score above which a winning side
// stops looking for more.
constexpr int kSteadyDrop = 24;
constexpr int kSteadyDropWhenWinning = 50;
constexpr int kWinningScore = 350;
constexpr int kToleratedDrop = 67;
constexpr int kClearlyWonScore = 550;
// Extra time for a score in trouble: up to 2.5 targets while the clock
// allows it, 7 targets at the most.
constexpr int kTroubleTimeNumerator = 5;
constexpr int kTroubleTimeDenominator = 2;
constexpr int kTroubleTimeLimit = 7;

int CountTakenRootMoves() {
  int taken = 0;
  for (int i = 0; i < shared->root_count; ++i) {
    if (shared->root_list[i].status & TAKEN) ++taken;
  }
  return taken;
}

// Written straight to the console and overwritten by the next output, so it
// is neither masked nor logged.
void PrintProgressLine(const SearchRecord* record, int elapsed) {
  SpinLock(shared->lock_io);
  PrintConsole(shared->pondering ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ",
              static_cast<int>(shared->iteration_number), FormatTimeWide(static_cast<uint32_t>(elapsed)),
              record->root_progress_text);
  const int flags = shared->display_flags;
  if ((flags & DISPLAY_MOVES) && (flags & DISPLAY_MOVENUM)) {
    PrintConsole("%d. ", shared->move_number.load());
    if (shared->root_side != 1) PrintConsole("... ");
  }
  PrintConsole("%s(%snps)             \r", record->root_move_text,
              FormatKiloMega(static_cast<uint32_t>(shared->nodes_per_second)));
  FlushConsole();
  SpinUnlock(shared->lock_io);
}

// The rules once the target time is spent, from the course of the root score.
int StopAfterTarget(int elapsed, int target, int between_moves, int taken) {
  const int value = shared->root_best;
  const int previous = shared->previous_root_best;
  const bool failed_low = (shared->root_list[0].status & kFailLowBits) != 0;
  const int64_t e = elapsed;
  const int64_t t = target;

  // The best move of the last iteration is still being searched without trouble.
  if (value == shared->root_lower && !failed_low && taken == 1) return 1;

  // A steady score: stop at the next boundary, at once after twice the target.
  if ((value >= previous - kSteadyDrop && !failed_low) ||
      (value > kWinningScore && value >= previous - kSteadyDropWhenWinning)) {
    return e > 2 * t ? 1 : between_moves;
  }

  // A score in trouble buys time while the clock allows it.
  const int clock = shared->engine_clock;
  if (kTroubleTimeNumerator * t > kTroubleTimeDenominator * e && e + kClockReserve < clock) return 0;
  if (value >= previous - kToleratedDrop && !failed_low) return between_moves;
  if (value > kClearlyWonScore) return between_moves;
  if (e >= kTroubleTimeLimit * t) return 1;
  if (e + kClockReserve >= clock) return 1;
  return 0;
}

}  // namespace

int ShouldStopForTime(SearchRecord* record, int between_moves) {
  // Node limit; a single legal move needs no deep search.
  const int node_limit = search_node_limit;
  // Every thread's nodes count against the limit, not only the polling one's.
  if (node_limit != 0 && SearchNodeTotal() >= static_cast<uint64_t>(static_cast<uint32_t>(node_limit))) return 1;
  if (shared->root_count == 1 && !shared->book_search && !annotate_mode && !shared->pondering &&
      shared->iteration_number > 4) {
    return 1;
  }

  // While only the first root move has been picked there is no boundary
  // to wait for.
  const int taken = CountTakenRootMoves();
  if (taken == 1) between_moves = 1;

  // The first two iterations stop only at the absolute limit, which matters
  // only when the clock is nearly gone (the best move so far is played).
  // Then the progress line when due.
  const int elapsed = ElapsedCentiseconds(shared->start_time, ClockCentiseconds());
  if (shared->iteration_number <= 2) {
    return shared->thinking && !shared->pondering && !analyze_mode && elapsed > shared->hard_time_limit ? 1 : 0;
  }
  if (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int>(shared->noise_level))) < record->node_count &&
      (shared->display_flags & DISPLAY_MOVES) && elapsed > shared->next_progress_time) {
    PrintProgressLine(record, elapsed);
    shared->next_progress_time = elapsed / kProgressInterval * kProgressInterval + kProgressInterval;
  }

  // Time never ends a ponder or analysis search; the absolute limit
  // ends every other; an easy move needs a third of the target.
  if (shared->pondering || analyze_mode) return 0;
  const int target = shared->time_limit;
  if (elapsed > shared->hard_time_limit) return 1;
  if (shared->easy_move && shared->search_time_limit == 0 && target > 100 && elapsed >= target / 3) return 1;
  if (elapsed < target) return 0;
  if (shared->search_time_limit != 0) return 1;

  // The tests against the target time.
  return StopAfterTarget(elapsed, target, between_moves, taken);
}
