// Move-generator measuring commands: "perf" times generation and
// make/unmake on the game position; "perft" counts the leaves to a depth.
// The tool commands around their routines: "test", "analyze", "bench".
#include <cinttypes>
#include <cmath>
#include <cstdlib>

#include "base/input.h"
#include "base/output.h"
#include "board/apply.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "commands/handlers.h"
#include "platform/clock.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "tools/analysis.h"
#include "tools/bench.h"
#include "tools/test_suite.h"

namespace {

constexpr int kPerfLoops = 4000000;

// Waits for the millisecond clock to tick, so a timing starts on a tick.
uint64_t StartOnTick() {
  uint64_t first = MonotonicMilliseconds();
  while (MonotonicMilliseconds() == first) {
  }
  return MonotonicMilliseconds();
}

float SecondsSince(uint64_t start) { return static_cast<float>(MonotonicMilliseconds() - start) / 1000.0f; }

// Both measurements write into the root record's own move list from
// move_list_end[0]; nothing else is allocated or tested in the loops.
Move* GenerateAll(SearchRecord* root) {
  Move* cursor = GenerateCaptureMoves(root, 0, game_wtm, root->move_list_end[0]);
  cursor = GenerateQuietMoves(root, 0, game_wtm, cursor);
  root->move_list_end[1] = cursor;
  return cursor;
}

void PrintRate(const char* what, int total, float seconds) {
  PrintConsole("%s %d moves, time=%.2f seconds\n", what, total, seconds);
  long rate = seconds > 0.0f ? std::lround(static_cast<float>(total) / seconds) : 0;
  PrintConsole("%s %ld moves per second\n", what, rate);
}

}  // namespace

int PerfCommand(SearchRecord* root) {
  uint64_t start = StartOnTick();
  for (int i = 0; i < kPerfLoops; i++) GenerateAll(root);
  int moves = static_cast<int>(root->move_list_end[1] - root->move_list_end[0]);
  PrintRate("generated", moves * kPerfLoops, SecondsSince(start));

  start = StartOnTick();
  for (int i = 0; i < kPerfLoops; i++) {
    Move* end = GenerateAll(root);
    for (Move* move = root->move_list_end[0]; move < end; move++) {
      ApplyMove(root, 0, *move, game_wtm);
      RetractMove(root, 0, *move, game_wtm);
    }
  }
  moves = static_cast<int>(root->move_list_end[1] - root->move_list_end[0]);
  PrintRate("generated/made/unmade", moves * kPerfLoops, SecondsSince(start));
  return CommandDone;
}

int PerftCommand(SearchRecord* root) {
  uint64_t start = StartOnTick();
  if (token_count < 2) {
    PrintConsole("usage:  perftest <depth>\n");
    return CommandDone;
  }
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_list;
  int depth = std::atoi(token_args[1]);
  // The per-ply arrays of the record bound the depth (deepest move at ply 64).
  if (!LeafCountDepthFits(1, depth)) {
    PrintMasked(DISPLAY_GENERAL, "usage:  perft <maxply>\n");
    return CommandDone;
  }
  leaf_count = 0;
  leaf_count_incomplete = 0;
  CountLeafNodes(root, 1, depth, game_wtm);
  PrintConsole("total moves=%" PRIu64 "  time=%.2f\n", leaf_count, SecondsSince(start));
  if (leaf_count_incomplete)
    PrintMasked(PRINT_ALWAYS, "ERROR.  the move list ran out of room, the count is incomplete.\n");
  return CommandDone;
}

int TestCommand(SearchRecord*) {
  // A path keeps its slashes here.
  token_count = SplitTokens(command_line, token_args, " \t;=");
  if (SearchInProgress()) return CommandBusy;
  if (token_count < 2) {
    PrintConsole("usage:  test <filename> [exitcnt]\n");
    FlushConsole();
    return CommandDone;
  }
  if (token_count > 2) exitcnt = std::atoi(token_args[2]);
  RunTestSuite(token_args[1]);
  // Nothing of the test positions is taken for the game.
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  return CommandDone;
}

int AnalyzeCommand(SearchRecord*) {
  AnalyzeLoop();
  return CommandDone;
}

int BenchCommand(SearchRecord*) {
  RunBenchmark();
  return CommandDone;
}
