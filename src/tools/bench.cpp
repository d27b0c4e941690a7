/*
 * Runs a list of positions through the engine's own test search and reports totals over the whole
 * list, not per position. The searches share the root record and the global limits, so the routine
 * works in three stages: save the settings and set the books aside, set up and search each entry
 * while adding up nodes and time, then print and put everything back.
 */
#include "tools/bench.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "base/input.h"
#include "base/output.h"
#include "board/fen.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "tools/tool_session.h"

namespace {

constexpr std::array<BenchPosition, 6> kBenchPositions = {{
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 13},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 13},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 16},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 13},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 14},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 13},
}};

constexpr int kBenchSearchTime = 90000;  // centiseconds: 15 minutes a position
constexpr double kCentisecondsPerSecond = 100.0;

}  // namespace

double BenchNodeRate(uint64_t nodes, int32_t centiseconds) {
  // The clamp keeps the divisor above zero: 0 centiseconds becomes 1, or 0.01 s. For 5,000,000
  // nodes in 250 centiseconds the divisor is 2.5 and the rate 2,000,000.
  const int32_t time = centiseconds < 1 ? 1 : centiseconds;
  return static_cast<double>(nodes) / (time / kCentisecondsPerSecond);
}

std::span<const BenchPosition> BenchPositions() { return kBenchPositions; }

void RunBenchmark() { RunBenchmarkOn(kBenchPositions); }

void RunBenchmarkOn(std::span<const BenchPosition> positions) {
  SearchRecord* root = RootRecord();
  // Saved before the first write, because the loop overwrites the depth limit for each entry and
  // the other two are replaced just below.
  const int saved_depth_limit = search_depth_limit;
  const int saved_time_limit = shared->search_time_limit;
  const int saved_display = shared->display_flags;
  const BookHandles books = SetBooksAside();
  shared->search_time_limit = kBenchSearchTime;
  shared->display_flags = DISPLAY_TIME;
  uint64_t total_nodes = 0;
  int32_t total_time = 0;

  PrintMasked(PRINT_ALWAYS, "Running benchmark. . .\n");
  for (const BenchPosition& entry : positions) {
    PrintConsole(".");
    FlushConsole();
    const char* fields[3] = {entry.placement, entry.side, entry.castling};
    // The field count keeps a null castling pointer from being passed as a field: with 2, the
    // third element is left out.
    ParseFenPosition(root, entry.castling != nullptr ? 3 : 2, fields, 0);
    search_depth_limit = entry.depth;
    SearchAsTestPosition();
    total_time += shared->engine_end_time - shared->engine_start_time;
    total_nodes += root->node_count;
  }
  PrintConsole("\n");
  FlushConsole();

  const double seconds = total_time / kCentisecondsPerSecond;
  PrintMasked(PRINT_ALWAYS, "Total nodes: %" PRIu64 "\n", total_nodes);
  PrintMasked(PRINT_ALWAYS, "Raw nodes per second: %f\n", BenchNodeRate(total_nodes, total_time));
  PrintMasked(PRINT_ALWAYS, "Total elapsed time: %f\n", seconds);

  exitcnt = 99;
  shared->display_flags = saved_display;
  ReturnInputToConsole();
  search_depth_limit = saved_depth_limit;
  PutBooksBack(books);
  shared->search_time_limit = saved_time_limit;
  ResetForNewGame(0);
}
