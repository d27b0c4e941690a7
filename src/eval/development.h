// Development penalties around the piece stages, and the two lazy cut-offs
// that skip the piece stages (and mobility alone) when the score lies so far
// outside the caller's window that the skipped terms cannot bring it back.
#pragma once

struct SearchRecord;

// Castling and c-pawn penalty of one side, unscaled, White's view of that
// side's own amount (a penalty is negative); 0 when the side held no
// castling right at the root (ply 1).
int DevelopmentOf(const SearchRecord* record, int ply, int side);

// Both sides' development scaled by the material left: White's minus Black's.
int ScoreDevelopment(SearchRecord* record, int ply);

// Blocked centre pawns and knights at home beside their rook (only when
// `endgame` is 0), with the "bishop over knight endgame" term that opens
// the piece stages; White's view.
int ScoreUndevelopedPieces(SearchRecord* record);

// Margins of the two cut-offs (the frame cuts when v - margin >= beta or
// v + margin <= alpha), from the piece counts alone:
// 4 x (knights + bishops + rooks) + 8 x queens + 300 before the piece
// stages, and 16 x (bishops + rooks) + 12 (+32 with a bishop pair on each
// side, +64 on one side only) before mobility; kSkipMobility without bishops
// and rooks, when mobility scores nothing. They are estimates, not bounds: a
// rare cut lands on the wrong side of the window, and the time the cuts save
// is worth far more than those few evaluations.
constexpr int kSkipMobility = -1;
int LazyEvalMargin(const SearchRecord* record);
int MobilityLazyMargin(const SearchRecord* record);
