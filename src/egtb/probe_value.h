// One table entry as a tablebase score: 0 draw, positive a win for the side
// to move (larger is quicker), negative a loss, 0x7fff no result.
#pragma once

#include <cstdint>

int32_t TbProbeValue(int class_number, int side, uint64_t index);
