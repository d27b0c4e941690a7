// Setting up a position on a search record: reading the first four fields of
// a FEN text, the legality test every position from text goes through, and
// the game's initial position (the normal start or the FEN kept in
// initial_position). A rejected text leaves the initial position behind, so
// the record always holds a legal position afterwards.
//
// Who writes what: the main thread only: the position commands, a new game and
// the tools that set up a game (annotation, book creation from PGN).
#pragma once

struct SearchRecord;

// FEN of the game's initial position when it is not the normal start;
// empty (the first byte 0) for the normal start.
constexpr int kInitialPositionSize = 96;
extern char initial_position[kInitialPositionSize];

// Sets `record` (the root record) from FEN fields: placement, side to move,
// castling rights, en-passant square. With `check_counters` the fields after
// them that read as numbers, the half-move count and the move number, must
// each be a number from 0 to kMaxFenCounter; the first other field, and
// anything after the two counters (EPD operations), is not read. Without it
// no field after the fourth is read.
// The fifty-move count starts at 0 either way. Fields at or beyond
// `field_count` count as empty. Sets the game's side to move, `game_wtm`.
// `from_initial` is 1 when the fields come from initial_position. Field
// errors are printed straight to standard output; a text that fails ends in
// the initial position with "Illegal position, using normal initial chess
// position". True when the text was accepted.
constexpr int kMaxFenCounter = 9999;
bool ParseFenPosition(SearchRecord* record, int field_count, const char* const* fields, int from_initial,
                      bool check_counters = false);

// 0 when the position can arise in a game (piece counts, one king per side,
// no pawn on the first or last rank, the side not to move - by
// `game_wtm` - not in check); otherwise 1, after one line per failed test.
int CheckPositionLegal(SearchRecord* record);

// Sets up the game's initial position: initial_position when it is not
// empty, otherwise the normal chess start with White to move.
void SetupStartPosition(SearchRecord* record);

// The side to move in the game's initial position (1 White, 0 Black).
int InitialSideToMove();

