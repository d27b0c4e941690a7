/*
 * Writes a search's reports from the shared record and the search record passed in. Lines are
 * mostly assembled piece by piece through PrintMasked under a display flag, with helpers supplying
 * the bound mark and the move number. The fail-high and fail-low reports read entry 0 of the root
 * list, so its status must be updated before either is called. The fail-high report also replaces
 * summary_text and sends it as a kibitz, and the closing statistics change two counters in the
 * record.
 */
#include "control/search_stats.h"

#include <cinttypes>
#include <cstdio>

#include "base/clock.h"
#include "base/kibitz.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/san_write.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

// The header stands above lines of both kinds: fail highs are printed under DISPLAY_CHANGES, fail
// lows under DISPLAY_VARIATION.
constexpr int kHeaderMask = DISPLAY_CHANGES | DISPLAY_VARIATION;
constexpr int kSmpBlockCount = 512;

// How far a bound has been opened, seen from White's side: "1" by 100, "3"
// by 300 in all, "M" when open; `up` is true when the mark shows a gain for White.
const char* FailMark(int32_t status, int32_t second_bit, int32_t third_bit, bool up) {
  // The widest opening is tested first, so a status with both bits set shows M. With neither set
  // the mark falls back to 1, which is why the first bit is not passed in.
  if (status & third_bit) return up ? "+M" : "-M";
  if (status & second_bit) return up ? "+3" : "-3";
  return up ? "+1" : "-1";
}

// "%d. " and, with Black to move, "... " before a root move.
void PrintMoveNumber(int mask, int wtm) {
  if (!(shared->display_flags & DISPLAY_MOVENUM)) return;
  PrintMasked(mask, "%d. ", shared->move_number.load());
  if (wtm != 1) PrintMasked(mask, "... ");
}

// The cast suits the time formatters; `from` must not lie after `to`, since a negative difference
// would become a huge unsigned time.
inline uint32_t Elapsed(int from, int to) { return static_cast<uint32_t>(ElapsedCentiseconds(from, to)); }

inline uint64_t Count(int64_t counter) { return static_cast<uint64_t>(counter); }

}  // namespace

void PrintSearchHeader(int first_iteration) {
  PrintMasked(kHeaderMask, "              depth   time  score   variation (%d)\n", first_iteration);
}

void PrintNoMovesLines() {
  PrintMasked(kHeaderMask, "              depth   time  score   variation\n");
  PrintMasked(kHeaderMask, "                                    (no moves)\n");
}

void PrintIterationBanner(int iteration) {
  PrintConsole("==================================\n");
  PrintConsole("=      search iteration %2d       =\n", iteration);
  PrintConsole("==================================\n");
}

void PrintFailHighLine(SearchRecord* record, int wtm, int value) {
  const int32_t status = shared->root_list[0].status;
  // Uses the stored end_time, so the caller must have set it for this fail high; PrintFailLowLine
  // reads the clock itself.
  const uint32_t elapsed = Elapsed(shared->start_time, shared->end_time);
  const int iteration = shared->iteration_number;
  // A fail high is good for the side to move, so with Black to move it carries a minus:
  // FAIL_HIGH_2 then shows as -3.
  PrintMasked(DISPLAY_CHANGES, "               %2i   %s     %2s   ", iteration, FormatTimeWide(elapsed),
              FailMark(status, FAIL_HIGH_2, FAIL_HIGH_3, wtm == 1));
  PrintMoveNumber(DISPLAY_CHANGES, wtm);
  char move_text[kSanTextSize];
  // The move text is kept in a local copy because both the console line and the summary need it.
  CopyBounded(move_text, sizeof move_text, MoveToSan(record, 1, wtm, record->pv[1].path[1]));
  PrintMasked(DISPLAY_CHANGES, "%s!!\n", move_text);

  char* summary = shared->summary_text;
  const int size = sizeof shared->summary_text;
  int length = 0;
  summary[0] = '\0';
  if (shared->display_flags & DISPLAY_MOVENUM) {
    // The length written here is where the move is appended. At move 12 with Black to play Nf6 the
    // summary becomes " 12. ... Nf6!!"; without move numbers it is just " Nf6!!".
    length = std::snprintf(summary, size, " %d.%s", shared->move_number.load(), wtm != 1 ? " ..." : "");
  }
  std::snprintf(summary + length, size - length, " %s!!", move_text);
  SendKibitz(KibitzNewBest, wtm, iteration, static_cast<int>(elapsed), value, record->node_count, record->egtb_hits,
             summary);
}

void PrintFailLowLine(SearchRecord* record, int wtm) {
  const int32_t status = shared->root_list[0].status;
  const uint32_t elapsed = Elapsed(shared->start_time, ClockCentiseconds());
  // The sign test is the reverse of the fail-high one: a fail low hurts the side to move, so Black
  // failing low shows a plus.
  PrintMasked(DISPLAY_VARIATION, "               %2i   %s     %2s   ", static_cast<int>(shared->iteration_number),
              FormatTimeWide(elapsed), FailMark(status, FAIL_LOW_2, FAIL_LOW_3, wtm != 1));
  PrintMoveNumber(DISPLAY_VARIATION, wtm);
  PrintMasked(DISPLAY_VARIATION, "%s\n", MoveToSan(record, 1, wtm, shared->root_list[0].move));
}

