// Legal replies to a check: king steps to squares the opponent does not
// attack and, against a single checker, captures of the checker and
// interpositions by men not pinned to their king. The search makes these
// moves without testing its own king afterwards, and the algebraic writer
// tells "+" from "#" by whether any exist.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Room a caller must have for one call, for every position that passes
// CheckPositionLegal. Against one checker the targets are at most the six
// squares between it and the king, the checker and the enemy king's square:
// a man other than a pawn writes at most one move per target (8), a pawn at
// most 4 promotions by a push and 8 by captures (12). So 15 men and the king
// write at most 15 x 12 + 8 = 188 moves; a double check leaves king moves.
constexpr int kMaxEvasionMoves = 188;
// The notation writer's mate test generates into the scratch end of the
// search record's move list.
static_assert(kMaxEvasionMoves <= kMoveListSize - kSanScratchStart);

// The side to move (`wtm`) must be in check. En-passant captures use
// `ply_status[ply].ep_square`. Moves follow the same scan order as the other
// generators: king moves, then knights, bishops, rooks, queens, pawn pushes
// (double steps first), pawn captures toward the a-file, then the h-file.
Move* GenerateEvasionMoves(const SearchRecord* record, int ply, int wtm, Move* list);
