#include "search/capture_search.h"

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/move_select.h"
#include "search/pv_lines.h"
#include "search/settings.h"

namespace {
constexpr int kOrderScoreCapacity = sizeof(SearchRecord::order_score) / sizeof(int32_t);
}  // namespace

int CaptureSearch(SearchRecord* record, int alpha, int beta, int wtm, int ply) {
  // A line as deep as the ply arrays go is cut off at its bound.
  if (ply >= kSearchPlyLimit) return beta;
  record->node_count = record->node_count + 1;
  if (record->thread_id == 0) --shared->poll_countdown;
  record->move_list_end[ply] = record->move_list_end[ply - 1];

  // Standing still is worth the static evaluation: captures must beat it.
  // Without the lazy cut-offs (a measurement build) every stand pat is a full evaluation.
  const int stand_pat = SearchPartOn(kPartLazyEval) ? StaticEval(record, wtm, alpha, beta, ply)
                                                    : StaticEval(record, wtm, -kFullWindow, kFullWindow, ply);
  if (stand_pat >= beta) return stand_pat;
  const int entry_alpha = alpha;
  if (stand_pat > alpha) {
    alpha = stand_pat;
    PvLine& line = record->pv[ply];
    line.pathl = static_cast<uint8_t>(ply - 1);
    line.end_kind = 0;
    line.depth = static_cast<uint8_t>(shared->iteration_number.load());
  }

  // Generate, then keep the captures worth trying with their keys. A node
  // without room for its moves below the notation scratch stands pat.
  int kept = 0;
  Move* start = record->move_list_end[ply - 1];
  if (MoveListHasRoom(record, ply)) {
    Move* end = GenerateCaptureMoves(record, ply, wtm, start);
    record->move_list_end[ply] = end;
    const int opponent_units = record->pos.piece_count[wtm ^ 1][0];
    int32_t* keys = record->order_score;
    for (Move* m = start; m < end; ++m) {
      const Move move = *m;
      const int captured = Captured(move);
      if (captured == kKing) return beta;
      const int victim_value = exchange_values[captured];
      int32_t key;
      if (exchange_values[Piece(move)] < victim_value || opponent_units == piece_units[captured]) {
        key = victim_value;
      } else {
        key = StaticExchangeEval(record, From(move), To(move), wtm);
        if (key < 0 && SearchPartOn(kPartExchangePruning)) continue;
      }
      // Far fewer captures than order_score holds exist in any position.
      if (kept < kOrderScoreCapacity) {
        start[kept] = move;
        keys[kept] = key;
        ++kept;
      }
    }
  }

  // Nothing to try: the stand-pat value, even below the window.
  if (kept == 0) {
    if (alpha != entry_alpha) BackUpLine(record, ply);
    return stand_pat;
  }

  // Best key first; equal keys in generation order.
  SortMovesByScore(start, record->order_score, kept);
  for (int i = 0; i < kept; ++i) {
    const Move move = start[i];
    record->current_move[ply] = move;
    ApplyMove(record, ply, move, wtm);
    const int value = -CaptureSearch(record, -beta, -alpha, wtm ^ 1, ply + 1);
    RetractMove(record, ply, move, wtm);
    if (value > alpha) {
      if (value >= beta) return value;
      alpha = value;
    }
    if (record->stop) return 0;
  }

  // Back up the line of a move that raised alpha.
  if (alpha != entry_alpha) BackUpLine(record, ply);
  return alpha;
}
