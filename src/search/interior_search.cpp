#include "search/interior_search.h"

#include <algorithm>
#include <cstdlib>

#include "base/input.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/keys.h"
#include "control/poll.h"
#include "egtb/probe.h"
#include "eval/masks.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/capture_search.h"
#include "search/draws.h"
#include "search/move_select.h"
#include "search/pv_lines.h"
#include "search/settings.h"
#include "search/smp.h"
#include "search/trans_table.h"

namespace {

inline bool SearchStopped(const SearchRecord* record) { return shared->stop_now || record->stop; }

// Tablebase probe conditions: shallow enough, few enough men, no castling
// right on either side (a side that castled inside the search holds a
// negative value, which is not a right), and just after a capture or a
// promotion unless near the root.
inline bool MayProbeTables(const SearchRecord* record, int ply) {
  const PlyStatus& status = record->ply_status[ply];
  return ply <= shared->iteration_number && record->pos.TotalAllPieces <= tb_men_limit &&
         status.castle[kBlack] <= 0 && status.castle[kWhite] <= 0 &&
         (IsCaptureOrPromotion(record->current_move[ply - 1]) || ply < 3);
}

// Extensions of a made move fade from full strength at twice the iteration's
// depth in plies to nothing at four times it, except for a one-reply move.
inline int ScaleExtension(int extension, int ply, bool one_reply) {
  if (extension > kPly) extension = kPly;
  const int iteration = shared->iteration_number;
  if (!one_reply && ply > 2 * iteration) {
    extension = ply > 4 * iteration ? 0 : (4 * iteration - ply) * extension / (2 * iteration);
  }
  return extension;
}

}  // namespace

bool MayReduceMove(const SearchRecord* record, int wtm, int depth, int in_check, Move move) {
  if (depth - reduce_value - 4 < reduce_min_depth || in_check || IsCaptureOrPromotion(move)) return false;
  if (Piece(move) != kPawn) return true;
  return (passed_mask[wtm][To(move)] & record->pos.bitboards[wtm ^ 1][kPawn]) != 0;
}

int SearchMadeMove(SearchRecord* record, int alpha, int beta, int wtm, int depth, int ply, int mate_threat, int phase,
                   bool first_move, bool single_reply) {
  const int in_check = record->in_check[ply];
  const Move move = record->current_move[ply];
  const int futility_margin_1 = (bishop_value + 1) / 2;
  const int futility_margin_2 = (queen_value + 1) / 2;

  // Extensions, capped at one ply and faded far from the root.
  int extension = 0;
  bool one_reply = false;
  if (mate_threat) {
    extension = extension_mate;
    ++record->mate_threat_extensions;
  }
  const bool gives_check = IsSquareAttackedBy(record, record->pos.king_square[wtm ^ 1], wtm);
  record->in_check[ply + 1] = gives_check ? 1 : 0;
  if (gives_check) {
    extension += extension_check;
    ++record->check_extensions;
  }
  if (single_reply) {
    extension += extension_onerep;
    ++record->one_reply_extensions;
    one_reply = true;
  }
  if (extension != 0) extension = ScaleExtension(extension, ply, one_reply);

  // Only an unextended move of the last phase, after the hash move, the good
  // captures and the killers, may be reduced.
  if (extension == 0 && phase == PHASE_REMAINING) {
    ++record->reductions_tried;
    if (MayReduceMove(record, wtm, depth, in_check, move)) {
      extension = -reduce_value;
      ++record->reductions_done;
    }
  }

  // The first move gets the full window; later moves a null window, and a
  // fail high inside the window is searched again without its reduction.
  int research_change = extension - kPly;
  const int a = alpha;
  const int b = beta;
  int value;
  if (first_move) {
    const int d = depth + extension - kPly;
    if (d >= kPly) {
      value = -SearchInteriorNode(record, -b, -a, wtm ^ 1, d, ply + 1, 1);
      if (!SearchStopped(record) && value > a && extension < 0) {
        value = -SearchInteriorNode(record, -b, -a, wtm ^ 1, depth - kPly, ply + 1, 1);
      }
    } else {
      value = -CaptureSearch(record, -b, -a, wtm ^ 1, ply + 1);
    }
  } else {
    int d = depth + extension - kPly;
    bool captures_only = false;
    if (SearchPartOn(kPartFutility) && !in_check && !gives_check && std::abs(a) < kFutilityScoreBound &&
        ply > kFutilityMinPly && depth < kFutilityMaxDepth) {
      const int material = wtm ? record->pos.material_evaluation : -record->pos.material_evaluation;
      if (depth < kFutilityCapturesOnlyDepth) {
        captures_only = a >= material + futility_margin_1;
      } else if (a >= material + futility_margin_2) {
        d = depth + extension - kPly - kFutilityReduction;
        research_change = extension - kPly - kFutilityReduction;
      }
    }
    if (captures_only) {
      value = -CaptureSearch(record, -a - 1, -a, wtm ^ 1, ply + 1);
    } else if (d >= kPly) {
      value = -SearchInteriorNode(record, -a - 1, -a, wtm ^ 1, d, ply + 1, 1);
      if (!SearchStopped(record) && value > a && extension < 0) {
        value = -SearchInteriorNode(record, -a - 1, -a, wtm ^ 1, depth - kPly, ply + 1, 1);
      }
    } else {
      value = -CaptureSearch(record, -a - 1, -a, wtm ^ 1, ply + 1);
    }
    // A fail high inside the window: the full window, without the reduction.
    if (!SearchStopped(record) && value > a && value < b) {
      const int d_full = depth + std::max(research_change, -kPly);
      value = d_full >= kPly ? -SearchInteriorNode(record, -b, -a, wtm ^ 1, d_full, ply + 1, 1)
                          : -CaptureSearch(record, -b, -a, wtm ^ 1, ply + 1);
    }
  }
  return value;
}

