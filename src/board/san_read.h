// Reading a move typed in algebraic notation (e4, Nbd2, exd8=Q, O-O, with the
// usual tolerant variants). The text is taken apart from both ends into a
// pattern and every move of the position is tested against it; the text names
// a move when exactly one legal move fits. Texts that begin with two squares
// go to the coordinate reader.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"

struct SearchRecord;

// Room of the readers' candidate lists: every pseudo-legal move of any
// position the set-up routines admit (kMaxGeneratedMoves), with slack.
constexpr int kMoveCandidateRoom = 512;
static_assert(kMoveCandidateRoom >= kMaxGeneratedMoves);

// The legal moves of the real game position while the engine ponders on a
// move already made on the root record (0 for a move that leaves the king in
// check); filled by the ponder code, read by the readers' list mode.
extern Move ponder_legal_moves[kMoveCandidateRoom];
extern int32_t ponder_legal_count;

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

// Piece letters of the readers: a character's type is its index divided by two.
constexpr const char* kPieceLetters = "  PpNnBbRrQqKk";

// Type of a piece letter of kPieceLetters; -1 when the character is not one
// (the terminating zero included).
int PieceLetterType(char c);

// Reads `text` (writable, cut in place at its first "!" and then its first
// "?") as a move of side `wtm` in the position of `record` at `ply`. Returns
// the move, or 0 when the text names no single legal move (with a message
// unless `silent`). With `use_ponder_list` the candidates are the ponder list,
// taken as legal. Uses scratch ply 65; the position is unchanged on return.
Move ParseSanMove(SearchRecord* record, char* text, int ply, int wtm, int silent, int use_ponder_list);

// Fills `list` with the candidate moves of side `wtm` at scratch ply 65: the
// ponder list, or the captures then the quiet moves. Returns the count.
int CollectMoveCandidates(SearchRecord* record, int wtm, int use_ponder_list, Move* list);
