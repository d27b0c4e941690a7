/*
 * Defines the global state; `shared` must be set before RootRecord() or SearchInProgress() runs.
 */
#include "records/shared.h"


SharedRecord* shared = nullptr;
int32_t game_wtm = 1;
FILE* log_file = nullptr;
