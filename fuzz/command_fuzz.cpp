// The command processor fed arbitrary lines, but those PassedOverByFuzzing
// names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  size_t at = 0;
  while (at < size) {
    const std::string line = FuzzLine(data + at, size - at, kLineSize - 1);
    at += line.size() + 1;
    if (!PassedOverByFuzzing(line)) RunFuzzCommand(line);
  }
  return 0;
}
