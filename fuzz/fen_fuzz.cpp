// The FEN reader and the position legality check, through "setboard" as a
// GUI or a person sends it.
#include <cstddef>
#include <cstdint>

#include "base/input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  RunFuzzCommand("setboard " + FuzzLine(data, size, kLineSize - 16));
  return 0;
}
