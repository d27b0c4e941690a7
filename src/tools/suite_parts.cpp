/*
 * Carries one test position from its answer words to its verdict, and a whole run to its summary.
 * ReadSolutionMoves fills the global solution list, SearchTestPosition searches the game position
 * and compares the chosen move with that list, and PrintTestSummary turns the totals into averages
 * and rates. The list must therefore be read after the position is set up and before the search,
 * and one SuiteTotals must live through the whole run.
 */
#include "tools/suite_parts.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/display.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "control/solution.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "tools/tool_session.h"

namespace {

constexpr int kFrameWidth = 70;
// The "! " in front and the "!" behind take the other 3 of the 70 columns.
constexpr int kBannerTextColumns = 67;

void PrintFrameLine() {
  char line[kFrameWidth + 2];
  std::memset(line, '=', kFrameWidth);
  line[kFrameWidth] = '\n';
  line[kFrameWidth + 1] = '\0';
  PrintMasked(PRINT_ALWAYS, "%s", line);
}

// The product is formed in 64 bits so that it cannot overflow. The quotient is cut, not rounded: 1
// and 2 of 3 give 33 and 66, which do not add up to 100. `whole` must not be 0.
int PercentOf(int part, int whole) { return static_cast<int>(int64_t{part} * 100 / whole); }

}  // namespace

void PrintFramedBanner(const char* text) {
  PrintFrameLine();
  PrintMasked(PRINT_ALWAYS, "! %s", text);
  for (int width = static_cast<int>(std::strlen(text)); width < kBannerTextColumns; width++) PrintConsole(" ");
  PrintMasked(PRINT_ALWAYS, "!\n");
  PrintFrameLine();
}

void ReadSolutionMoves(int read_marks) {
  SearchRecord* root = RootRecord();
  PrintMasked(PRINT_ALWAYS, "solution ");
  for (int i = 1; i < token_count; i++) {
    char* word = token_args[i];
    const size_t length = std::strlen(word);
    // The mark is cut off in the token itself before the move is parsed. It sets one flag for the
    // whole list, so the last mark read decides.
    if (read_marks && length > 0) {
      if (word[length - 1] == '?') {
        solution_avoid = 1;
        word[length - 1] = '\0';
      } else if (word[length - 1] == '!') {
        solution_avoid = 0;
        word[length - 1] = '\0';
      }
    }
    const Move move = ParseSanMove(root, word, 0, game_wtm, 0, 0);
    if (move == 0) {
      const PositionRecord position = root->pos;
      PrintBoard(stdout, &position);
      continue;
    }
    // Tested after parsing, so a word that names no move gets the board even when the list is
    // full.
    if (solution_count >= kMaxSolutionMoves) {
      PrintMasked(PRINT_ALWAYS, "ERROR.  more than %d solution moves, %s ignored.\n", kMaxSolutionMoves, word);
      continue;
    }
    solution_moves[solution_count++] = move;
    PrintMasked(PRINT_ALWAYS, "%d. %s", static_cast<int>(solution_count), MoveToSan(root, 0, game_wtm, move));
    PrintMasked(PRINT_ALWAYS, "%s", solution_avoid ? "? " : "  ");
  }
  PrintMasked(PRINT_ALWAYS, "\n");
}

void SearchTestPosition(SuiteTotals* totals) {
  SearchRecord* root = RootRecord();
  SearchAsTestPosition();
  // Without a legal move the driver returns before its first iteration and
  // leaves the previous search's iteration, times and line behind.
  const bool no_moves = shared->root_count == 0;
  totals->nodes += root->node_count;
  // The position still counts as right or wrong below, so it lowers the average depth in the
  // summary.
  if (!no_moves) {
    totals->depth_sum += static_cast<float>(shared->iteration_number);
    totals->time += shared->end_time - shared->start_time;
  }
  const Move chosen = no_moves ? Move{0} : root->pv[1].path[1];
  if (MatchesSolution(chosen)) {
    totals->right++;
    PrintMasked(PRINT_ALWAYS, "----------------------> solution correct (%d/%d).\n", totals->right,
                totals->right + totals->wrong);
  } else {
    totals->wrong++;
    PrintMasked(PRINT_ALWAYS, "----------------------> solution incorrect (%d/%d).\n", totals->right,
                totals->right + totals->wrong);
  }
}

void PrintTestSummary(const SuiteTotals& totals) {
  const int searched = totals.right + totals.wrong;
  if (searched == 0) return;
  // At least one centisecond, as the node rate divides by it.
  const uint64_t time = totals.time < 1 ? 1 : static_cast<uint64_t>(totals.time);
  PrintMasked(PRINT_ALWAYS, "\n\n\n");
  PrintMasked(PRINT_ALWAYS, "test results summary:\n\n");
  PrintMasked(PRINT_ALWAYS, "total positions searched..........%12d\n", searched);
  PrintMasked(PRINT_ALWAYS, "number right......................%12d\n", totals.right);
  PrintMasked(PRINT_ALWAYS, "number wrong......................%12d\n", totals.wrong);
  PrintMasked(PRINT_ALWAYS, "percentage right..................%12d\n", PercentOf(totals.right, searched));
  PrintMasked(PRINT_ALWAYS, "percentage wrong..................%12d\n", PercentOf(totals.wrong, searched));
  PrintMasked(PRINT_ALWAYS, "total nodes searched..............%12" PRIu64 "\n", totals.nodes);
  PrintMasked(PRINT_ALWAYS, "average search depth..............%12.1f\n",
              static_cast<double>(totals.depth_sum / static_cast<float>(searched)));
  // Time is in centiseconds, hence the factor 100: 300000 nodes in 150 give 200000 per second.
  PrintMasked(PRINT_ALWAYS, "nodes per second..................%12" PRIu64 "\n", totals.nodes * 100 / time);
  PrintMasked(PRINT_ALWAYS, "total time........................%12s\n",
              FormatTimeWide(static_cast<uint32_t>(totals.time < 0 ? 0 : totals.time)));
}
