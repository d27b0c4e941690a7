// Making and taking back moves on a search record. ApplyMove keeps every
// field of the position record up to date incrementally (sets, mailbox, keys,
// material, counts), writes the next ply's status (en-passant target,
// castling rights, fifty-move count), saves the ply's keys and appends to the
// mover's repetition list; RetractMove undoes exactly that. A full
// repetition list keeps its newest keys (kRepetitionKeysKept, make_unmake.h).
#pragma once

#include "records/types.h"

struct SearchRecord;

// Makes `move` (never 0) for side `wtm` in the position at `ply`: reads
// ply_status[ply], writes ply_status[ply + 1]. Tests no legality.
void ApplyMove(SearchRecord* record, int ply, Move move, int wtm);

// Undoes ApplyMove with the same ply, move and side; moves are retracted in
// the reverse order of application. Leaves every ply_status entry alone.
void RetractMove(SearchRecord* record, int ply, Move move, int wtm);
