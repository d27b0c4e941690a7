#include "search/root_search.h"

#include "board/apply.h"
#include "board/attack_tests.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/interior_search.h"
#include "search/move_select.h"
#include "search/root_pick.h"
#include "search/smp.h"

int SearchRootNode(SearchRecord* record, int alpha, int beta, int wtm, int depth) {
  const int in_check = IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1);
  record->in_check[1] = static_cast<int8_t>(in_check);
  bool no_move_yet = true;

  for (;;) {
    // Root moves are legal: no test after making one.
    const int phase = PickNextRootMove(record, record, wtm);
    record->current_phase[1] = static_cast<int8_t>(phase);
    if (phase == 0) break;
    const Move move = record->current_move[1];
    ApplyMove(record, 1, move, wtm);

    // The move is searched as an interior node searches its moves (no mate
    // threat is known at the root, and the only reply to a check is the
    // list's single move); the first move gets the full window.
    const uint64_t nodes_before = record->node_count;
    const bool single_reply = in_check && shared->root_count == 1;
    const int value = SearchMadeMove(record, alpha, beta, wtm, depth, 1, 0, phase, no_move_yet, single_reply);
    no_move_yet = false;

    // A stopped search gives no value to count or to report.
    if (!shared->stop_now) {
      shared->root_list[record->root_move_index].nodes = record->node_count - nodes_before;
      if (value > alpha) {
        RecordRootImprovement(record, value, beta);
        shared->root_best = alpha;
        if (value >= beta) {
          RecordKillerMove(record, 1, move);
          RetractMove(record, 1, move, wtm);
          return value;
        }
        alpha = value;
      }
      shared->root_best = alpha;
    }

    RetractMove(record, 1, move, wtm);
    if (shared->stop_now) return 0;
    // Offer the remaining root moves to idle threads.
    if (shared->smproot && shared->idle_threads > 0 && RootSplitPermitted()) {
      if (OfferSplit(record, alpha, beta, wtm, depth, 1, 0)) {
        if (shared->stop_now) return 0;
        const int split = record->split_value;
        if (split >= beta) {
          RecordKillerMove(record, 1, record->current_move[1]);
          ++record->cutoff_count;
          return split;
        }
        if (split > alpha) {
          alpha = split;
          break;
        }
      }
    }
  }

  // A stopped search returns no value.
  if (shared->stop_now || shared->stop_on_time != 0) return 0;

  // No root move was searched: mate or stalemate.
  if (no_move_yet) {
    const int value = in_check ? MatedIn(1) : static_cast<int>(shared->draw_score[wtm]);
    if (alpha <= value && value < beta) {
      record->pv[0].pathl = 0;
      record->pv[0].end_kind = 0;
      record->pv[0].depth = static_cast<uint8_t>(shared->iteration_number.load());
      RecordRootImprovement(record, value, beta, 0);
    }
    return value;
  }

  // The best root move is the killer of ply 1.
  RecordKillerMove(record, 1, record->pv[1].path[1]);
  return alpha;
}
