// Creation of the two records that live from start-up to exit: the shared
// record and thread 0's search record (the root record).
#pragma once

#include "records/shared.h"

// Allocates the shared record zero-filled and stores it in `shared`.
void CreateSharedRecord();

// Allocates the root record zero-filled on a 128-byte boundary and enters it
// as shared->block_table[0].
void CreateRootRecord();

// Writes the defaults of every SharedRecord field.
void SetSharedDefaults(SharedRecord* record);

// Releases the three spin locks of the shared record.
void ResetSmpLocks(SharedRecord* record);
