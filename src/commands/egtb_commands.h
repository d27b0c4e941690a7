// "egtb" and "cache": setting up the endgame tables and their block cache,
// the man limit of the search's probes, and the tablebase line.
#pragma once

#include <cstdint>

struct SearchRecord;

int EgtbCommand(SearchRecord* root);
int CacheCommand(SearchRecord* root);

// The size the cache can be given: the table code counts its buffer in 32
// bits, so a larger size is cut to the most whole slots below 4 GiB.
int64_t UsableCacheSize(int64_t size);
