// The "bench" command: six fixed positions, each searched to a fixed depth
// from empty hash tables with the books out of use and only the time lines
// of the search shown, then the node total, the raw nodes per second and
// the elapsed search time. With one search thread the node total is the
// same on every run and machine: it is the engine's regression number. The
// engine is left in a new game with its settings as before.
#pragma once

#include <cstdint>
#include <span>

// One benchmark position: a FEN placement, the side to move, the castling
// field (null: no castling rights) and the search depth in plies.
struct BenchPosition {
  const char* placement;
  const char* side;
  const char* castling;
  int depth;
};

// The six positions of "bench", in their order.
std::span<const BenchPosition> BenchPositions();

// Runs the benchmark; the command processor calls it only while no search runs.
void RunBenchmark();

// The benchmark's work on a given list of positions (RunBenchmark passes its
// six), so the routine around the searches can be tried on small ones.
void RunBenchmarkOn(std::span<const BenchPosition> positions);

// The raw nodes per second of `nodes` searched in `centiseconds`; a time
// below one centisecond counts as one, so the rate is always defined.
double BenchNodeRate(uint64_t nodes, int32_t centiseconds);
