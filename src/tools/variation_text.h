// A principal variation as one line of algebraic move text, with move
// numbers when the display setting asks for them: " 12. Nf3 Nc6 13. Bb5",
// " 12. ... Nc6 13. Bb5", or " Nf3 Nc6 Bb5" without numbers. The moves are
// made on the search record to be written and taken back afterwards.
//
// Who writes what: the main thread only: the annotation's line writer, which
// reads it right after.
#pragma once

#include <string>

#include "records/types.h"

struct SearchRecord;
struct PvLine;

// The text of the last FormatVariationText call; the next call replaces it.
extern std::string variation_text;

// Renders the moves path[1] .. path[pathl] of `pv`, which start at ply 1 of
// `record` with side `wtm` to move, numbered from shared->move_number when
// DISPLAY_MOVENUM is set. Every number and every move is preceded by one
// blank. A null move is written "null" and passes the turn; a move that is
// not legal where it stands ends the text there. The record is unchanged on
// return. Returns variation_text.
const char* FormatVariationText(SearchRecord* record, int wtm, const PvLine& pv);

// True when `move` may be made for `wtm` at `ply` by the writers of a line
// (with MakeLineMove of control/variation.h): a legal move, or the null move
// (0) by a side that is not in check.
bool LineMoveAllowed(SearchRecord* record, int ply, int wtm, Move move);
