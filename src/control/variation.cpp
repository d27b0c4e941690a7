#include "control/variation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/kibitz.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/keys.h"
#include "board/san_write.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/move_select.h"
#include "search/trans_table.h"

namespace {

// The null move a search can leave in a line is passed as the search passes
// it: no man moves, the en-passant target goes and the fifty count restarts.
void PassMove(SearchRecord* record, int ply) {
  record->saved_hash_key[ply] = record->pos.hash_key;
  PlyStatus& next = record->ply_status[ply + 1];
  next = record->ply_status[ply];
  next.fifty_count = 0;
  if (next.ep_square != 0) {
    record->pos.hash_key ^= ep_keys[next.ep_square];
    next.ep_square = 0;
  }
}

constexpr int kLineTextSize = sizeof(SharedRecord::summary_text);
constexpr int kLastPly = kSearchPlyLimit;
constexpr int kHeadWidth = 46;  // line_length minus this is the width of the moves
// A continuation starts under the first move, in column 37.
constexpr const char* kContinuation = "                                    ";

// The line text, built from the left in pieces that each start with a blank.
// A piece that would not fit is dropped with every later one, so the text is
// cut between moves and never overruns.
struct LineText {
  char text[kLineTextSize] = "";
  int length = 0;
  bool full = false;

  void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (full) return;
    va_list args;
    va_start(args, format);
    const int room = kLineTextSize - length;
    const int wanted = std::vsnprintf(text + length, room, format, args);
    va_end(args);
    if (wanted < 0 || wanted >= room) {
      text[length] = '\0';
      full = true;
      return;
    }
    length += wanted;
  }
};

int CountUntakenStrongAlternatives() {
  int count = 0;
  for (int i = 0; i < shared->root_count; ++i) {
    const int32_t status = shared->root_list[i].status;
    if ((status & STRONG_ALTERNATIVE) && !(status & TAKEN)) ++count;
  }
  return count;
}

bool MoveAlreadyInLine(const PvLine* line, int before_ply, Move move) {
  for (int p = 1; p < before_ply; ++p) {
    if (line->path[p] == move) return true;
  }
  return false;
}

// Lengthens a line that ended at a transposition hit with the table's moves
// from ply `ply` on, making each; stops at no move, a move that cannot be
// made (or would leave the mover's king attacked), a move already in the
// line, or ply 64. Returns the side to move after the last move made.
int ExtendFromTable(SearchRecord* record, PvLine* line, int wtm, int* number, LineText* text) {
  const bool numbers = shared->display_flags & DISPLAY_MOVENUM;
  for (int q = line->pathl + 1; q <= kLastPly; ++q) {
    int bound = 0;
    int threat = 0;
    ProbeTransTable(record, q, 0, wtm, &bound, 0, &threat);
    const Move move = record->hash_move[q];
    if (move == 0 || !IsMovePlayable(record, q, wtm, move) || MoveAlreadyInLine(line, q, move)) break;
    char move_text[kSanTextSize];
    CopyBounded(move_text, sizeof move_text, MoveToSan(record, q, wtm, move));
    ApplyMove(record, q, move, wtm);
    if (IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)) {
      RetractMove(record, q, move, wtm);
      break;
    }
    line->path[q] = move;
    line->pathl = static_cast<uint8_t>(q);
    if (numbers && wtm == 1) text->Append(" %d.", *number);
    text->Append(" %s", move_text);
    wtm ^= 1;
    if (wtm == 1) ++*number;
  }
  return wtm;
}

// The moves start in column 37; longer texts go on in lines that start
// there too, each cut at the first blank at or after the width of the moves.
void PrintWrapped(int mask, const char* rest) {
  const int width = std::max(static_cast<int>(line_length) - kHeadWidth, 1);
  while (static_cast<int>(std::strlen(rest)) > width) {
    const char* blank = std::strchr(rest + width, ' ');
    if (blank == nullptr) break;
    PrintMasked(mask, "%.*s\n", static_cast<int>(blank - rest), rest);
    PrintMasked(mask, "%s", kContinuation);
    rest = blank + 1;
  }
  PrintMasked(mask, "%s\n", rest);
}

}  // namespace

