// The engine's turn, the second half of each pass of the game loop: it gets
// a move and a value from the search (or keeps those of a ponder search that
// predicted the opponent's move), answers a draw offer, announces mates,
// claims draws its move brings about, resigns or offers a draw, prints the
// move in the form of the mode, charges its clock, records and plays the
// move, keeps the expected reply to ponder on and feeds book learning.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Runs the turn on the root record. `ponder_result` and `value` are what the
// game loop kept from the opponent's turn, `opponent_move` the move it just
// played (0 after "go"). Returns the value, which the loop keeps.
int EngineTurn(SearchRecord* root, int ponder_result, int value, Move opponent_move);
