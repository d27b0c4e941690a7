// Fixed-depth search benchmark: the six positions of the "bench" command at
// their depths, from wiped hash tables. Each position is searched iteration
// by iteration with the open window (the iterative-deepening driver with its
// aspiration windows is not used here), and the nodes, time and nodes per
// second are printed per position and in total.
//
// Arguments: thread counts to run one after another (default 1), e.g.
// "search_bench 1 2 4 8"; with more than one count the summary gives each
// count's time to depth and speed against the first. "-d N" lowers every
// depth by N plies for a quicker run.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "control/root_moves.h"
#include "base/clock.h"
#include "records/globals.h"
#include "base/record_setup.h"
#include "records/shared.h"
#include "driver/startup.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "search/helpers.h"
#include "records/search_record.h"
#include "search/root_search.h"
#include "search/trans_table.h"
#include "search/tt.h"
#include "tools/bench.h"

namespace {

// The start-up steps the search needs, without files or messages.
void Initialize() {
  StartupWithoutFiles();
  batch_mode = 1;
  shared->display_flags = 0;
}

uint64_t SearchPosition(const BenchPosition& p, int depth, int* value) {
  const char* fields[3] = {p.placement, p.side, p.castling};
  SearchRecord* root = RootRecord();
  ParseFenPosition(root, p.castling ? 3 : 2, fields, 0);
  root->ply_status[1] = root->ply_status[0];
  WipeHashTables();
  ClearTransTable();
  previous_pv.depth = 0;
  previous_pv.pathl = 0;
  shared->hash_age = 1;
  shared->root_side = game_wtm;
  shared->stop_now = 0;
  shared->stop_on_time = 0;
  shared->poll_countdown = shared->poll_interval_nodes;
  // As the "bench" command: a fixed 15 minutes per search, so only the
  // depth ends it.
  shared->search_time_limit = 90000;
  shared->time_limit = 90000;
  shared->hard_time_limit = 90000;
  shared->start_time = ClockCentiseconds();
  root->node_count = 0;
  shared->smp_splits = 0;
  shared->smp_aborts = 0;
  shared->previous_root_best = -32769;
  BuildRootMoves(game_wtm);
  shared->thread_work[0] = root;
  for (int iteration = 1; iteration <= depth; ++iteration) {
    shared->iteration_number = iteration;
    shared->root_lower = -32769;
    shared->root_upper = 32769;
    shared->root_best = -32769;
    for (int i = 0; i < shared->root_count; ++i) shared->root_list[i].status &= MAY_REDUCE;
    if (shared->root_count > 0) shared->root_list[0].status &= ~MAY_REDUCE;
    *value = SearchRootNode(root, -32769, 32769, game_wtm, 4 * iteration + 2);
    if (shared->stop_now) break;
    shared->previous_root_best = *value;
  }
  return root->node_count;
}


struct RunTotals {
  int threads;
  uint64_t nodes;
  double seconds;
};

RunTotals RunAllPositions(int threads, int depth_cut) {
  shared->max_threads = threads;
  StartHelperThreads();
  std::printf("threads %d\n", threads);
  RunTotals totals{threads, 0, 0.0};
  for (const BenchPosition& p : BenchPositions()) {
    int value = 0;
    const int depth = p.depth - depth_cut > 1 ? p.depth - depth_cut : 1;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = SearchPosition(p, depth, &value);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totals.nodes += nodes;
    totals.seconds += seconds;
    std::printf("depth %2d  value %6d  nodes %12" PRIu64 "  time %8.3f s  nps %12.0f  splits %d\n", depth, value,
                nodes, seconds, seconds > 0 ? nodes / seconds : 0.0, static_cast<int>(shared->smp_splits));
  }
  std::printf("Total nodes: %" PRIu64 "\n", totals.nodes);
  std::printf("Total time: %.3f s\n", totals.seconds);
  std::printf("Nodes per second: %.0f\n\n", totals.seconds > 0 ? totals.nodes / totals.seconds : 0.0);
  StopAllHelperThreads();
  return totals;
}

}  // namespace

int main(int argc, char** argv) {
  Initialize();
  std::vector<int> counts;
  int depth_cut = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
      depth_cut = std::atoi(argv[++i]);
    } else {
      const int threads = std::atoi(argv[i]);
      if (threads >= 1 && threads <= kMaxThreads) counts.push_back(threads);
    }
  }
  if (counts.empty()) counts.push_back(1);
  std::vector<RunTotals> runs;
  for (int threads : counts) runs.push_back(RunAllPositions(threads, depth_cut));
  if (runs.size() > 1) {
    std::printf("threads  time to depth  speedup  nodes per second  nps ratio\n");
    for (const RunTotals& run : runs) {
      const double nps = run.seconds > 0 ? run.nodes / run.seconds : 0.0;
      const double base_nps = runs[0].seconds > 0 ? runs[0].nodes / runs[0].seconds : 1.0;
      std::printf("%7d  %11.3f s  %6.2fx  %16.0f  %8.2fx\n", run.threads, run.seconds,
                  run.seconds > 0 ? runs[0].seconds / run.seconds : 0.0, nps, nps / base_nps);
    }
  }
  return 0;
}
