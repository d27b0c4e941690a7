#include "search/root_search.h"

#include "board/apply.h"
#include "board/attack_tests.h"
#include "search/root_pick.h"
#include "records/shared.h"
#include "search/capture_search.h"
#include "search/interior_search.h"
#include "search/move_select.h"
#include "records/search_record.h"
#include "search/settings.h"
#include "search/smp.h"

namespace {

// A root child: the interior search at ply 2, or the capture search when
// less than a ply is left.
inline int SearchChild(SearchRecord* record, int alpha, int beta, int wtm, int depth) {
  return depth >= kPly ? -SearchInteriorNode(record, -beta, -alpha, wtm ^ 1, depth, 2, 1)
                    : -CaptureSearch(record, -beta, -alpha, wtm ^ 1, 2);
}

}  // namespace

int SearchRootNode(SearchRecord* record, int alpha, int beta, int wtm, int depth) {
  // Check at the root.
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

    // Extensions, capped at one ply; no fading and no mate threat here.
    int extension = 0;
    if (IsSquareAttackedBy(record, record->pos.king_square[wtm ^ 1], wtm)) {
      record->in_check[2] = 1;
      extension += extension_check;
      ++record->check_extensions;
    } else {
      record->in_check[2] = 0;
    }
    if (in_check && shared->root_count == 1) {
      extension += extension_onerep;
      ++record->one_reply_extensions;
    }
    if (extension > kPly) extension = kPly;

    // Late-move reduction of a move the list allows to be reduced.
    if (extension == 0 && phase == PHASE_REMAINING) {
      ++record->reductions_tried;
      if (MayReduceMove(record, wtm, depth, in_check, move)) {
        extension = -reduce_value;
        ++record->reductions_done;
      }
    }

    // Search the move.
    const uint64_t nodes_before = record->node_count;
    const int d = depth + extension - 4;
    int value;
    if (no_move_yet) {
      value = SearchChild(record, alpha, beta, wtm, d);
      no_move_yet = false;
    } else {
      value = SearchChild(record, alpha, alpha + 1, wtm, d);
      if (!shared->stop_now && value > alpha && extension < 0) {
        value = SearchChild(record, alpha, alpha + 1, wtm, depth - kPly);
      }
      if (!shared->stop_now && value > alpha && value < beta) {
        value = SearchChild(record, alpha, beta, wtm, depth + (extension - 4 > -4 ? extension - 4 : -4));
      }
    }

    // Bookkeeping.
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

    // Take the move back.
    RetractMove(record, 1, move, wtm);
    if (shared->stop_now) return 0;
    // Offer the remaining root moves to idle threads.
    if (shared->smproot && shared->idle_threads > 0 && RootSplitPermitted()) {
      record->alpha = alpha;
      record->value = alpha;
      record->beta = beta;
      record->wtm = wtm;
      record->depth = depth;
      record->ply = 1;
      record->mate_threat = 0;
      if (TrySplitSearch(record)) {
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
    const int value = in_check ? 1 - MATE : static_cast<int>(shared->draw_score[wtm]);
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
