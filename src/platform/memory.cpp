#include "platform/memory.h"

#include <cerrno>
#include <sys/mman.h>

void* MapZeroedPages(size_t size) {
  if (size == 0) size = 1;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void UnmapPages(void* block, size_t size) {
  if (block != nullptr) munmap(block, size == 0 ? 1 : size);
}

int LastSystemError() { return errno; }
