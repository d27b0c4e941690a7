#include "control/root_moves.h"

#include <algorithm>

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/san_write.h"
#include "egtb/probe.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/capture_search.h"
#include "search/move_select.h"

int32_t tb_root_draw = 0;
int32_t tb_stop_blocked = 0;

namespace {

constexpr int32_t kIllegalScore = -4000000;
constexpr int32_t kDroppedBound = -3000000;
constexpr int32_t kDroppedScore = -3500000;  // a legal move the tables dropped
constexpr int32_t kPreviousBestBonus = 2000000;
constexpr int32_t kUnderPromotionPenalty = 50;
constexpr int kRootListCapacity = sizeof(SharedRecord::root_list) / sizeof(RootMoveEntry);

// No castling right on either side (a negative value is a castling made
// inside the search, not a right).
inline bool NoCastlingRights(const SearchRecord* record, int ply) {
  return record->ply_status[ply].castle[kBlack] <= 0 && record->ply_status[ply].castle[kWhite] <= 0;
}

// Probes the position after the root move just made (opponent to move at ply 2).
inline bool ProbeSuccessor(SearchRecord* record, int wtm, int32_t* value) {
  return tb_men_available != 0 && record->pos.TotalAllPieces <= tb_men_available && NoCastlingRights(record, 1) &&
         ProbeEndgameTables(record, 2, wtm ^ 1, value);
}

// The first score of a legal root move just made: the capture search from
// the opponent's side, the previous best move favoured, under-promotions not.
int32_t FirstScore(SearchRecord* record, Move move, int opponent) {
  int32_t score = -CaptureSearch(record, -MATE, MATE, opponent, 2);
  if (move == previous_pv.path[1]) score += kPreviousBestBonus;
  if (Promote(move) != 0 && Promote(move) != kQueen) score -= kUnderPromotionPenalty;
  return score;
}

}  // namespace

void BuildRootMoves(int wtm) {
  SearchRecord* record = RootRecord();
  const int opponent = wtm ^ 1;

  // What the tables say of the root itself, for the swindle and won-root rules below.
  tb_root_draw = 0;
  int32_t win_bound = 0;
  if (tb_men_available != 0 && record->pos.TotalAllPieces <= tb_men_available && NoCastlingRights(record, 1)) {
    int32_t root_value = 0;
    if (ProbeEndgameTables(record, 1, wtm, &root_value)) {
      const int material = record->pos.material_evaluation;
      const bool ahead = wtm ? material > 0 : material < 0;
      if (swindle && root_value == shared->draw_score[wtm] && ahead) tb_root_draw = 1;
      if (root_value > kMateBound) win_bound = -root_value - 1;
    }
  }

  shared->easy_move = 0;
  Move moves[kMaxGeneratedMoves];
  int32_t scores[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, 1, wtm, moves);
  end = GenerateQuietMoves(record, 1, wtm, end);
  const int generated = static_cast<int>(end - moves);

  // A first score for every legal move.
  const int opponent_draw = shared->draw_score[opponent];
  for (int i = 0; i < generated; ++i) {
    const Move move = moves[i];
    scores[i] = kIllegalScore;
    ApplyMove(record, 1, move, wtm);
    if (!IsSquareAttackedBy(record, record->pos.king_square[wtm], opponent)) {
      record->current_move[1] = move;
      int32_t value = 0;
      const bool answered = ProbeSuccessor(record, wtm, &value);
      bool dropped = false;
      // A drawn root being swindled: a move that gives up the draw goes.
      if (tb_root_draw && answered && value != opponent_draw) dropped = true;
      // A won root: a move whose successor is not lost deeply enough goes.
      if (win_bound != 0 && answered) {
        if (win_bound < opponent_draw ? value > win_bound : value < win_bound) dropped = true;
      }
      scores[i] = dropped ? kDroppedScore : FirstScore(record, move, opponent);
    }
    RetractMove(record, 1, move, wtm);
  }

  // Tables that disagree with each other can drop every legal move; the
  // engine then keeps them all rather than claim a mate or stalemate that
  // is not there.
  const bool all_dropped = std::none_of(scores, scores + generated, [](int32_t s) { return s > kDroppedBound; });
  for (int i = 0; all_dropped && i < generated; ++i) {
    if (scores[i] != kDroppedScore) continue;
    ApplyMove(record, 1, moves[i], wtm);
    record->current_move[1] = moves[i];
    scores[i] = FirstScore(record, moves[i], opponent);
    RetractMove(record, 1, moves[i], wtm);
  }

  // Best first, the illegal and dropped moves cut off the end, and the
  // previous best move's bonus taken back.
  SortMovesByScore(moves, scores, generated);
  int count = generated;
  while (count > 0 && scores[count - 1] <= kDroppedBound) --count;
  if (count > kRootListCapacity) count = kRootListCapacity;
  shared->root_count = count;
  if (count > 0 && scores[0] > 1000000) scores[0] -= kPreviousBestBonus;

  // Easy move: clearly best, and a recapture or not winning much. A single
  // generated move is compared with an illegal one.
  if (count > 0) {
    const int32_t second = generated > 1 ? scores[1] : kIllegalScore;
    if (scores[0] > second + 200) {
      const Move best = moves[0];
      const bool recapture = To(best) == To(last_opponent_move) && Captured(best) == Piece(last_opponent_move);
      if (recapture || scores[0] < 100) shared->easy_move = 1;
    }
  }

  // The list, best first, when the display asks for it.
  if (shared->display_flags & DISPLAY_PLY1) {
    PrintMasked(DISPLAY_PLY1, "%d moves at root\n", count);
    PrintMasked(DISPLAY_PLY1, "        move   score\n");
    for (int i = 0; i < count; ++i) {
      PrintMasked(DISPLAY_PLY1, "%12s", MoveToSan(record, 1, wtm, moves[i]));
      PrintMasked(DISPLAY_PLY1, "%8d\n", scores[i]);
    }
  }

  // A won root whose moves lead nowhere the tables know must not stop
  // the search early on the root's table value.
  if (win_bound == 0) {
    tb_stop_blocked = 0;
  } else {
    tb_stop_blocked = 1;
    for (int i = 0; i < count; ++i) {
      record->current_move[1] = moves[i];
      ApplyMove(record, 1, moves[i], wtm);
      int32_t value = 0;
      const bool answered = ProbeSuccessor(record, wtm, &value);
      RetractMove(record, 1, moves[i], wtm);
      if (answered && value != opponent_draw) {
        tb_stop_blocked = 0;
        break;
      }
    }
  }

  // Publishing: every move but the first may be reduced.
  for (int i = 0; i < count; ++i) shared->root_list[i] = RootMoveEntry{0, moves[i], MAY_REDUCE};
  shared->root_list[0].status = 0;
}
