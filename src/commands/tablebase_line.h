// The tablebase line of "egtb": from the game position, both sides play the
// move the endgame tables rate best until mate, a repetition, a position
// the tables do not know, or 1023 moves; printed in algebraic notation,
// wrapped at the line length, with "!" after a move that alone is best.
#pragma once

struct SearchRecord;

// Prints nothing when the tables are not set up, a side may still castle,
// or the tables do not know the position. Walks on a scratch copy, so the
// record is left as it was.
void ShowTablebaseLine(const SearchRecord* record, int wtm);

// Prints `text` in lines: while the rest is longer than `line_length`, up to
// the first blank among its 65th to 80th characters (the whole rest when
// there is none), then the rest.
void PrintWrappedLine(const char* text, int line_length);
