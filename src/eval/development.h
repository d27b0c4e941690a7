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

// The piece-count margins of the two cut-offs as they are tuned:
// 4 x (knights + bishops + rooks) + 8 x queens + 300, and for mobility
// 16 x (bishops + rooks) + 12 (+32 or +64 with a bishop pair);
// kSkipMobility without bishops and rooks, when mobility scores nothing.
constexpr int kSkipMobility = -1;
int BaseLazyMargin(const SearchRecord* record);
int BaseMobilityMargin(const SearchRecord* record);

// Most that the piece stages (mobility included), respectively mobility
// alone, can change the score of the record's position by, from the term
// values and the pieces on the board.
int PieceStagesBound(const SearchRecord* record, int ply);
int MobilityBound(const SearchRecord* record);

// A margin that no score can cross: the cut-off never fires.
constexpr int kNoLazyCut = 1 << 24;

// Margins the frame tests (v - margin >= beta or v + margin <= alpha): the
// tuned margin widened to the bound of what is skipped, so that a cut never
// changes a result inside the window; kNoLazyCut when a final step rescales
// the score (opposite bishops, fifty-move count, skill). MobilityLazyMargin
// gives kSkipMobility when there is nothing to score.
int LazyEvalMargin(const SearchRecord* record, int ply);
int MobilityLazyMargin(const SearchRecord* record, int ply);

// Recomputes the term maxima behind the bounds; run after every change of
// the term values (the first evaluation also runs it).
void RefreshLazyEvalBounds();
