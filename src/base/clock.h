// The search's time base: centiseconds from an arbitrary origin. Every time
// stamp is a difference of two readings. Tests may install a fake source.
#pragma once

#include <cstdint>

int ClockCentiseconds();

// Replaces the tick source (milliseconds); null restores the system clock.
void SetClockSourceForTesting(uint64_t (*milliseconds)());

// Elapsed centiseconds between two readings, safe across the wrap of the int tick.
inline int ElapsedCentiseconds(int from, int to) {
  return static_cast<int>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}
