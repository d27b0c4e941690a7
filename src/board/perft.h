// Leaf counting (perft): walks the full game tree below a position to a fixed
// depth with the capture and quiet generators and make/unmake, and counts
// the legal move sequences of exactly that length. A count that matches the
// known value shows that generation and making agree with the rules.
//
// Who writes what: the main thread only: the "perft" command zeroes them and
// CountLeafNodes adds to them.
#pragma once

#include <cstdint>

struct SearchRecord;

// Leaves counted so far; CountLeafNodes only adds, the caller zeroes it.
extern uint64_t leaf_count;

// Set to 1 when a CountLeafNodes call was refused or cut short (depth out
// of range, or the move list out of room), so leaf_count is not the count.
// The caller zeroes it with leaf_count.
extern int32_t leaf_count_incomplete;

// The deepest ply at which a move may be made: the per-ply arrays of the
// search record hold plies 0..64 (the status array one more).
constexpr int kLeafCountLastPly = 64;

// True when a count of `depth` plies from `ply` stays inside the per-ply
// arrays. From ply 1 (the "perft" command) that is depth 1 to 64. The move
// list (5120 moves for all plies) also has to hold every ply's moves: a node
// is expanded only with room for the most moves a position can generate
// (kMaxGeneratedMoves), which 15 plies always have and typical positions
// (about 40 moves a ply) have to any depth that fits; a node without that
// room counts nothing and sets leaf_count_incomplete.
inline bool LeafCountDepthFits(int ply, int depth) {
  return ply >= 1 && depth >= 1 && ply + depth - 1 <= kLeafCountLastPly;
}

// Adds the number of legal move sequences of length `depth` from the
// position at `ply` (side `wtm` to move) to leaf_count. Needs
// move_list_end[ply - 1] set and ply_status[ply] holding the position's
// status. Leaves the record as it found it, apart from move_list_end and the
// scratch contents of move_list, ply_status and the key saves above `ply`.
// Refuses (counting nothing) when !LeafCountDepthFits(ply, depth).
void CountLeafNodes(SearchRecord* record, int ply, int depth, int wtm);
