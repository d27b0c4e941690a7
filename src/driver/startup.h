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

// Opens book.bin (update, else read-only), books.bin and bookc.bin under
// bookpath and reports what it finds.
void OpenBookFiles();

// Refuses a book.bin older than version 20.17 or too short to hold its
// version word: closes book.bin and books.bin. Returns 1 when accepted.
int CheckBookVersion();
