// Masked output: every message carries a mask of display bits; it reaches the
// console when the mask shares a bit with display_flags and the game log by the
// log rule. Also the console colour switches and two diagnostic printers.
//
// Who writes what: the main thread only, by the "ansi" command and start-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/types.h"

// Console colours on ("ansi on|off"); sequences are sent only to a terminal.
extern int32_t ansi;

void PrintMasked(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes to the game log only (when one is open) and flushes it. A write
// that fails is said once on the console and ends the log, which would
// otherwise stop without a word.
void LogOnly(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes the log after a caller wrote to it directly, with the same check.
void FlushLog();
// Closes the log; false after saying so when its last writes failed.
bool CloseLog();

// Closes a file a command has written; when a write or the close failed it
// prints "ERROR.  unable to write <name>: <reason>" and returns false, so the
// command never reports success for a file that is not whole.
bool CloseWrittenFile(FILE* file, const char* name);
// "ERROR.  unable to write <name>: <reason of errno `error`>".
void ReportWriteFailure(const char* name, int error);

// Text that goes straight to standard output: not masked by the display
// options and never copied to the log. The lines the program writes this way
// are its usage lines, the listings and prompts a user asks for, the GUI's
// "move" line, chess-server and kibitz lines, the overwritten progress line,
// the split-tree status display and the bit-set grids. FlushConsole sends it
// at once.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FlushConsole();
// Sends the platform layer's own messages (the NUMA layout it reports) the
// same way; once at start-up, before anything allocates.
void RoutePlatformMessages();

// Both switches return an empty text, so a call can sit in a "%s" argument.
const char* ConsoleHighlightColors();
const char* ConsoleNormalColors();

// Two sets as 8x8 grids side by side, rank 8 first, h-file leftmost.
void PrintBitboardPair(Bitboard first, Bitboard second);

// "<label>  piece=.., from=.., to=.., captured=.., promote=.."
void PrintMoveFields(const char* label, Move move);
