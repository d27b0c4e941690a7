// Writing the current game as one PGN game: the nine tag pairs (the date of
// the day of saving), FEN and SetUp tags for a set-up start or a game that
// began with Black to move, the moves of the game-record file with move
// numbers in lines of about 60 characters, and the result.
#pragma once

#include <cstdio>

// The FEN tag of a game from the normal start that began with Black to move.
constexpr const char* kBlackToMoveStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

// Writes the game to `stream`; leaves the stream open.
void WritePgnGame(FILE* stream);
