// The PGN reader, through "read" of a game file: tags, comments, variations,
// move numbers and the moves themselves, played on the game position.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  WriteFuzzFile("fuzz.pgn", data, size);
  RunFuzzCommand("read fuzz.pgn");
  return 0;
}
