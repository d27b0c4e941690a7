// Reading a move typed in algebraic notation (e4, Nbd2, exd8=Q, O-O, with the
// usual tolerant variants). The text is taken apart from both ends into a
// pattern and every move of the position is tested against it; the text names
// a move when exactly one legal move fits. Texts that begin with two squares
// go to the coordinate reader.
#pragma once

#include <cstdint>

#include "records/types.h"

struct SearchRecord;

// What a move text demands of the move it names.
struct MovePattern {
  int32_t piece;      // PieceType; 0 not given (pawn); -1 unrecognizable text
  int32_t from_file;  // -1 any
  int32_t from_rank;  // -1 any
  int32_t to_file;    // -1 any
  int32_t to_rank;    // -1 any
  int32_t capture;    // the move must capture
  int32_t promotion;  // PieceType to promote to; 0 no demand
  int32_t gives_check;
};

// Reads `text` (writable, cut in place at its first "!" and then its first
// "?") as a move of side `wtm` in the position of `record` at `ply`. Returns
// the move, or 0 when the text names no single legal move (with a message
// unless `silent`). With `use_ponder_list` the candidates are the ponder list,
// taken as legal. Uses scratch ply 65; the position is unchanged on return.
Move ParseSanMove(SearchRecord* record, char* text, int ply, int wtm, int silent, int use_ponder_list);

// True when `text` has the form of a move in the notations an interface
// sends: two squares with an optional promotion ("e2e4", "e7e8q"), a
// castling word, or algebraic notation ("e4", "exd5", "e8=Q", "Nbd7",
// "R1xe2", "Ng1-f3"), each with optional check and annotation marks. The
// position is not looked at: a word of this form may still be illegal.
bool IsMoveNotation(const char* text);

// In GUI mode a word that is not even of move form is answered as an unknown
// command, "Error (unknown command): WORD", since the interface would take
// "Illegal move" as the refusal of its last move. True when it answered.
bool RefuseNonMoveWord(const char* text);
