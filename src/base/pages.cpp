#include "base/pages.h"

#include "platform/memory.h"
#include "platform/numa.h"

// The first call (the shared record at start-up) runs the node discovery,
// whose lines therefore appear when the program starts.
void* AllocatePages(size_t size, int node) { return AllocateOnNode(size, node); }

void ReleasePages(void* block, size_t size) { UnmapPages(block, size); }
