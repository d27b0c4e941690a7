// The files of one game and the start of a new game: the numbered log file
// (a transcript of the console) and game-record file (one fixed 10-byte
// record per ply: the move text right-aligned in nine characters and a
// newline), their numbering, and ResetForNewGame with the settings snapshot
// that every new game restores.
#pragma once

#include <cstdint>

constexpr int kGameRecordSize = 10;

// The number of the next log and game-record pair; never one whose log or
// game-record file already exists, so no earlier file is emptied.
int FindFreeLogNumber();

// Opens log.NNN ("w"; silently no log when it fails) and game.NNN ("w+")
// under logpath. When the working directory (the default logpath) cannot
// take them, logpath becomes a new private temporary folder, said once;
// when game.NNN still cannot be made the program ends with exit code 1.
void OpenGameFiles();

// Opens the next log and game-record pair during a session and closes the
// pair in use. When game.NNN cannot be made, the pair in use stays open, one
// line says so, and the result is false: the session goes on.
bool OpenNextGameFiles();

// Closes the log and the game-record file, saying so when their last writes
// failed. A failed game-record write is said once per file.
void CloseGameFiles();

// Record number of the ply the side `wtm` plays at move `move_number`.
inline int GameRecordIndex(int move_number, int wtm) { return 2 * (move_number - 1) + (1 - wtm); }

// Writes record `index` ("%9s\n" of `text`, cut to nine characters).
void WriteGameRecord(int index, const char* text);
// Reads the word of record `index` into `word` (empty when the file ends first).
void ReadGameRecord(int index, char* word, int size);

// mode != 0: takes the snapshot of the settings a new game restores.
// mode 0: starts a new game (board, clocks, state, a new file pair when the
// last game had moves, the snapshot restored).
void ResetForNewGame(int mode);
