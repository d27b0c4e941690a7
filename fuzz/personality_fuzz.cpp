// The personality file reader: its command lines and the evaluation-term
// lines it holds, through "personality load".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  // The loader runs every line as a command; the lines no target may run go.
  std::string kept;
  size_t at = 0;
  while (at < size) {
    const std::string line = FuzzLine(data + at, size - at, size);
    at += line.size() + 1;
    if (!PassedOverByFuzzing(line)) kept += line + "\n";
  }
  WriteFuzzFile("fuzz.cpf", reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
  RunFuzzCommand("personality load fuzz.cpf");
  return 0;
}
