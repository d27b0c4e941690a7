// Reading PGN text one token at a time: tag lines (the known tags are stored
// in the PGN tag texts, a FEN tag sets up its position through "setboard"),
// main-line move texts with their move numbers removed, and on request the
// first move of a comment or variation; comments, variations, glyphs and
// move numbers are passed over. Also the move reader for those texts. Each
// token is handed out in command_line. Main thread only.
//
// Who writes what: the main thread only: the PGN reader, for the caller of its
// last move text.
#pragma once

#include <cstdint>
#include <cstdio>

struct SearchRecord;

// Results of ReadPgnToken.
constexpr int PgnEndOfFile = -1;
constexpr int PgnMoveText = 0;       // a main-line move text (a result comes this way too)
constexpr int PgnTagLine = 1;        // command_line holds the whole tag line
constexpr int PgnSuggestedMove = 2;  // first move-like word of a comment or variation

// Modes of ReadPgnToken; any other value reads as PgnMainLine.
constexpr int PgnMainLine = 0;         // comments and variations skipped whole
constexpr int PgnWithSuggestions = 1;  // a comment or variation holding a move-like word ends the call
constexpr int PgnDropLine = -1;        // forget the rest of the current line first
constexpr int PgnLineNumber = -2;      // read nothing, answer the line count

// Lines read since the last reset after which an open comment or variation
// is given up.
constexpr int kPgnGroupLineLimit = 100;

// N of a "{play N}" comment right after the last move text; 0 otherwise.
extern int32_t play_percentage;

// The next token of `file`, a result kind above (or the line count for
// PgnLineNumber). A null file resets the reader (line count and the rest of
// the current line) and answers 0. The stream stdin stands for the console:
// its lines come through the program's line reader, so lines typed ahead are
// seen in order.
int ReadPgnToken(FILE* file, int mode);

// The move that `text` names for side `wtm` in the position of `record` at
// `ply`, move numbers in front skipped; 0 when it names none (a result, a
// misspelt or illegal move), -1 for "exit". Prints nothing.
int32_t ParsePgnMove(SearchRecord* record, const char* text, int ply, int wtm);
