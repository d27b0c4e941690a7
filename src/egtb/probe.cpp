#include "egtb/probe.h"

// No table files are registered yet ("egtb" finds them), so every probe
// answers "no result"; the table reader replaces this when it registers files.
int32_t tb_men_available = 0;

int ProbeEndgameTables(SearchRecord* /*record*/, int /*ply*/, int /*wtm*/, int32_t* /*value*/) { return 0; }
