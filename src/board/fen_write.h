// Writing the game position as FEN ("savepos", or kept as the game's initial
// position) and mirroring it: FlipPosition exchanges the colours (board
// mirrored top to bottom, side to move and castling rights exchanged),
// FlopPosition mirrors the files. Both mirror the en-passant square too.
#pragma once

#include <cstdio>

struct SearchRecord;

// Longest FEN written: 71 placement characters, " w ", "KQkq", " e3".
constexpr int kFenTextMax = 81;

// Writes the FEN of the root record's game position (board, ply_status[0],
// game_wtm) into `out`, which has room for kFenTextMax + 1 characters:
// placement, " w " or " b ", castling letters or " -", then " <ep square>"
// when there is one. No clocks.
void WriteFenText(const SearchRecord* record, char* out);

// Writes "setboard <FEN>\n" to `stream`; a stream other than standard output
// then gets "exit\n", which makes the file a command file. The caller closes
// a file.
void FormatFenPosition(SearchRecord* record, FILE* stream);
// Replaces `text` (the initial_position buffer) by the bare FEN; prints nothing.
void FormatFenPosition(SearchRecord* record, char* text);

// Colours exchanged: the man on (file, rank) goes to (file, 9 - rank) in the
// other colour; the side to move and the two sides' rights are exchanged.
void FlipPosition(SearchRecord* record);
// Files mirrored (a with h); rights whose king and rook no longer stand on
// their home squares are dropped.
void FlopPosition(SearchRecord* record);
