// What the two move readers (algebraic and coordinate) share: the list of
// candidate moves a typed text is matched against, the piece letters, and the
// legality tests a candidate or a move word must pass.
//
// Who writes what: the main thread only: the ponder search keeps the legal
// replies it may ponder on.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "records/types.h"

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

// Piece letters of the readers: a character's type is its index divided by two.
constexpr const char* kPieceLetters = "  PpNnBbRrQqKk";

// Type of a piece letter of kPieceLetters; -1 when the character is not one
// (the terminating zero included).
int PieceLetterType(char c);

// Fills `list` with the candidate moves of side `wtm` at scratch ply 65: the
// ponder list, or the captures then the quiet moves. Returns the count.
int CollectMoveCandidates(SearchRecord* record, int wtm, int use_ponder_list, Move* list);

// Plays the move at scratch ply 65 and keeps it when the mover's king is safe
// and, when `must_check` is set, the opponent's king is attacked.
bool PassesLegalityTests(SearchRecord* record, Move move, int wtm, bool must_check);

// 1 when `move` is a legal move of `wtm` in the position at `ply`, else 0.
// Tries the moves on the scratch ply 65 and leaves the record as it was.
int VerifyMoveLegal(SearchRecord* record, int ply, int wtm, Move move);
