// The split-point search as the idle loop (search/smp.cpp) reaches it: a
// thread given a block searches the block's share of its split node. The
// search recurses through here (interior search, split, idle loop, block
// search, interior search), so the idle loop calls it through this one
// declaration; search/helpers.cpp defines it.
#pragma once

struct SearchRecord;

// Thread t's share of a split node: the node's remaining moves, one at a
// time, each searched as the interior search searches a later move, with the
// block's own alpha. Root moves also get their node counts and report
// improvements. The block is merged into its parent at the end.
void SearchSplitPoint(SearchRecord* block, int t);
