// Fuzz target: the block decoder on any stored bytes. A fixed index whose
// code gives every one of the 1024 symbols ten bits is read once; each
// input sets the block's decoded length (first two bytes), the 24 distances
// (next 48 bytes) and the stored bytes (the rest).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "egtb/block_decoder.h"
#include "egtb/compressed_index.h"
#include "egtb/emd_encoder.h"

namespace {

constexpr size_t kPrefix = 2 + 2 * kEmdDistances;

EmdIndex* FixedIndex() {
  static EmdIndex* index = [] {
    EmdFileSpec spec;
    spec.data.assign(TB_BLOCK_BYTES, 0);
    spec.distances = {1};
    spec.plans = {{false, {LiteralToken(0)}}};
    spec.code_lengths.assign(kEmdSymbols, 10);
    static std::vector<uint8_t> image = WriteEmdFile(spec);
    FILE* stream = fmemopen(image.data(), image.size(), "rb");
    EmdIndex* read = nullptr;
    TbReadCompressedIndex(&read, stream);
    std::fclose(stream);
    return read;
  }();
  return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EmdIndex* index = FixedIndex();
  if (index == nullptr || size <= kPrefix) return 0;
  const size_t stored = size - kPrefix;
  if (stored > TB_BLOCK_BYTES) return 0;
  index->last_block_size = 1 + ((data[0] << 8 | data[1]) % TB_BLOCK_BYTES);
  for (int slot = 0; slot < kEmdDistances; ++slot) {
    index->distances[slot] = -((data[2 + 2 * slot] << 8 | data[3 + 2 * slot]) % TB_BLOCK_BYTES);
  }
  // One block: its end is its start plus the stored size.
  index->block_deltas[1] = static_cast<uint32_t>(stored);
  static DecodeBlock* decoder = [] {
    DecodeBlock* made = nullptr;
    DecodeBlockAlloc(&made);
    return made;
  }();
  static std::vector<uint8_t> output(TB_BLOCK_BYTES + kDecodeOutputSpare);
  DecodeBlockInit(decoder, output.data());
  if (DecodeBlockLoadBytes(decoder, index, 0, data + kPrefix, static_cast<int32_t>(stored)) == 0) {
    DecodeBlockRun(decoder, index, decoder->block_length);
  }
  return 0;
}
