// Masked output: every message carries a mask of display bits; it reaches the
// console when the mask shares a bit with display_flags and the game log by the
// log rule. Also the console colour switches and two diagnostic printers.
#pragma once

#include <cstdint>

#include "records/types.h"

// Console colours on ("ansi on|off"); sequences are sent only to a terminal.
extern int32_t ansi;

void PrintMasked(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Console-only text that the log never sees: the overwritten progress line
// and the split-tree status display. FlushConsole sends it at once.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FlushConsole();

// Both switches return an empty text, so a call can sit in a "%s" argument.
const char* ConsoleHighlightColors();
const char* ConsoleNormalColors();

// Two sets as 8x8 grids side by side, rank 8 first, h-file leftmost.
void PrintBitboardPair(Bitboard first, Bitboard second);

// "<label>  piece=.., from=.., to=.., captured=.., promote=.."
void PrintMoveFields(const char* label, Move move);
