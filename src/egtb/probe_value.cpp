#include "egtb/probe_value.h"

// Placeholder until the block cache that reads the table files replaces it.
int32_t TbProbeValue(int /*class_number*/, int /*side*/, uint64_t /*index*/) { return kTbNoResult; }
