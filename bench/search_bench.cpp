// One-thread search speed: the six positions of the "bench" command at their
// depths, from wiped hash tables, each searched iteration by iteration with
// the open window straight through the root search, and the nodes, time and
// nodes per second printed per position and in total. It measures the raw
// speed of the search code on one thread only: the engine never searches
// with the open window after the first iteration (its driver uses
// aspiration windows), and a parallel tree searched this way says nothing
// about the speed-up players get. The parallel speed-up through the engine's
// own path is bench/parallel_bench.cpp.
//
// Argument: "-d N" lowers every depth by N plies for a quicker run.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "base/record_setup.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/position.h"
#include "board/tables.h"
#include "control/root_moves.h"
#include "driver/startup.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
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
  uint64_t nodes;
  double seconds;
};

RunTotals RunAllPositions(int depth_cut) {
  shared->max_threads = 1;
  RunTotals totals{0, 0.0};
  for (const BenchPosition& p : BenchPositions()) {
    int value = 0;
    const int depth = p.depth - depth_cut > 1 ? p.depth - depth_cut : 1;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = SearchPosition(p, depth, &value);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totals.nodes += nodes;
    totals.seconds += seconds;
    std::printf("depth %2d  value %6d  nodes %12" PRIu64 "  time %8.3f s  nps %12.0f\n", depth, value, nodes, seconds,
                seconds > 0 ? nodes / seconds : 0.0);
  }
  std::printf("Total nodes: %" PRIu64 "\n", totals.nodes);
  std::printf("Total time: %.3f s\n", totals.seconds);
  std::printf("Nodes per second: %.0f\n", totals.seconds > 0 ? totals.nodes / totals.seconds : 0.0);
  return totals;
}

}  // namespace

int main(int argc, char** argv) {
  Initialize();
  int depth_cut = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
      depth_cut = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: search_bench [-d plies]  (the parallel speed-up: parallel_bench)\n");
      return 1;
    }
  }
  RunAllPositions(depth_cut);
  return 0;
}
