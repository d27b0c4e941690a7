// Whether "egtb" has set up the endgame tables (a first "egtb" that found
// table files sets it, and nothing clears it).
//
// Who writes what: the main thread only, by the "egtb" command.
#pragma once

#include <cstdint>

extern int32_t egtb_initialized;
