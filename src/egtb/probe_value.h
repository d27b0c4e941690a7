// The table reader's answer for one entry: a signed score (0 draw, positive a
// win and negative a loss for the side to move of the table read), or
// kTbNoResult when there is no value.
#pragma once

#include <cstdint>

constexpr int32_t kTbNoResult = 0x7fff;

int32_t TbProbeValue(int class_number, int table_side, uint64_t index);
