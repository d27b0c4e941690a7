/*
 * Wraps anonymous private mappings and system queries, turning their failure values into null or
 * 0.
 */
#include "platform/memory.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

void* MapZeroedPages(size_t size) {
  // mmap refuses a length of zero; UnmapPages makes the same change, so both use one length.
  if (size == 0) size = 1;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void UnmapPages(void* block, size_t size) {
  if (block != nullptr) munmap(block, size == 0 ? 1 : size);
}

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

int LastSystemError() { return errno; }
