// Writing the current game as one PGN game: the nine tag pairs (the date of
// the day of saving), FEN and SetUp tags for a set-up start or a game that
// began with Black to move, the moves of the game-record file with move
// numbers in lines of about 60 characters, and the result.
#pragma once

#include <cstdio>
#include <string>

// The FEN tag of a game from the normal start that began with Black to move.
constexpr const char* kBlackToMoveStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

// The FEN tag's value for a game that starts from `position`, the start
// position as "savepos *" keeps it: a standard FEN, with single blanks, "-"
// for no castling rights and for no en-passant square, and the half-move
// count 0 and move number 1 that a set-up game starts with.
std::string PgnFenText(const char* position);

// Writes the game to `stream`; leaves the stream open.
void WritePgnGame(FILE* stream);
