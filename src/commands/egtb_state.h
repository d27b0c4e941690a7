// Whether "egtb" has set up the endgame tables (a first "egtb" that found
// table files sets it, and nothing clears it).
#pragma once

#include <cstdint>

extern int32_t egtb_initialized;
