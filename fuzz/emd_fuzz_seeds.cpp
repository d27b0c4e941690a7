// Writes a few small compressed tables into a directory, as the first
// corpus of the index fuzz target.
//   emd_fuzz_seeds <directory>
#include <cstdio>
#include <string>

#include "egtb/egtb_test_support.h"
#include "egtb/emd_encoder.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: emd_fuzz_seeds <directory>\n");
    return 1;
  }
  const size_t sizes[] = {100, TB_BLOCK_BYTES, 3 * TB_BLOCK_BYTES + 17};
  int n = 0;
  for (size_t size : sizes) {
    for (bool stored : {false, true}) {
      EmdEncodeOptions options;
      options.store_all = stored;
      WriteBinaryFile(std::string(argv[1]) + "/seed" + std::to_string(n++),
                      EncodeEmdFile(MixedTableBytes(size, static_cast<uint32_t>(size)), options));
    }
  }
  return 0;
}
