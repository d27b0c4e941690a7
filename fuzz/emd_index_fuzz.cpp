// Fuzz target: the compressed index reader on any bytes, then the decoder
// on every block of a file it accepts. Unless the first byte asks for the
// raw input, the signature and the index checksum are put right first, so
// the fuzzer gets past them to the fields and code lengths behind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "egtb/block_decoder.h"
#include "egtb/checksum.h"
#include "egtb/compressed_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  ChecksumTableInit();
  if (size >= kEmdHeaderBytes && (data[0] & 1) == 0) {
    std::memcpy(file.data(), kEmdSignature, kEmdSignatureBytes);
    const uint32_t index_size = ReadBigEndian32(file.data() + kEmdIndexSizeOffset);
    if (index_size >= kEmdMinIndexSize && index_size <= size) {
      const uint32_t sum = ChecksumBytes(file.data(), index_size - 4);
      for (int i = 0; i < 4; ++i) file[index_size - 4 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
    }
  }
  FILE* stream = fmemopen(file.empty() ? nullptr : file.data(), file.size(), "rb");
  if (stream == nullptr) return 0;
  EmdIndex* index = nullptr;
  if (TbReadCompressedIndex(&index, stream) == 0) {
    DecodeBlock* decoder = nullptr;
    DecodeBlockAlloc(&decoder);
    std::vector<uint8_t> output(TB_BLOCK_BYTES + kDecodeOutputSpare);
    for (int n = 0; n < index->block_count && n < 64; ++n) {
      DecodeBlockInit(decoder, output.data());
      if (DecodeBlockLoad(decoder, index, stream, static_cast<uint32_t>(n)) == 0) {
        DecodeBlockRun(decoder, index, decoder->block_length);
      }
    }
    DecodeBlockFree(decoder);
    TbFreeCompressedIndex(index);
  }
  std::fclose(stream);
  tb_memory_used = 0;
  return 0;
}
