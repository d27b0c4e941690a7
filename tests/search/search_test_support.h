// Helpers of the search tests: the tables the search needs beyond the board
// (evaluation masks and terms, the two hash tables), setting up a FEN on the
// root record as the root of a search, finding moves by coordinates, and a
// small fixed-depth driver that calls the root search with one open window
// per iteration (the real iterative-deepening driver lives in search control).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "control/root_moves.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/term_edit.h"
#include "eval/terms.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/root_search.h"
#include "search/trans_table.h"
#include "search/tt.h"
#include "test_support.h"

// Builds what the search reads once per test process; quiet output, no
// input polling, a fresh table of `buckets` buckets.
inline void InitSearchTestEnvironment(uint64_t buckets = 1 << 16) {
  static bool built = false;
  InitTestEnvironment();
  if (!built) {
    built = true;
    BuildEvaluationMasks();
    RebuildDerivedEvalTables();
    if (pawn_hash_table == nullptr) AllocatePawnHashTable(1 << 14);
  }
  if (trans_bucket_count != buckets) ResizeTransTable(buckets);
  batch_mode = 1;
  shared->display_flags = 0;
  shared->stop_now = 0;
  shared->stop_on_time = 0;
  shared->draw_score[0] = 0;
  shared->draw_score[1] = 0;
  shared->poll_interval_nodes = 1000000;
  shared->poll_countdown = 1000000;
  shared->iteration_number = 1;
  shared->root_lower = -32769;
  shared->root_upper = 32769;
  shared->max_threads = 0;
  shared->idle_threads = 0;
  shared->start_time = ClockCentiseconds();
  shared->time_limit = 1 << 30;
  shared->hard_time_limit = 1 << 30;
  shared->search_time_limit = 0;
  WipeHashTables();
  ClearTransTable();
  shared->hash_age = 1;
}

// Sets the root record from the first four FEN fields and makes it the root
// of a search at ply 1; returns the side to move (or -1 when the reader
// replaced it by the initial position).
inline int SetRootPosition(const std::string& fen) {
  std::istringstream in(fen);
  std::vector<std::string> words;
  for (std::string word; in >> word && words.size() < 4;) words.push_back(word);
  std::vector<const char*> fields;
  for (const std::string& word : words) fields.push_back(word.c_str());
  SearchRecord* root = RootRecord();
  ParseFenPosition(root, static_cast<int>(fields.size()), fields.data(), 0);
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_list;
  root->move_list_end[1] = root->move_list;
  for (auto& killer : root->killers) killer[0] = killer[1] = 0;
  for (auto& move : root->hash_move) move = 0;
  root->node_count = 0;
  previous_pv.pathl = 0;
  previous_pv.path[1] = 0;
  last_opponent_move = 0;
  return game_wtm;
}

inline std::string SquareText(int square) {
  return {static_cast<char>('a' + File(square)), static_cast<char>('1' + Rank(square))};
}

// "e2e4", "e7e8q".
inline std::string CoordText(Move move) {
  std::string text = SquareText(From(move)) + SquareText(To(move));
  if (Promote(move)) text += " pnbrqk"[Promote(move)];
  return text;
}

// All pseudo-legal moves of `wtm` at `ply`: captures, then quiet moves.
inline std::vector<Move> PseudoLegalMoves(SearchRecord* record, int ply, int wtm) {
  Move list[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, ply, wtm, list);
  end = GenerateQuietMoves(record, ply, wtm, end);
  return {list, end};
}

// The pseudo-legal move with these coordinates, or 0.
inline Move FindMoveByCoords(SearchRecord* record, int ply, int wtm, const std::string& coords) {
  for (Move move : PseudoLegalMoves(record, ply, wtm)) {
    if (CoordText(move) == coords) return move;
  }
  return 0;
}

struct FixedDepthResult {
  int value = 0;
  Move best = 0;
  uint64_t nodes = 0;
  int iterations = 0;
};

// Searches the root position for `side` iteration by iteration up to
// `max_iterations` with the open window, from a wiped table; stops early when
// `stop_value` is reached (pass a value no search returns to go all the way).
inline FixedDepthResult SearchToFixedDepth(int side, int max_iterations, int stop_value = 99999) {
  SearchRecord* root = RootRecord();
  WipeHashTables();
  ClearTransTable();
  shared->hash_age = 1;
  shared->root_side = side;
  shared->stop_now = 0;
  shared->stop_on_time = 0;
  shared->output_above_noise = 0;
  // Time never ends these searches: a limit far beyond any test.
  shared->start_time = ClockCentiseconds();
  shared->time_limit = 1 << 30;
  shared->hard_time_limit = 1 << 30;
  shared->search_time_limit = 0;
  search_node_limit = 0;
  root->node_count = 0;
  root->pv[0].pathl = 0;
  BuildRootMoves(side);
  FixedDepthResult result;
  for (int iteration = 1; iteration <= max_iterations; ++iteration) {
    shared->iteration_number = iteration;
    shared->root_lower = -32769;
    shared->root_upper = 32769;
    shared->root_best = -32769;
    for (int i = 0; i < shared->root_count; ++i) shared->root_list[i].status &= MAY_REDUCE;
    if (shared->root_count > 0) shared->root_list[0].status &= ~MAY_REDUCE;
    result.value = SearchRootNode(root, -32769, 32769, side, 4 * iteration + 2);
    result.iterations = iteration;
    if (shared->stop_now) break;
    if (result.value == stop_value) break;
  }
  result.best = root->pv[0].pathl >= 1 ? root->pv[0].path[1] : 0;
  result.nodes = root->node_count;
  return result;
}
