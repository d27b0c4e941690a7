#include "search/settings.h"

int32_t extension_check = 4;
int32_t extension_onerep = 3;
int32_t extension_mate = 3;
int32_t null_min = 12;
int32_t null_max = 16;
int32_t reduce_min_depth = 4;
int32_t reduce_value = 4;
int32_t tb_men_limit = 0;
