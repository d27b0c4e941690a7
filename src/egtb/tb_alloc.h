// The one allocation routine of the tablebase code: it never returns null.
#pragma once

#include <cstdint>

// Heap block of `size` bytes; when none is left, prints
// "*** Cannot allocate %d bytes of memory\n" and ends the process with code 1.
void* TbAlloc(uint64_t size);
