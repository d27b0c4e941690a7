// Large zero-filled blocks of whole pages straight from the system.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns a zero-filled, page-aligned block, or null when the system refuses it.
void* MapZeroedPages(size_t size);

// Returns a block from MapZeroedPages to the system.
void UnmapPages(void* block, size_t size);

// Bytes of memory the machine has; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();

// errno of the last failed call, for the exit code of a refused allocation.
int LastSystemError();
