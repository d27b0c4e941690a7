// The game's clocks and game moves: charging the time a move took to the
// clock of the side that made it (with the increment and the rollover to the
// secondary time control on the engine's side), and playing a move of the
// actual game on the root record, which the search never takes back.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Whose clock DeductMoveTime charges.
constexpr int kEngineClock = 0;
constexpr int kOpponentClock = 1;

// Charges `used` centiseconds (a negative time counts as 0) to the engine's
// clock (`side` 0) or the opponent's (any other value); a clock never goes
// below zero. The engine's move counts down the moves to the time control
// and at the control credits both clocks with the secondary control's time.
void DeductMoveTime(int used, int side);

// Plays `move` for side `wtm` at ply 0 of the root record as a game move:
// after an irreversible move both repetition lists are emptied, a side that
// has just castled simply has no rights, and the new status becomes the
// game position's status (ply_status[0]).
void PlayGameMove(SearchRecord* record, Move move, int wtm);