void PrintRootNodeTable(SearchRecord* record, int wtm, const int32_t* fail_bits) {
  PrintMasked(DISPLAY_GENERAL, "       move       nodes      hi/low   reduce\n");
  uint64_t total = 0;
  for (int i = 0; i < shared->root_count; ++i) {
    const RootMoveEntry& entry = shared->root_list[i];
    // The hi and low columns come from the saved bits and may both be 1, while reduce is read from
    // the entry's present status.
    const int high = (fail_bits[i] & (FAIL_HIGH_1 | FAIL_HIGH_2 | FAIL_HIGH_3)) ? 1 : 0;
    const int low = (fail_bits[i] & (FAIL_LOW_1 | FAIL_LOW_2 | FAIL_LOW_3)) ? 1 : 0;
    const int reduce = (entry.status & MAY_REDUCE) ? 1 : 0;
    const uint64_t nodes = entry.nodes;
    PrintMasked(DISPLAY_GENERAL, " %10s  %10" PRIu64 "       %d   %d     %d\n", MoveToSan(record, 1, wtm, entry.move),
                nodes, high, low, reduce);
    total += nodes;
  }
  // The total has its own flag, DISPLAY_NODES, unlike the rows above it.
  PrintMasked(DISPLAY_NODES, "      total  %10" PRIu64 "\n", total);
}

void PrintSearchStatistics(SearchRecord* record) {
  // The increments stay in the record, so a second call would count one more cut-off again.
  record->cutoff_count++;
  record->first_move_cutoffs++;
  // Whole percent, rounded down: no cut-offs at all gives 1 * 100 / 1 = 100, and 1 first-move
  // cut-off out of 2 gives 2 * 100 / 3 = 66.
  const uint64_t first_share = Count(record->first_move_cutoffs) * 100 / Count(record->cutoff_count);
  // A pawn value of 0 would divide by zero: show the balance in centipawns
  // over 100 instead.
  const int pawn = pawn_value != 0 ? pawn_value : 100;

  // The balance is cut to whole pawns toward zero: with a pawn value of 100, both 250 and 299 show
  // as 2, and -250 as -2.
  PrintMasked(DISPLAY_STATS, "              time=%s  mat=%d",
              FormatTimeCompact(Elapsed(shared->start_time, shared->end_time)),
              record->pos.material_evaluation / pawn);
  PrintMasked(DISPLAY_STATS, "  n=%" PRIu64, record->node_count.load());
  PrintMasked(DISPLAY_STATS, "  fh=%u%%", static_cast<unsigned>(first_share));
  PrintMasked(DISPLAY_STATS, "  nps=%s\n", FormatKiloMega(static_cast<uint32_t>(shared->nodes_per_second)));

  PrintMasked(DISPLAY_EXTSTATS, "              ext-> check=%s ", FormatKiloMega(Count(record->check_extensions)));
  PrintMasked(DISPLAY_EXTSTATS, "1rep=%s ", FormatKiloMega(Count(record->one_reply_extensions)));
  PrintMasked(DISPLAY_EXTSTATS, "mate=%s ", FormatKiloMega(Count(record->mate_threat_extensions)));
  PrintMasked(DISPLAY_EXTSTATS, "pp=%s ", FormatKiloMega(Count(record->passed_pawn_extensions)));
  PrintMasked(DISPLAY_EXTSTATS, "reduce=%s", FormatKiloMega(Count(record->reductions_tried)));
  PrintMasked(DISPLAY_EXTSTATS, "/%s\n", FormatKiloMega(Count(record->reductions_done)));
  PrintMasked(DISPLAY_EXTSTATS, "              predicted=%d  evals=%s  50move=%d", predicted_moves,
              FormatKiloMega(Count(record->evaluations)), static_cast<int>(record->ply_status[0].fifty_count));
  PrintMasked(DISPLAY_EXTSTATS, "  EGTBprobes=%s", FormatKiloMega(Count(record->egtb_probes)));
  PrintMasked(DISPLAY_EXTSTATS, "  hits=%s\n", FormatKiloMega(Count(record->egtb_hits)));
  // The data figure sets the blocks used against kSmpBlockCount, a constant of this file that must
  // be kept in step by hand.
  PrintMasked(DISPLAY_EXTSTATS, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ",
              static_cast<int>(shared->smp_splits), static_cast<int>(shared->smp_aborts),
              static_cast<int>(shared->max_blocks_used), kSmpBlockCount);
  PrintMasked(DISPLAY_EXTSTATS, "elap=%s\n", FormatTimeCompact(static_cast<uint32_t>(shared->elapsed_time)));
}
