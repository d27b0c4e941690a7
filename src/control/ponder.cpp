#include "control/ponder.h"

#include <cstdio>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/move_candidates.h"
#include "board/movegen.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "control/iterate.h"
#include "control/time_alloc.h"
#include "platform/input_poll.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/move_select.h"
#include "search/trans_table.h"

// Generating into the list needs no room test: no position the set-up
// routines admit has more pseudo-legal moves than kMaxGeneratedMoves.
static_assert(kMoveCandidateRoom >= kMaxGeneratedMoves);

namespace {

// A time allocation this short leaves no room for a search to pick a move.
constexpr int kMinimumPuzzleTime = 20;
constexpr int kOpenWindow = 999999;

void ClearKillers(SearchRecord* root) {
  for (auto& ply_killers : root->killers) {
    ply_killers[0] = 0;
    ply_killers[1] = 0;
  }
}

// Keeps ponder_move when `wtm` can play it in the game position; otherwise
// reports it with the tag of the source that offered it and clears it.
bool KeepPlayablePonderMove(SearchRecord* root, int wtm, int tag) {
  if (IsMovePlayable(root, 1, wtm, ponder_move)) return true;
  PrintMasked(PRINT_ALWAYS, "ERROR.  ponder_move is illegal (%d).\n", tag);
  PrintMasked(PRINT_ALWAYS, "ERROR.  PV pathl=%d\n", previous_pv.pathl);
  PrintMasked(PRINT_ALWAYS, "ERROR.  move=%d  %x\n", static_cast<int>(ponder_move), static_cast<unsigned>(ponder_move));
  ponder_move = 0;
  return false;
}

// The transposition table's move for the game position, if any.
Move TableMove(SearchRecord* root, int wtm) {
  int alpha = -kOpenWindow;
  int threat = 0;
  root->hash_move[0] = 0;
  ProbeTransTable(root, 0, 0, wtm, &alpha, kOpenWindow, &threat);
  return root->hash_move[0];
}

// A short search for the opponent in the game position picks the move; the
// rest of its line, seen from the engine's side, seeds the ponder search.
bool PuzzleOverPonderMove(SearchRecord* root, int wtm) {
  AllocateMoveTime(SearchPuzzle);
  if (shared->time_limit < kMinimumPuzzleTime) return false;
  shared->puzzling = 1;
  root->ply_status[1] = root->ply_status[0];
  PrintMasked(DISPLAY_GENERAL, "              puzzling over a move to ponder.\n");
  previous_pv.pathl = 0;
  previous_pv.depth = 0;
  ClearKillers(root);
  IterativeDeepening(wtm, SearchPuzzle, 0);
  ClearKillers(root);
  shared->puzzling = 0;

  const PvLine& line = root->pv[0];
  if (line.pathl >= 1) ponder_move = line.path[1];
  if (ponder_move == 0) return false;
  const int length = line.pathl >= 1 ? line.pathl - 1 : 0;
  for (int k = 1; k <= length; ++k) previous_pv.path[k] = line.path[k + 1];
  previous_pv.pathl = static_cast<uint8_t>(length);
  previous_pv.depth = 0;
  if (!IsMovePlayable(root, 1, wtm, ponder_move)) {
    ponder_move = 0;
    PrintMasked(PRINT_ALWAYS, "ERROR.  ponder_move is illegal (3).\n");
    PrintMasked(PRINT_ALWAYS, "ERROR.  PV pathl=%d\n", previous_pv.pathl);
    return false;
  }
  return true;
}

// The move to ponder on: the one kept by the driver, the book or the
// "ponder" command, else the table's, else the puzzle search's.
bool ChoosePonderMove(SearchRecord* root, int wtm) {
  if (ponder_move != 0 && KeepPlayablePonderMove(root, wtm, 1)) return true;
  if (const Move move = TableMove(root, wtm); move != 0) {
    ponder_move = move;
    if (KeepPlayablePonderMove(root, wtm, 2)) return true;
  }
  return PuzzleOverPonderMove(root, wtm);
}

// The poll of a search can only see input in GUI or chess-server mode or at
// a terminal, and never in batch mode (base/input.cpp). Where it cannot,
// nothing would ever end a ponder search, so the engine does not ponder.
bool InputCanArriveDuringSearch() {
  if (batch_mode) return false;
  return xboard_mode || ics_mode || StdinIsTerminal();
}

void AnnouncePonderMove(SearchRecord* root, int wtm) {
  const char* text = MoveToSan(root, 0, wtm, ponder_move);
  PrintMasked(DISPLAY_GENERAL, wtm ? "White(%d): %s [pondering]\n" : "Black(%d): %s [pondering]\n",
              static_cast<int>(shared->move_number), text);
  CopyBounded(hint_text, kTextSize, text);
  // Straight to the console: the hint is for the person watching, not the log.
  if (post) {
    PrintConsole("Hint: %s\n", hint_text);
    FlushConsole();
  }
}

}  // namespace

