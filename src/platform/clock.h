// Monotonic millisecond tick count from an arbitrary origin.
#pragma once

#include <cstdint>

uint64_t MonotonicMilliseconds();
