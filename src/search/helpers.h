// The helper threads of the parallel search: their start (on the next NUMA
// node, with their SMP blocks on that node), the search of a block's share
// of a split node (search/split_hook.h), and the end of the helpers after a
// search or when the thread count falls.
#pragma once

struct SearchRecord;

// Entry routine of helper thread t (1 to 7): prepares its blocks, reports
// itself ready, waits for the others, then idles and helps until told to end.
int HelperThreadMain(int t);

// Returns when every thread number below max_threads has prepared its blocks.
void WaitForHelperThreads();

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
