// Line input: a buffered reader over the current input stream (standard
// input, the start-up file or a command file) that hands out whole lines,
// blocking or polling, the test for waiting input, and the token splitter.
// Standard input and a command file keep their pending text apart, so lines
// sent ahead of a command file run after it and are never dropped with it.
//
// Who writes what: the main thread only: the line reader fills the buffers and
// the token splitter the token list; the command handlers re-split command_line
// and change input_source ("input"), the suite runners write command_line
// before running a line.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kInputBufferSize = 4096;  // pending raw input, zero-terminated
constexpr int kLineSize = 512;          // a line handed out: at most 511 characters
constexpr int kTokenSize = 128;         // one token: at most 127 characters
constexpr int kTokenSlots = 256;        // token buffers; the last is never written
constexpr int kMaxTokens = 255;

// Raw text read from standard input and not yet handed out; may end with
// part of a line.
extern char input_buffer[kInputBufferSize];
// The stream read from; standard input unless a file was opened for reading.
extern FILE* input_source;
// Where the game loop and the command processor receive lines.
extern char command_line[kLineSize];
// Tokens of the last split line; an absent token reads as the empty string.
extern char token_args[kTokenSlots][kTokenSize];
// Tokens found by the last split made for the command processor or game loop.
extern int32_t token_count;
// Set by every split: true when a word of the text was longer than a token
// holds and was cut to kTokenSize - 1 characters.
extern bool token_cut;

// Copies the next complete line (newline removed, its first carriage return
// and every one at its end made blanks) into `line` (at least kLineSize
// bytes); 1 when a line was copied, -1 once standard input has ended,
// EndInput was called or a termination signal came. Blocking (1): reads until a line
// is complete; 0 when a command file has just ended, so that standard input
// is read next. Polling (0): 0 when no whole line is there. `line` is
// emptied first.
int NextInputLine(int blocking, char* line);

// Reads once from the input stream into its pending text: 1 when text was
// appended, 0 when the stream has ended (a file falls back to standard input)
// or a termination signal came (nothing else changes then).
int FillInputBuffer();

// Non-zero when an input line is waiting to be read, or a termination signal
// came or EndInput was called (the next read then reports the end of input);
// never blocks.
int InputWaiting();

// Splits `text` at any of `delimiters` into `tokens` (kTokenSlots buffers of
// kTokenSize); empties the first 255 buffers first; returns the token count.
int SplitTokens(const char* text, char (*tokens)[kTokenSize], const char* delimiters);

// Ends the input here, as if standard input had closed: a running search
// notices it at its next poll and stops, and every later read reports the
// end of input.
void EndInput();
// True when the line handed out last came from a command file (its last,
// unended line included), false when it came from standard input.
bool LineCameFromFile();

// Forgets the text read ahead from the command file (used when it is
// closed); what standard input sent is kept.
void ClearInputBuffer();

// Forgets all pending text of both streams, for a standard input that has
// been replaced.
void ForgetAllInput();

// Makes `stream` the input stream (a command file); null means standard input.
void SetInputSource(FILE* stream);
