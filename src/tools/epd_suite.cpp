/*
 * Runs a file of test positions, one line at a time, and prints a summary at the end. Each line is
 * first split into offsets; its position part then goes through the command processor, and its
 * operation text is tokenized into the global solution state that the search is judged by.
 * command_line and token_args are shared with the processor, so whatever is needed after
 * ProcessCommand must be copied out before it.
 */
#include "tools/epd_suite.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "control/input_hook.h"
#include "control/solution.h"
#include "records/globals.h"
#include "records/shared.h"
#include "tools/suite_parts.h"
#include "tools/test_file.h"
#include "tools/tool_session.h"

namespace {

// A quote ends the word too, so id"x" with no space between is still found.
bool EndsWord(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ';' || c == '"'; }
bool StartsWord(char c) { return c == ' ' || c == '\t' || c == ';'; }

// Offset of the first word "id" outside double quotes, or -1.
int FindIdWord(const char* line) {
  bool quoted = false;
  for (int i = 0; line[i] != '\0'; i++) {
    if (line[i] == '"') {
      quoted = !quoted;
      continue;
    }
    // The tests run left to right and stop at the first mismatch, so neither look-ahead reads past
    // the terminating null.
    if (quoted || line[i] != 'i' || line[i + 1] != 'd') continue;
    if ((i == 0 || StartsWord(line[i - 1])) && EndsWord(line[i + 2])) return i;
  }
  return -1;
}

}  // namespace

EpdLineParts SplitEpdLine(const char* line) {
  EpdLineParts parts;
  const int length = static_cast<int>(std::strlen(line));
  const char* operation = std::strstr(line, " bm ");
  if (operation == nullptr) operation = std::strstr(line, " am ");
  if (operation == nullptr) return parts;
  parts.has_operation = true;
  // Worked example: in P w - - bm e4; id "A"; the match is at 7, so the position is [0, 7) and the
  // operations start at 8. The id is at 15, which cuts the operations to [8, 14), "bm e4;", and
  // the id text is [19, 20).
  parts.position_end = static_cast<int>(operation - line);
  parts.operation_begin = parts.position_end + 1;
  parts.operation_end = length;

  const int id = FindIdWord(line);
  if (id < 0) return parts;
  parts.has_id = true;
  const int cut = id > 0 ? id - 1 : 0;
  if (id < parts.operation_begin) {
    if (cut < parts.position_end) parts.position_end = cut;
  } else if (cut < parts.operation_end) {
    parts.operation_end = cut;
  }
  // Both id offsets are still 0 here, which gives the empty text.
  if (id == 0) return parts;
  const char* open = std::strchr(line + id + 2, '"');
  if (open == nullptr) return parts;
  // Without a closing quote the text runs to the end of the line.
  const char* close = std::strchr(open + 1, '"');
  parts.id_begin = static_cast<int>(open + 1 - line);
  parts.id_end = close != nullptr ? static_cast<int>(close - line) : length;
  return parts;
}

void RunEpdTestSuite(const char* file_name) {
  FILE* file = OpenTestFile(file_name);
  if (file == nullptr) {
    exitcnt = 99;
    return;
  }
  // Done only once the file is open, so the early return above has no books to put back.
  const BookHandles books = CloseBooksForSuite();
  SearchRecord* root = RootRecord();
  SuiteTotals totals;
  while (ReadTestLine(file, command_line)) {
    const EpdLineParts parts = SplitEpdLine(command_line);
    if (!parts.has_operation) {
      PrintMasked(PRINT_ALWAYS, "Error am/bm field missing, input string follows\n%s\n", command_line);
      continue;
    }
    if (parts.has_id) {
      std::string id(command_line + parts.id_begin, static_cast<size_t>(parts.id_end - parts.id_begin));
      id += ' ';
      PrintFramedBanner(id.c_str());
    }
    // The command processor may reuse the line: the moves are kept apart.
    const std::string operations(command_line + parts.operation_begin,
                                 static_cast<size_t>(parts.operation_end - parts.operation_begin));
    command_line[parts.position_end] = '\0';
    ProcessCommand(root);

    // The operations text starts at its opcode, so token 0 is "bm" or "am" and the moves follow:
    // "bm e4;" gives "bm" and "e4".
    token_count = SplitTokens(operations.c_str(), token_args, " ;");
    solution_count = 0;
    solution_avoid = std::strcmp(token_args[0], "am") == 0 ? 1 : 0;
    ReadSolutionMoves(0);
    SearchTestPosition(&totals);
  }
  PrintTestSummary(totals);
  std::fclose(file);
  exitcnt = 99;
  ReturnInputToConsole();
  PutBooksBack(books);
}
