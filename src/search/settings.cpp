/*
 * Gives the search's shared settings their starting values.
 */
#include "search/settings.h"

Relaxed<int32_t> extension_check = 4;
Relaxed<int32_t> extension_onerep = 3;
Relaxed<int32_t> extension_mate = 3;
Relaxed<int32_t> null_min = 12;
Relaxed<int32_t> null_max = 16;
Relaxed<int32_t> reduce_min_depth = 4;
Relaxed<int32_t> reduce_value = 4;
// At 0, interior nodes probe no tables, since kings always remain.
int32_t tb_men_limit = 0;
