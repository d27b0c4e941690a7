// Allocation of the large zero-filled tables (shared record, hash tables,
// search records). A refused allocation ends the process with the system's
// error code.
#pragma once

#include <cstddef>

void* AllocatePages(size_t size, int node);
void ReleasePages(void* block, size_t size);
