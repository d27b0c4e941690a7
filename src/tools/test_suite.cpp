/*
 * Runs a test script by reading each line into command_line, splitting it into the shared tokens
 * and acting on the first word. Title and solution lines are handled here, and other lines go to
 * ProcessCommand, which is how a script sets up the position that its next solution line searches.
 */
#include "tools/test_suite.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "control/input_hook.h"
#include "control/solution.h"
#include "records/globals.h"
#include "records/shared.h"
#include "tools/epd_suite.h"
#include "tools/suite_parts.h"
#include "tools/test_file.h"
#include "tools/tool_session.h"

namespace {

constexpr int kTitleWidthLimit = 65;  // no word is taken once the title is wider

// The words after "title", each with its blank, until the width passes 65.
void PrintTitleBanner() {
  std::string title;
  for (int i = 1; i < token_count; i++) {
    title += token_args[i];
    title += ' ';
    // Tested after the word is added, so the word that passes the limit stays: 60 columns plus a
    // word of 8 and its blank give 69.
    if (static_cast<int>(title.size()) > kTitleWidthLimit) break;
  }
  PrintFramedBanner(title.c_str());
}

}  // namespace

void RunTestSuite(const char* file_name) {
  // The name may lie in the token buffers, which every command line reuses.
  char name[kLineSize];
  std::snprintf(name, sizeof name, "%s", file_name);
  FILE* file = OpenTestFile(name);
  if (file == nullptr) {
    exitcnt = 99;
    return;
  }
  PrintMasked(PRINT_ALWAYS, "\n");
  // This first line both decides the format and is the first one the loop handles, so it is not
  // read again.
  bool more = ReadTestLine(file, command_line);
  if (!more || std::strstr(command_line, "title") == nullptr) {
    std::fclose(file);
    RunEpdTestSuite(name);
    return;
  }
  const BookHandles books = CloseBooksForSuite();
  SearchRecord* root = RootRecord();
  SuiteTotals totals;
  for (; more; more = ReadTestLine(file, command_line)) {
    token_count = SplitTokens(command_line, token_args, " ;");
    const char* word = token_args[0];
    if (std::strcmp(word, "end") == 0) break;
    if (std::strcmp(word, "title") == 0) {
      PrintTitleBanner();
    } else if (std::strcmp(word, "solution") == 0) {
      // ReadSolutionMoves appends, so the previous position's answers must go first.
      solution_count = 0;
      solution_avoid = 0;
      ReadSolutionMoves(1);
      SearchTestPosition(&totals);
    } else {
      ProcessCommand(root);
    }
  }
  PrintTestSummary(totals);
  std::fclose(file);
  exitcnt = 99;
  ReturnInputToConsole();
  PutBooksBack(books);
}
