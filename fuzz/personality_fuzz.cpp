// The personality file reader: its command lines and the evaluation-term
// lines it holds, through "personality load".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  // The loader runs every line as a command; the lines no target may run go.
  const std::string kept = PersonalityLinesToRun(data, size);
  WriteFuzzFile("fuzz.cpf", reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
  RunFuzzCommand("personality load fuzz.cpf");
  return 0;
}
