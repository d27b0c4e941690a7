#include "tools/evtest.h"

#include <cstdio>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "board/display.h"
#include "board/fen.h"
#include "commands/command_text.h"
#include "control/input_hook.h"
#include "eval/evaluate.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/trans_table.h"
#include "tools/test_file.h"

namespace {

// Every term counts: the window no score can leave, a fresh pawn entry and
// the trojan flag of this position.
int EvaluateForTest(SearchRecord* record) {
  CheckTrojanAndClearHash(record);
  record->pawn_entry.key = 0;  // a pawnless entry is never read for a live score
  return StaticEval(record, game_wtm, -kFullWindow, kFullWindow, 0);
}

void RunMirrorCommand(SearchRecord* record, const char* word) {
  std::snprintf(command_line, kLineSize, "%s", word);
  ProcessCommand(record);
}

}  // namespace

void EvtestCommand(const char* filename) {
  FILE* file = OpenTestFile(filename);
  if (file == nullptr) return;
  SearchRecord* record = RootRecord();
  char saved_command[kLineSize];
  std::memcpy(saved_command, command_line, kLineSize);
  char line[kLineSize];
  while (ReadTestLine(file, line)) {
    const int count = SplitTokens(line, token_args, " ;");
    if (count == 0) continue;  // blank lines carry no position
    if (std::strcmp(token_args[0], "end") == 0) break;
    int id = 0;
    for (int i = 2; i < count; i++) {
      if (std::strcmp(token_args[i], "id") == 0) {
        id = i;
        break;
      }
    }
    // The processor reuses the token buffers: keep what the report needs.
    char placement[kTokenSize], name[kTokenSize];
    std::snprintf(placement, sizeof placement, "%s", token_args[0]);
    std::snprintf(name, sizeof name, "%s", id ? token_args[id + 1] : "");
    const char* fields[kMaxTokens];
    for (int i = 0; i < count; i++) fields[i] = token_args[i];
    ParseFenPosition(record, count, fields, 0);

    // The mirror images would otherwise differ in their castling rights.
    for (int ply = 0; ply <= 1; ply++) record->ply_status[ply].castle[kBlack] = record->ply_status[ply].castle[kWhite] = 0;
    shared->root_side = game_wtm;

    const int s1 = EvaluateForTest(record);
    PrintConsole("score=%d\n", s1);
    RunMirrorCommand(record, "flop");
    const int s2 = EvaluateForTest(record);
    RunMirrorCommand(record, "flip");
    const int s3 = EvaluateForTest(record);
    RunMirrorCommand(record, "flop");
    const int s4 = EvaluateForTest(record);
    if (s1 == s2 && s1 == s3 && s1 == s4) continue;

    RunMirrorCommand(record, "flip");
    PrintConsole("FEN = %s\n", placement);
    PrintBoard(stdout, &record->pos);
    if (id) PrintMasked(PRINT_ALWAYS, "id=%s  ", name);
    PrintMasked(PRINT_ALWAYS, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", game_wtm, s1, s2, s3, s4);
  }
  std::fclose(file);
  std::memcpy(command_line, saved_command, kLineSize);
  FlushConsole();
}

int EvtestHandler(SearchRecord*) {
  // The processor also splits at "/" and "=", which file paths contain.
  token_count = SplitTokens(command_line, token_args, " \t;");
  if (FileNameCut()) return CommandDone;
  if (token_count < 2) {
    PrintConsole("usage:  evtest <filename>\n");
    FlushConsole();
    return CommandDone;
  }
  char filename[kTokenSize];
  std::snprintf(filename, sizeof filename, "%s", token_args[1]);
  EvtestCommand(filename);
  ponder_move = 0;
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  return CommandDone;
}
