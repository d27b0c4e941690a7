/*
 * Creates the shared record, then the root record, which needs the first for its block_table
 * entry.
 */
#include "driver/records.h"

#include <cstdint>

#include "driver/pages.h"

void CreateSharedRecord() {
  shared = static_cast<SharedRecord*>(AllocatePages(sizeof(SharedRecord), 0));
}

void CreateRootRecord() {
  void* block = AllocatePages(sizeof(SearchRecord) + 127, 0);
  // Rounds up to a multiple of 128; the 127 spare bytes leave room.
  auto address = (reinterpret_cast<uintptr_t>(block) + 127) & ~static_cast<uintptr_t>(127);
  SearchRecord* root = reinterpret_cast<SearchRecord*>(address);
  root->in_use = 1;
  root->stop = 0;
  root->ply = 1;
  root->worker_count = 0;
  root->thread_id = 0;
  shared->block_table[0] = root;
}