void MakeLineMove(SearchRecord* record, int ply, Move move, int wtm) {
  if (move != 0) {
    ApplyMove(record, ply, move, wtm);
  } else {
    PassMove(record, ply);
  }
}

void UnmakeLineMove(SearchRecord* record, int ply, Move move, int wtm) {
  if (move != 0) {
    RetractMove(record, ply, move, wtm);
  } else {
    record->pos.hash_key = record->saved_hash_key[ply];
  }
}

void ShowVariation(SearchRecord* record, int kind, int wtm, int time, int value, PvLine* line) {
  // Whether output may now rise above the noise level, and the strong alternatives.
  const uint64_t noise = static_cast<uint32_t>(static_cast<int>(shared->noise_level));
  shared->output_above_noise = (shared->output_above_noise == 1 || record->node_count > noise) ? 1 : 0;
  const int alternatives = CountUntakenStrongAlternatives();

  // The moves, each made in turn. A move that cannot be made ends the
  // line there, so a stale line never corrupts the position.
  const bool numbers = shared->display_flags & DISPLAY_MOVENUM;
  LineText text;
  int number = shared->move_number;
  if (numbers) text.Append(wtm == 0 ? " %d. ..." : " %d.", number);
  if (line->pathl > kLastPly) line->pathl = kLastPly;
  int mover = wtm;
  bool cut = false;
  const int length = line->pathl;
  for (int i = 1; i <= length; ++i) {
    const Move move = line->path[i];
    if (move != 0 && !IsMovePlayable(record, i, mover, move)) {
      line->pathl = static_cast<uint8_t>(i - 1);
      cut = true;
      break;
    }
    if (i > 1 && numbers && mover == 1) text.Append(" %d.", number);
    text.Append(" %s", MoveToSan(record, i, mover, move));
    MakeLineMove(record, i, move, mover);
    mover ^= 1;
    if (mover == 1) ++number;
  }

  // The line's end: lengthened from the transposition table, or marked as a table hit.
  if (!cut && line->end_kind == 1) {
    mover = ExtendFromTable(record, line, mover, &number, &text);
    text.Append(" <HT>");
  } else if (!cut && line->end_kind == 2) {
    text.Append(" <EGTB>");
  }

  // The count of alternatives reaches the console but not the summary.
  std::memcpy(shared->summary_text, text.text, sizeof text.text);
  char shown[kLineTextSize + 16];
  std::snprintf(shown, sizeof shown, "%s", text.text);
  if (alternatives > 1 && shared->max_threads > 1) {
    const size_t used = std::strlen(shown);
    std::snprintf(shown + used, sizeof shown - used, " (s=%d)", alternatives);
  }

  // One line of one thread at a time.
  if (shared->output_above_noise == 1) {
    const int mask = kind == KibitzIteration ? DISPLAY_VARIATION : DISPLAY_CHANGES;
    SpinLock(shared->lock_io);
    PrintMasked(mask, "               ");
    PrintMasked(mask, kind == KibitzNewBest ? "%2i   %s%s   " : "%2i-> %s%s   ",
                static_cast<int>(shared->iteration_number), FormatTimeWide(static_cast<uint32_t>(time)),
                FormatScoreWide(value, wtm));
    PrintWrapped(mask, shown[0] != '\0' ? shown + 1 : shown);
    SendKibitz(kind, wtm, shared->iteration_number, ElapsedCentiseconds(shared->start_time, shared->end_time), value,
               record->node_count, record->egtb_hits, shared->summary_text);
    SpinUnlock(shared->lock_io);
  }

  // The added moves are taken back: the record stands at the root again.
  for (int i = line->pathl; i >= 1; --i) {
    mover ^= 1;
    UnmakeLineMove(record, i, line->path[i], mover);
  }
}