int SearchInteriorNode(SearchRecord* record, int alpha, int beta, int wtm, int depth, int ply, int do_null) {
  // Thread 0 alone looks at the clock and the input.
  record->node_count = record->node_count + 1;
  if (record->thread_id == 0 && PollInputAndClock(record, ply)) return 0;

  if (ply >= kSearchPlyLimit) return beta;

  // Draw by repetition or the fifty-move rule.
  if (DetectRepetitionDraw(record, ply, wtm)) {
    const int value = shared->draw_score[wtm];
    if (value < beta) WriteOneMoveLine(record, ply, 0);
    return value;
  }

  // A stored bound may settle the node, or tell that the null move is futile.
  int mate_threat = 0;
  int probe = ProbeTransTable(record, ply, depth, wtm, &alpha, beta, &mate_threat);
  if (!SearchPartOn(kPartTransCutoffs) && (probe == ProbeFailHigh || probe == ProbeFailLow || probe == ProbeExact)) {
    probe = ProbeNone;
  }
  switch (probe) {
    case ProbeFailHigh:
      return beta;
    case ProbeFailLow:
      return alpha;
    case ProbeExact:
      if (alpha < beta) WriteOneMoveLine(record, ply, 1);
      return alpha;
    case ProbeTablebase:
      if (alpha < beta) WriteOneMoveLine(record, ply, 2);
      return alpha;
    case ProbeAvoidNull:
      do_null = 0;
      break;
    default:
      break;
  }

  // An exact table value ends the line; it is stored with a draft no search reaches.
  if (MayProbeTables(record, ply)) {
    ++record->egtb_probes;
    int32_t value = 0;
    if (ProbeEndgameTables(record, ply, wtm, &value)) {
      ++record->egtb_hits;
      if (std::abs(value) > kMateBound) {
        value += value > 0 ? 1 - ply : ply;
      } else if (value == 0) {
        const int material = wtm ? record->pos.material_evaluation : -record->pos.material_evaluation;
        value = shared->draw_score[wtm] + (material > 0) - (material < 0);
      }
      if (value < beta) WriteOneMoveLine(record, ply, 2);
      record->pv[ply].pathl = 0;
      StoreTransTable(record, ply, kTablebaseDraft, wtm, kTransExact, value, mate_threat);
      return value;
    }
  }

  // Prepare. A node without room for its moves below the notation
  // scratch of the move list (never seen in practice) is resolved by the
  // capture search, which then stands pat.
  record->in_check[ply + 1] = 0;
  record->move_list_end[ply] = record->move_list_end[ply - 1];
  if (!MoveListHasRoom(record, ply)) return CaptureSearch(record, alpha, beta, wtm, ply);
  const int entry_alpha = alpha;
  const int units = record->pos.piece_count[wtm][0];

  // Null move: pass, and see whether the opponent still cannot reach beta.
  if (do_null && NullMoveEnabled() && !record->in_check[ply] && units != 0 &&
      (units > 9 || depth < PliesToDepth(7))) {
    record->current_move[ply] = 0;
    record->current_phase[ply] = 0;
    const int reduction = NullMoveReduction(depth, units);
    PlyStatus& next = record->ply_status[ply + 1];
    next = record->ply_status[ply];
    next.fifty_count = 0;
    const uint64_t saved_key = record->pos.hash_key;
    if (next.ep_square != 0) {
      record->pos.hash_key ^= ep_keys[next.ep_square];
      next.ep_square = 0;
    }
    int value;
    if (depth - reduction >= kPly) {
      value = -SearchInteriorNode(record, -beta, -beta + 1, wtm ^ 1, depth - reduction, ply + 1, 0);
    } else {
      value = -CaptureSearch(record, -beta, -beta + 1, wtm ^ 1, ply + 1);
    }
    record->pos.hash_key = saved_key;
    if (SearchStopped(record)) return 0;
    if (value >= beta) {
      StoreTransTable(record, ply, depth, wtm, kTransLower, value, mate_threat);
      return value;
    }
    // The side to move would be mated two plies below this node.
    if (value == MatedIn(ply + 2)) mate_threat = 1;
  }

  // Move selection starts with the hash move.
  record->next_status[ply].phase = PHASE_HASH_MOVE;

  // A principal-variation node without a hash move first searches two plies
  // shallower to find one.
  const bool root_window = (ply & 1) ? (alpha == shared->root_lower && beta == shared->root_upper)
                                     : (alpha == -shared->root_upper && beta == -shared->root_lower);
  if (SearchPartOn(kPartIterativeDeepening) && record->hash_move[ply] == 0 && do_null && depth >= PliesToDepth(3) &&
      root_window) {
    record->current_move[ply] = 0;
    int value = SearchInteriorNode(record, alpha, beta, wtm, depth - PliesToDepth(2), ply, 1);
    if (SearchStopped(record)) return 0;
    if (value <= alpha) {
      value = SearchInteriorNode(record, -MATE, beta, wtm, depth - PliesToDepth(2), ply, 1);
      if (SearchStopped(record)) return 0;
    }
    if (value >= beta) {
      record->hash_move[ply] = record->current_move[ply];
    } else if (record->pv[ply - 1].pathl >= ply) {
      record->hash_move[ply] = record->pv[ply - 1].path[ply];
    }
    record->move_list_end[ply] = record->move_list_end[ply - 1];
    record->next_status[ply].phase = PHASE_HASH_MOVE;
  }

  const int in_check = record->in_check[ply];
  int moves_searched = 0;
  for (;;) {
    // Select and make; a move that leaves the own king attacked is skipped.
    const int phase = in_check ? SelectNextEvasion(record, ply, wtm) : SelectNextMove(record, ply, wtm);
    record->current_phase[ply] = static_cast<int8_t>(phase);
    if (phase == 0) break;
    const Move move = record->current_move[ply];
    ApplyMove(record, ply, move, wtm);
    if (!in_check && IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)) {
      record->node_count = record->node_count + 1;
      RetractMove(record, ply, move, wtm);
      if (SearchStopped(record)) return 0;
      continue;
    }

    const bool single_reply = in_check && record->move_list_end[ply] - record->move_list_end[ply - 1] == 1;
    const int a = alpha;
    const int b = beta;
    const int value =
        SearchMadeMove(record, alpha, beta, wtm, depth, ply, mate_threat, phase, moves_searched == 0, single_reply);
    if (SearchStopped(record)) {
      RetractMove(record, ply, move, wtm);
      return 0;
    }

    if (value >= b) {
      RecordKillerMove(record, ply, move);
      RetractMove(record, ply, move, wtm);
      StoreTransTable(record, ply, depth, wtm, kTransLower, value, mate_threat);
      ++record->cutoff_count;
      if (moves_searched == 0) ++record->first_move_cutoffs;
      return value;
    }
    if (value > a) alpha = value;
    ++moves_searched;

    RetractMove(record, ply, move, wtm);
    if (SearchStopped(record)) return 0;
    // Offer the rest of the node to idle threads: only with depth
    // enough for its distance from the root.
    if (shared->idle_threads > 0 && SplitDepthAllowed(depth, ply) && SplitHelpersAvailable(record)) {
      if (OfferSplit(record, alpha, beta, wtm, depth, ply, mate_threat)) {
        if (SearchStopped(record)) return 0;
        if (record->thread_id == 0 && InputWaiting()) HandleInputDuringSearch(ply);
        const int split = record->split_value;
        if (split >= beta) {
          RecordKillerMove(record, ply, record->current_move[ply]);
          StoreTransTable(record, ply, depth, wtm, kTransLower, split, mate_threat);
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

  // No legal move: checkmate or stalemate.
  if (moves_searched == 0) {
    const int value = IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)
                          ? MatedIn(ply)
                          : static_cast<int>(shared->draw_score[wtm]);
    if (value < alpha || value >= beta) return value;
    WriteOneMoveLine(record, ply, 0);
    return value;
  }

  // End: an upper bound, or the exact value with the line backed up.
  if (alpha == entry_alpha) {
    StoreTransTable(record, ply, depth, wtm, kTransUpper, alpha, mate_threat);
    return alpha;
  }
  BackUpLine(record, ply);
  RecordKillerMove(record, ply, record->pv[ply].path[ply]);
  StoreTransTable(record, ply, depth, wtm, kTransExact, alpha, mate_threat);
  return alpha;
}
