// Passed pawns (advance, blockade, king support, hidden, connected, outside
// and split passers, scaled by the material left) and pawn races (won king
// and pawn endings, passers no king can catch).
#pragma once

struct SearchRecord;

// Reads record->pawn_entry; call when a side has a passed file or an outside
// flag is set. Returns the scaled amount for the running score.
int ScorePassedPawns(const SearchRecord* record);

// True when a side without pieces faces a passed pawn: the race is scored.
bool PawnRaceApplies(const SearchRecord* record);

// Returns the amount for the running score; wtm is the evaluated side to move.
int ScorePawnRace(const SearchRecord* record, int wtm);

// ---- for the score breakdown (commands/score.cpp) ----
// White's passed-pawn terms minus Black's, before the scaling by material.
int ScorePassedPawnsUnscaled(const SearchRecord* record);
