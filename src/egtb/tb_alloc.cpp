#include "egtb/tb_alloc.h"

#include <cstdio>
#include <cstdlib>

void* TbAlloc(uint64_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) {
    std::printf("*** Cannot allocate %d bytes of memory\n", static_cast<int>(size));
    std::fflush(stdout);
    std::exit(1);
  }
  return block;
}
