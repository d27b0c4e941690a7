/*
 * Holds a test position's answers and checks a move against them, reading at most
 * kMaxSolutionMoves entries even when solution_count is larger.
 */
#include "control/solution.h"

int32_t solution_count = 0;
int32_t solution_avoid = 0;
Move solution_moves[kMaxSolutionMoves] = {};

bool MatchesSolution(Move move) {
  if (solution_count <= 0) return solution_avoid != 0;
  const int count = solution_count < kMaxSolutionMoves ? solution_count : kMaxSolutionMoves;
  bool listed = false;
  for (int i = 0; i < count; ++i) listed = listed || solution_moves[i] == move;
  return solution_avoid ? !listed : listed;
}
