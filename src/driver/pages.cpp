/*
 * Wraps page mapping so that AllocatePages never returns null: a failure ends the program.
 */
#include "driver/pages.h"

#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"

void* AllocatePages(size_t size, int /*node*/) {
  void* block = MapZeroedPages(size);
  if (block == nullptr) {
    // Read first, before fprintf can change it.
    int code = LastSystemError();
    std::fprintf(stderr, "out of memory allocating %zu bytes\n", size);
    std::exit(code != 0 ? code : 1);
  }
  return block;
}

void ReleasePages(void* block, size_t size) { UnmapPages(block, size); }
