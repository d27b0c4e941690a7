// The helper threads of the parallel search: their start (on the next NUMA
// node, with their SMP blocks on that node), the idle loop in which every
// thread without work waits for a split point to hand it a block, the search
// of a block's share of a split node, and the end of the helpers after a
// search or when the thread count falls.
#pragma once

struct SearchRecord;

// Entry routine of helper thread t (1 to 7): prepares its blocks, reports
// itself ready, waits for the others, then idles and helps until told to end.
int HelperThreadMain(int t);

// Returns when every thread number below max_threads has prepared its blocks.
void WaitForHelperThreads();

// The wait of thread t for work: `waiting` is the split point the thread
// created and waits for (it returns once every block of it is merged), or
// null at a helper's top level (it returns when the helper must end). Blocks
// handed to the thread meanwhile are searched and merged from here.
int HelperIdleLoop(int t, SearchRecord* waiting);

// Before a search: starts every missing helper below max_threads ("starting
// thread %d"), restarting numbers whose thread has ended, and waits until all
// are ready. Main thread only.
void StartHelperThreads();

// After a search: with "smpnice" on and pondering off, the helpers end
// ("terminating SMP processes.") and are joined.
void EndHelperThreadsAfterSearch();

// Ends every helper thread now and joins it (no search may be running).
void StopAllHelperThreads();

// Marks helper numbers from `count` to 7 to end ("mt" lowering the count,
// "new"); an idle helper leaves at once. Takes lock_smp.
void MarkHelpersToEnd(int count);

// Helper threads started and not yet joined.
int LiveHelperThreads();
