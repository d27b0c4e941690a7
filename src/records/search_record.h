// The search record: everything one search thread changes while it searches.
// Thread 0's record is shared->block_table[0]; each thread also owns 64 SMP
// blocks of the same layout that split points hand to helpers.
//
// Who writes what: the thread the record is handed to writes everything but
// the split-point group (the root record: the main thread between searches
// and thread 0 during one). At a split point, helpers take moves under `lock`,
// merge their values, lines and counters into it under lock_smp and `lock`,
// join and leave through `workers` and `worker_count`, and any thread whose
// sibling failed high may set `stop`.
#pragma once

#include <atomic>
#include <cstdint>

#include "records/pawn_entry.h"
#include "records/position.h"
#include "records/relaxed.h"

struct NextStatus {
  int32_t phase;
  int32_t remaining;
  Move* cursor;
};

struct PvLine {
  Move path[kMaxPly];  // path[q] is the move at ply q
  uint8_t end_kind;   // 0 normal, 1 transposition hit, 2 tablebase hit
  uint8_t pathl;      // ply of the line's last move
  uint8_t depth;      // iteration at which the line was recorded
};
static_assert(sizeof(PvLine) == 264);

constexpr int kRepetitionCapacity = 128;
constexpr int kMaxThreads = 8;

struct SearchRecord {
  PositionRecord pos;  // the position head, copied as one block between records
  uint64_t saved_hash_key[kSavedKeyPlies];
  uint64_t repetition_list[2][kRepetitionCapacity];
  uint64_t pawn_set_both;
  Relaxed<uint64_t> node_count;  // written by the owning thread (merges under the lock), read by thread 0
  uint64_t saved_pawn_hash_key[kSavedKeyPlies];
  PawnHashEntry pawn_entry;
  PlyStatus ply_status[kPlyStatusPlies];
  NextStatus next_status[kMaxPly];
  PvLine pv[kMaxPly];
  int32_t repetition_count[2];
  Move current_move[kMaxPly];
  Move hash_move[kMaxPly];
  Move* move_list_end[kMaxPly];
  // Statistics: 64-bit, since long and analysis searches pass 2^31.
  int64_t cutoff_count;
  int64_t first_move_cutoffs;
  int64_t evaluations;
  int64_t egtb_probes;
  int64_t egtb_hits;
  int64_t check_extensions;
  int64_t one_reply_extensions;
  int64_t mate_threat_extensions;
  int64_t passed_pawn_extensions;
  int64_t reductions_tried;
  int64_t reductions_done;
  Move killers[kMaxPly][2];
  Move move_list[kMoveListSize];
  int32_t order_score[256];
  int8_t in_check[kMaxPly];
  int8_t current_phase[kMaxPly];
  int32_t split_value;
  // While the record is a split point: the best value below beta any of its
  // blocks has found so far, which raises the alpha of the others.
  Relaxed<int32_t> split_best;
  Relaxed<uint64_t> finished_at;  // profile: when the last block of this split point merged
  Relaxed<uint64_t> stop_nodes;   // profile: node_count when a sibling's fail high stopped this block
  Relaxed<uint64_t> handed_at;    // profile: when this block was handed to its thread
  int32_t tropism[2];
  int32_t endgame;
  int32_t attack_potential[2];
  int32_t root_move_index;
  SpinLockWord lock;             // held while helpers take moves from this record
  int32_t thread_id;
  Relaxed<int8_t> stop;           // a sibling failed high: this work is no longer needed
  char root_move_text[16];
  char root_progress_text[16];
  SearchRecord* workers[kMaxThreads];
  SearchRecord* parent;
  Relaxed<int32_t> worker_count;  // read by the waiting owner without a lock
  int32_t alpha;
  int32_t beta;
  int32_t value;
  int32_t wtm;
  int32_t depth;
  int32_t ply;
  int32_t mate_threat;
  Relaxed<int32_t> in_use;  // changed under lock_smp; read without it for the node total
};

