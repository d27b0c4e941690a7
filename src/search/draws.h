// Draws by rule inside the search: the fifty-move rule, and a position that
// already occurred with the same side to move since the last capture or pawn
// move (one earlier occurrence is enough in the search).
#pragma once

struct SearchRecord;

// 1 when the position at `ply` with `wtm` to move is a draw by rule, else 0.
int DetectRepetitionDraw(const SearchRecord* record, int ply, int wtm);