void PrintHint() {
  const char* hint = nullptr;
  SearchRecord* root = RootRecord();
  if (shared->pondering) {
    if (hint_text[0] != '\0' && std::strcmp(hint_text, "none") != 0) hint = hint_text;
  } else if (!shared->thinking && ponder_move != 0 && VerifyMoveLegal(root, 0, game_wtm, ponder_move)) {
    hint = MoveToSan(root, 0, game_wtm, ponder_move);
  }
  if (hint != nullptr) {
    PrintConsole("Hint: %s\n", hint);
  } else {
    PrintConsole(xboard_mode ? "telluser no hint available\n" : "no hint available.\n");
  }
  FlushConsole();
}

void BuildPonderLegalMoves(int wtm) {
  SearchRecord* root = RootRecord();
  Move* end = GenerateCaptureMoves(root, 0, wtm, ponder_legal_moves);
  end = GenerateQuietMoves(root, 0, wtm, end);
  ponder_legal_count = static_cast<int32_t>(end - ponder_legal_moves);
  for (int i = 0; i < ponder_legal_count; ++i) {
    const Move move = ponder_legal_moves[i];
    ApplyMove(root, 0, move, wtm);
    if (IsSquareAttackedBy(root, root->pos.king_square[wtm], wtm ^ 1)) ponder_legal_moves[i] = 0;
    RetractMove(root, 0, move, wtm);
  }
}

int ThinkOnOpponentTime(int wtm) {
  if (!ponder || force_mode || game_over || InputWaiting()) return PonderNone;
  if (!InputCanArriveDuringSearch()) return PonderNone;
  SearchRecord* root = RootRecord();
  const int saved_move_number = shared->move_number;
  CopyBounded(hint_text, kTextSize, "none");
  if (!ChoosePonderMove(root, wtm)) return PonderNone;
  AnnouncePonderMove(root, wtm);
  BuildPonderLegalMoves(wtm);

  const Move predicted = ponder_move;
  ApplyMove(root, 0, predicted, wtm);
  const Move saved_opponent_move = last_opponent_move;
  last_opponent_move = predicted;
  if (kibitz_level != 0) CopyBounded(shared->summary_text, sizeof shared->summary_text, "n/a");
  shared->thinking = 0;
  shared->pondering = 1;
  // The engine's reply to a Black move carries the next move number.
  if (wtm == 0) shared->move_number++;

  const int value = IterativeDeepening(wtm ^ 1, SearchNormal, 0);
  // Only the arrival of the predicted move sets thinking during a ponder
  // search. Once it came, the search was the engine's own: a line that
  // stopped it later must not lose the opponent's move.
  const bool predicted_move_made = shared->thinking != 0;

  ponder_value = value;
  shared->move_number = saved_move_number;
  last_opponent_move = saved_opponent_move;
  shared->pondering = 0;
  shared->thinking = 0;
  RetractMove(root, 0, predicted, wtm);
  // Moves made at ply 0 leave their status at ply 1; the next search or
  // playability test from the game position must see the game's own.
  root->ply_status[1] = root->ply_status[0];

  if (search_input_result == 1 || predicted_move_made) return PonderHit;
  if (search_input_result == 2) return PonderInterrupted;
  return PonderFinished;
}
