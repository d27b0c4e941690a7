// The kings: square tables by pawn wings and king-and-pawn endings in the
// endgame; otherwise rooks boxed in by their own king and king safety from
// the pawn shelter and the tropism the piece stages accumulated.
#pragma once

struct SearchRecord;

// White's sum minus Black's; rewrites record->tropism with the clamped
// values it used.
int ScoreKings(SearchRecord* record, int ply);

// Pawn-shelter index (0..15) of the side's king as the king stage uses it.
int KingShelterIndex(const SearchRecord* record, int side, int ply);
