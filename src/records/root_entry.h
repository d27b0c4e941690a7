// One entry of the root move list.
#pragma once

#include <cstdint>

#include "records/relaxed.h"
#include "records/types.h"

// The fields are Relaxed: while the root is split, helper threads change
// entries (under the root record's lock) that thread 0's time check reads.
struct RootMoveEntry {
  Relaxed<uint64_t> nodes;  // nodes spent on the move in the current iteration
  Relaxed<Move> move;
  Relaxed<int32_t> status;  // the bits below
};

constexpr int32_t FAIL_LOW_1 = 0x001;
constexpr int32_t FAIL_LOW_2 = 0x002;
constexpr int32_t FAIL_LOW_3 = 0x004;
constexpr int32_t FAIL_HIGH_1 = 0x008;
constexpr int32_t FAIL_HIGH_2 = 0x010;
constexpr int32_t FAIL_HIGH_3 = 0x020;
constexpr int32_t STRONG_ALTERNATIVE = 0x040;
constexpr int32_t MAY_REDUCE = 0x080;
constexpr int32_t TAKEN = 0x100;
