/*
 * Makes the inputs for the tablebase file tests and controls the global state they run in.
 * Generated bytes go into memory streams or files on disk; a compressed image is read back by
 * loading its index first and then running its blocks through the decoder. Open files, cache,
 * registrations and decode pool are shared by the whole process, so ResetTablebaseFiles has to
 * separate one test from the next, and an InstalledCache must outlive the probes that use it.
 */
#include "egtb_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "egtb/block_cache.h"
#include "egtb/block_decoder.h"
#include "egtb/class_table.h"

std::vector<uint8_t> MixedTableBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state >> 8;
  };
  for (size_t i = 0; i < count;) {
    const size_t block = i / TB_BLOCK_BYTES;
    const size_t block_end = std::min(count, (block + 1) * TB_BLOCK_BYTES);
    if (block % 3 == 0) {
      // Runs of one value, of random lengths.
      while (i < block_end) {
        const uint8_t value = static_cast<uint8_t>(next() % 200);
        size_t run = 1 + next() % 300;
        while (run-- > 0 && i < block_end) bytes[i++] = value;
      }
    } else if (block % 3 == 1) {
      // The period is 2 to 61 bytes, and the (i / 997) % 5 term shifts the values every 997 bytes,
      // which breaks up long matches.
      const uint32_t period = 2 + next() % 60;
      while (i < block_end) bytes[i] = static_cast<uint8_t>((i % period) * 3 + (i / 997) % 5), ++i;
    } else {
      while (i < block_end) {
        bytes[i++] = static_cast<uint8_t>(next());
      }
    }
  }
  for (uint8_t& byte : bytes) {
    if (byte == 127) byte = 0;
  }
  return bytes;
}

int8_t SignedByte(const std::vector<uint8_t>& bytes, uint64_t index) { return static_cast<int8_t>(bytes[index]); }

FILE* MemoryStream(const std::vector<uint8_t>& bytes) {
  // The cast is harmless because mode "rb" does not write. The stream reads the vector's own
  // memory, so the vector must outlive it.
  return fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
}

int ReadIndexOf(const std::vector<uint8_t>& image, EmdIndex** index) {
  FILE* stream = MemoryStream(image);
  const int error = TbReadCompressedIndex(index, stream);
  std::fclose(stream);
  return error;
}

std::vector<uint8_t> DecodeImage(const std::vector<uint8_t>& image, int* error) {
  EmdIndex* index = nullptr;
  *error = ReadIndexOf(image, &index);
  if (*error != 0) return {};
  DecodeBlock* decoder = nullptr;
  DecodeBlockAlloc(&decoder);
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(TB_BLOCK_BYTES + kDecodeOutputSpare);
  FILE* stream = MemoryStream(image);
  for (int n = 0; n < index->block_count && *error == 0; ++n) {
    DecodeBlockInit(decoder, buffer.data());
    *error = DecodeBlockLoad(decoder, index, stream, static_cast<uint32_t>(n));
    if (*error == 0) *error = DecodeBlockRun(decoder, index, decoder->block_length);
    // A block that failed is appended too, but the loop ends there and the check after it returns
    // an empty result.
    out.insert(out.end(), buffer.begin(), buffer.begin() + decoder->block_length);
  }
  std::fclose(stream);
  DecodeBlockFree(decoder);
  TbFreeCompressedIndex(index);
  if (*error != 0) return {};
  return out;
}

void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ResetTablebaseFiles() {
  CloseAllTableFiles();
  TbCacheSetup(nullptr, 0);
  TbForgetAllFiles();
  TbClearRegistrations();
  TbFreeDecodePool();
  TbReleaseCacheLocks();
  // Zeroed last, so that nothing the calls above do to the counter reaches the next test.
  tb_memory_used = 0;
}

InstalledCache::InstalledCache(uint32_t slots) : buffer(size_t{slots} * kTbSlotBytes) {
  TbCacheSetup(buffer.data(), static_cast<uint32_t>(buffer.size()));
}

InstalledCache::~InstalledCache() {
  // This body runs before the member buffer is destroyed, so the cache has let go of the memory by
  // the time it is freed.
  CloseAllTableFiles();
  TbCacheSetup(nullptr, 0);
}

bool RegisterTestFile(int class_number, int side, int chunk, const std::string& path) {
  EmdIndex* index = nullptr;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".emd") == 0) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    const int error = TbReadCompressedIndex(&index, stream);
    std::fclose(stream);
    if (error != 0) return false;
    TbFillDecodePool();
  }
  // A plain file gets here with a null index and without having been opened by this function. A
  // compressed one hands its index over, so it is not freed here.
  TbRecordChunkFile(class_number, side, chunk, path.c_str(), index);
  return TbRegisterClass(class_number, side) == 1;
}

int ClassNumberOf(const char* name) {
  for (int c = 1; c <= kTbClassCount; ++c) {
    if (std::strcmp(TbClassTable[c].name, name) == 0) return c;
  }
  return 0;
}
