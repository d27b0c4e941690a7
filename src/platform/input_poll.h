// Standard input and input streams at the system level: raw reads from a
// stream's descriptor, and the never-blocking tests for waiting input.
#pragma once

#include <cstdio>

// Reads up to `size` bytes from the descriptor under `stream`: the count,
// 0 at end of stream, -1 on an error; `interrupted` tells a retryable error
// (a signal came; after a termination signal the read is not even tried).
int ReadStreamBytes(FILE* stream, char* buffer, int size, bool* interrupted);

// True when standard input is a terminal (checked once, it never changes).
bool StdinIsTerminal();

// A key (a typed line, in canonical mode) is waiting on a terminal, or bytes
// or the end on a pipe or a file: non-zero.
int TerminalInputWaiting();

// Bytes waiting on a pipe on standard input; 0 when none; -1 when the pipe
// cannot be peeked: the writer hung up, an error, or standard input is a
// regular file (then there is always input to read, up to its end).
int PipeBytesWaiting();

// Drops input typed at the terminal and not yet read.
void DiscardTerminalInput();
