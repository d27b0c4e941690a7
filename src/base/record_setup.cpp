/*
 * Creates the shared record and the root search record and fills in their starting values.
 * CreateSharedRecord has to run first, because CreateRootRecord stores its result through
 * `shared`.
 */
#include "base/record_setup.h"

#include <cstdint>

#include "base/pages.h"
#include "records/shared.h"

void CreateSharedRecord() {
  shared = static_cast<SharedRecord*>(AllocatePages(sizeof(SharedRecord), 0));
}

void CreateRootRecord() {
  // The 127 spare bytes leave room for rounding up to a multiple of 128: address 4100 becomes
  // 4224, 124 bytes in, and the record still ends inside the block.
  void* block = AllocatePages(sizeof(SearchRecord) + 127, 0);
  auto address = (reinterpret_cast<uintptr_t>(block) + 127) & ~static_cast<uintptr_t>(127);
  SearchRecord* root = reinterpret_cast<SearchRecord*>(address);
  root->in_use = 1;
  root->stop = 0;
  root->ply = 1;
  root->worker_count = 0;
  root->thread_id = 0;
  shared->block_table[0] = root;
}

// Leaves block_table and the three locks alone, so a root record already entered there stays.
void SetSharedDefaults(SharedRecord* r) {
  r->stop_on_time = 0;
  r->stop_now = 0;
  // In centiseconds: one second, which just meets the log rule in output.cpp.
  r->time_limit = 100;
  r->search_time_limit = 0;
  r->quit_threads = 0;
  r->idle_threads = 0;
  r->running_threads = 0;
  r->initialized_threads = 0;
  r->engine_side = 0;
  r->nps_average = 0;
  r->poll_interval_nodes = 1000000;
  r->nodes_per_second = 1000000;
  r->hash_age = 0;
  r->thinking = 0;
  r->pondering = 0;
  r->puzzling = 0;
  r->book_search = 0;
  r->trojan_check = 0;
  r->opponent_is_computer = 0;
  r->display_flags = 0xcff;
  r->max_threads = 0;
  r->smpmin = 40;
  r->smpgroup = 4;
  r->smproot = 1;
  r->noise_level = 200000;
  r->control_moves = 60;
  // 30 minutes for 60 moves; the second control below keeps the same 30 seconds a move.
  r->control_time = 180000;
  r->engine_clock = 180000;
  r->opponent_clock = 180000;
  r->moves_to_control = 60;
  r->second_control_moves = 30;
  r->second_control_time = 90000;
  r->clock_increment = 0;
  r->sudden_death = 0;
  r->operator_time = 0;
  r->surplus_threshold = 0;
  r->draw_score[0] = 0;
  r->draw_score[1] = 0;
  r->summary_text[0] = '\0';
  r->move_number = 1;
  r->moves_since_book = 0;
  r->timebook_percent = 0;
  r->timebook_span = 0;
  r->smpnice = 1;
}

// Unlocks without asking who holds the locks, so no thread may be relying on one at that time.
void ResetSmpLocks(SharedRecord* r) {
  SpinUnlock(r->lock_smp);
  SpinUnlock(r->lock_io);
  SpinUnlock(r->lock_root);
}
