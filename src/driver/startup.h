// Start-up initialisation, run once between the two start-up passes: shared
// defaults, the constant tables of the board and the evaluation, the initial
// position, the book files with the version check of book.bin, the first log
// and game-record files, and the hash tables.
#pragma once

void StartupInitialize();

// Its two halves around the files: the records' defaults, every constant
// table, the start position; then the transposition and pawn tables, wiped.
void BuildStartupTables();
void AllocateStartupHashTables();

// The start-up a search needs without files or messages: both records, the
// tables and the hash tables. For the benchmarks and the tests.
void StartupWithoutFiles();
