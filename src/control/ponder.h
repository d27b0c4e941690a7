// Thinking on the opponent's time: the game loop calls it once per
// opponent's turn before it reads a line. It answers PonderNone at once when
// it may not ponder; otherwise it finds the reply to expect (the move kept in
// ponder_move, the transposition table's move, or a short search of its
// own), plays it on the root record, searches the position behind it until
// the opponent's line arrives, takes the move back and tells how the search
// ended: PonderHit (the expected move came and the search went on as the
// engine's own; its line is in pv[0]), PonderFinished (the search ended by
// itself; its value is in ponder_value) or PonderInterrupted (the line that
// stopped it waits in command_line).
#pragma once

// `wtm` is the side to move in the game, that is the opponent's side.
// Returns a ponder result of records/shared.h.
int ThinkOnOpponentTime(int wtm);

// Fills ponder_legal_moves with the pseudo-legal moves of `wtm` in the game
// position of the root record (ply 0), a move that leaves the mover's king
// attacked stored as 0, and sets ponder_legal_count.
void BuildPonderLegalMoves(int wtm);
