// The one process-wide record of search and game state, reached through
// `shared`, and the game-level globals the driver and the commands share.
// Words that helper threads read or write while others do are Relaxed.
//
// Who writes what: the main thread writes the clocks, time-control and search
// settings and the game-level fields between searches. During a search thread
// 0 writes the time and progress words (limits, start and end times, the poll
// countdown, the easy move); any thread may raise stop_now; the root window
// and root_list change under lock_root, thread_work under lock_smp; the split
// and thread counters are relaxed counters. block_table[0] is set once at
// start-up; each thread writes its own 64 entries itself, without a lock,
// before the release store of kThreadReady to its thread_state
// (search/smp.h), and no other thread reads them before it sees that state.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/relaxed.h"
#include "records/root_entry.h"
#include "records/search_record.h"

constexpr int kBlocksPerThread = 64;

// The largest clock, control time, increment or reserve the commands accept,
// in centiseconds (about eleven days): a clock near it, charged and credited
// move by move, stays far inside 32 bits.
constexpr int32_t kMaxClockCentiseconds = 100'000'000;

struct SharedRecord {
  Relaxed<int32_t> stop_on_time;
  Relaxed<int32_t> stop_now;
  Relaxed<int32_t> iteration_number;
  Relaxed<int32_t> root_lower;
  Relaxed<int32_t> root_upper;
  Relaxed<int32_t> root_best;
  int32_t root_side;
  Relaxed<int32_t> previous_root_best;
  RootMoveEntry root_list[256];
  int32_t root_count;
  Relaxed<int32_t> easy_move;
  Relaxed<int32_t> time_limit;
  Relaxed<int32_t> hard_time_limit;
  int32_t search_time_limit;
  Relaxed<int32_t> next_progress_time;
  Relaxed<int32_t> quit_threads;
  int32_t opponent_start_time;
  int32_t opponent_end_time;
  int32_t engine_start_time;
  int32_t engine_end_time;
  Relaxed<int32_t> start_time;
  Relaxed<int32_t> end_time;
  int32_t elapsed_start;
  int32_t elapsed_time;
  SearchRecord* block_table[1 + kMaxThreads * kBlocksPerThread];
  Relaxed<SearchRecord*> thread_work[kMaxThreads];
  // The locks and the split counters change often while a parallel search
  // runs; they get cache lines of their own, apart from the words every node
  // reads.
  alignas(64) SpinLockWord lock_smp;
  SpinLockWord lock_io;
  SpinLockWord lock_root;
  alignas(64) Relaxed<int32_t> smp_splits;
  Relaxed<int32_t> smp_aborts;
  Relaxed<int32_t> max_blocks_used;
  Relaxed<int32_t> idle_threads;
  Relaxed<int32_t> running_threads;
  Relaxed<int32_t> initialized_threads;
  int32_t engine_side;
  int32_t nps_average;
  int32_t poll_interval_nodes;
  int32_t nodes_per_second;
  alignas(64) int32_t poll_countdown;  // thread 0 writes it at every node
  alignas(64) Relaxed<int32_t> hash_age;
  Relaxed<int32_t> thinking;
  Relaxed<int32_t> pondering;
  Relaxed<int32_t> puzzling;
  Relaxed<int32_t> book_search;
  int32_t trojan_check;
  int32_t opponent_is_computer;
  Relaxed<int32_t> display_flags;
  Relaxed<int32_t> max_threads;
  Relaxed<int32_t> smpmin;
  Relaxed<int32_t> smpgroup;
  Relaxed<int32_t> smproot;
  Relaxed<int32_t> noise_level;
  int32_t control_moves;
  int32_t control_time;
  Relaxed<int32_t> engine_clock;
  int32_t opponent_clock;
  int32_t moves_to_control;
  int32_t second_control_moves;
  int32_t second_control_time;
  int32_t clock_increment;
  int32_t sudden_death;
  int32_t operator_time;
  int32_t surplus_threshold;
  Relaxed<int32_t> draw_score[2];
  char summary_text[512];
  Relaxed<int32_t> best_move_depth;
  Relaxed<int32_t> move_number;
  Relaxed<int32_t> output_above_noise;
  int32_t moves_since_book;
  int32_t timebook_percent;
  int32_t timebook_span;
  Relaxed<int32_t> smpnice;
};

extern SharedRecord* shared;

// The root record: thread 0's search record, which holds the game position.
inline SearchRecord* RootRecord() { return shared->block_table[0]; }

// Whether the engine is thinking or pondering: commands that change what the
// search threads read must wait until it is over.
inline bool SearchInProgress() { return shared->thinking || shared->pondering; }

// Display bits of display_flags and the mask that always prints.
constexpr int DISPLAY_TIME = 1;
constexpr int DISPLAY_CHANGES = 2;
constexpr int DISPLAY_VARIATION = 4;
constexpr int DISPLAY_STATS = 8;
constexpr int DISPLAY_EXTSTATS = 16;
constexpr int DISPLAY_MOVES = 32;
constexpr int DISPLAY_MOVENUM = 64;
constexpr int DISPLAY_GENERAL = 128;
constexpr int DISPLAY_NODES = 256;
constexpr int DISPLAY_PLY1 = 512;
constexpr int PRINT_ALWAYS = 4095;

enum CommandResult : int {
  CommandDone = 1,
  NotACommand = 0,
  CommandBusy = 2,
  AbortSearch = 3,
  StartThinking = -1,
};

enum SearchKind : int {
  SearchNormal = 1,
  SearchPuzzle = 2,
  SearchAnnotate = 4,
};

enum PonderResult : int {
  PonderNone = 0,
  PonderHit = 1,
  PonderFinished = 2,
  PonderInterrupted = 3,
};

// The side to move in the game (1 White, 0 Black).
extern int32_t game_wtm;

// Open log file, null when closed.
extern FILE* log_file;
