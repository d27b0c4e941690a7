/*
 * Turns a millisecond tick, from the installed source or else the platform's monotonic clock, into
 * wrapping 32-bit centiseconds: 12345 ms reads as 1234.
 */
#include "base/clock.h"

#include <atomic>

#include "platform/clock.h"

namespace {
std::atomic<uint64_t (*)()> clock_source{nullptr};
}

int ClockCentiseconds() {
  uint64_t (*source)() = clock_source.load(std::memory_order_relaxed);
  uint64_t ms = source ? source() : MonotonicMilliseconds();
  return static_cast<int>(static_cast<uint32_t>(ms / 10));
}

void SetClockSourceForTesting(uint64_t (*milliseconds)()) {
  clock_source.store(milliseconds, std::memory_order_relaxed);
}
