/*
 * Wraps malloc for callers that make no null check; size 0 asks for one byte, because malloc(0)
 * may return null.
 */
#include "egtb/tb_alloc.h"

#include <cstdlib>

#include "base/output.h"

void* TbAlloc(uint64_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) {
    PrintConsole("*** Cannot allocate %d bytes of memory\n", static_cast<int>(size));
    FlushConsole();
    std::exit(1);
  }
  return block;
}
