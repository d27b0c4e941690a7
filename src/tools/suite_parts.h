// What the two test-suite runners (the own format, tools/test_suite.h, and
// EPD, tools/epd_suite.h) share: the reading of a position's solution moves,
// the search of one test position with its verdict line, the running totals
// and their summary, and the framed banner of a title or an id.
#pragma once

#include <cstdint>

// The running totals of one test command.
struct SuiteTotals {
  int32_t right = 0;
  int32_t wrong = 0;
  uint64_t nodes = 0;
  float depth_sum = 0.0f;  // iterations at which the searches ended
  int32_t time = 0;        // centiseconds
};

// Reads the words from the second on (token_args, token_count) as solution
// moves of the game position into solution_moves and prints the list.
// `read_marks` 1: a trailing "?" makes the list moves to avoid, "!" right
// moves. The caller empties the list and sets solution_avoid first. Words
// that are no legal move are reported with the board and skipped; moves
// beyond the list's room are refused with a message.
void ReadSolutionMoves(int read_marks);

// Searches the game position as a test position from empty hash tables,
// adds to `totals` and prints the verdict line. A position without a legal
// move counts with its one node, no iteration and no time, and is judged on
// the absent move (right only for a list of moves to avoid).
void SearchTestPosition(SuiteTotals* totals);

// The summary block; nothing when no position was searched.
void PrintTestSummary(const SuiteTotals& totals);

// The framed banner of a title or an EPD id: a line of 70 "=", "! ", `text`
// (which ends in a blank), blanks up to column 69 (straight to standard
// output, so the log copy lacks them), "!", and the "=" line again. A text
// wider than 67 columns pushes the "!" to the right.
void PrintFramedBanner(const char* text);
