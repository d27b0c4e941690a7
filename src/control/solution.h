// The answer list of the current test-suite position and the test the
// iterative-deepening driver makes against it after each iteration.
//
// Who writes what: the main thread only: the suite runners (tools/) set the
// answers before each position's search, which reads them on thread 0.
#pragma once

#include <cstdint>

#include "records/types.h"

constexpr int kMaxSolutionMoves = 16;

// Set by the test-suite runners; empty (count 0, avoid 0) outside a test run.
extern int32_t solution_count;
extern int32_t solution_avoid;  // the listed moves are to be avoided
extern Move solution_moves[kMaxSolutionMoves];

// True when `move` answers the current test position: it is among the listed
// moves, or, with solution_avoid set, it is not. With no list the answer is
// solution_avoid itself, so outside a test run always false.
bool MatchesSolution(Move move);
