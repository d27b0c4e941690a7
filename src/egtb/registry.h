// Finding and registering the table files of every class and table side in
// a list of tablebase directories ("," or ";" between them; an empty item is
// the current directory). Runs on the main thread while nothing probes. A
// broken or unreadable table file ends the process with a line beginning
// "*** ", as does a memory shortage.
//
// Who writes what: the registry on the main thread while nothing probes.
#pragma once

#include <cstdint>

// Forgets every registration, then registers the files found in the list
// (none: only forgets). Answers the man count (3 to 6) of the highest class
// registered for either side to move, or 0 when none was found.
int32_t TbInit(const char* directory_list);

// Registers chunk 0, 1, ... of a class's table side from `directory` up to
// the first chunk that is not found there; 1 when chunk 0 is registered.
int TbRegisterClassSide(const char* directory, int class_number, int table_side);

// Registers one chunk from the first name form that opens; 1 when it is
// registered (now or before), 0 when no name form opens.
int TbOpenTableFile(const char* directory, int class_number, int table_side, int chunk);

// Ends the process with the corrupted message unless `length` (entries) is
// what the class's table side, or the chunk of a split one, must hold.
void TbCheckFileSize(int class_number, int table_side, int chunk, uint64_t length, const char* path);

// Compressed files registered since start-up.
extern int32_t emd_file_count;
