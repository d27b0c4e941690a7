/*
 * Turns the front of a compressed table file into one EmdIndex, which locates blocks in the file
 * and holds the tables for decoding them. The header fields are range-checked first, then the
 * whole section is loaded and its checksum compared, and only then are the bit-packed sizes,
 * distances and code lengths unpacked. The order matters, because the later arithmetic and
 * allocations rely on the ranges checked earlier. A check that fails on the file frees what was
 * allocated and returns an error code with *result null.
 */
#include "egtb/compressed_index.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "egtb/checksum.h"
#include "egtb/huffman.h"
#include "platform/file_io.h"

int64_t tb_memory_used = 0;

namespace {

constexpr int kShortHeader = TbError(TB_ERR_READ, 1);
constexpr int kForeignSignature = TbError(TB_ERR_READ, 2);
constexpr int kShortIndex = TbError(TB_ERR_READ, 3);
// Numbers from 16 up stay apart from checks 1 to 6 of the same kind in huffman.cpp, whose codes
// TbReadCompressedIndex also returns.
constexpr int kBadLog2 = TbError(TB_ERR_BROKEN, 16);
constexpr int kBadIndexSize = TbError(TB_ERR_BROKEN, 17);
constexpr int kBadDistanceCount = TbError(TB_ERR_BROKEN, 18);
constexpr int kBadFormat = TbError(TB_ERR_BROKEN, 19);
constexpr int kBadChecksum = TbError(TB_ERR_BROKEN, 20);
constexpr int kBadBlockCount = TbError(TB_ERR_BROKEN, 21);
constexpr int kIndexTooShort = TbError(TB_ERR_BROKEN, 22);
constexpr int kCodeLengthsOverrun = TbError(TB_ERR_BROKEN, 23);
constexpr int kNoMemoryBytes = TbError(TB_ERR_MEMORY, 1);
constexpr int kNoMemoryIndex = TbError(TB_ERR_MEMORY, 2);
constexpr int kNullResult = TbError(TB_ERR_ARGUMENT, 1);

// The shift by 4 and the test of bit 8 in FillBlockOffsets and BlockFileOffset are written for
// this value and must change with it.
constexpr int kBlocksPerAnchor = 16;

size_t AlignUp(size_t bytes) { return (bytes + 7) & ~size_t{7}; }

// One allocation for the index record and its four arrays.
EmdIndex* AllocateIndex(uint32_t block_count) {
  const size_t table_bytes = AlignUp(sizeof(int16_t) * HuffmanTableEntries(kEmdSymbols, kEmdDirectBits));
  const size_t distance_bytes = AlignUp(sizeof(int32_t) * kEmdDistances);
  // Twenty blocks need 20 / 16 + 2 = 3 anchors: blocks 0 and 16, and the end. The parts before are
  // rounded to 8 bytes, which keeps these 64-bit entries aligned.
  const size_t anchor_bytes = sizeof(uint64_t) * (block_count / kBlocksPerAnchor + 2);
  const size_t delta_bytes = AlignUp(sizeof(uint32_t) * (size_t{block_count} + 1));
  const size_t total = AlignUp(sizeof(EmdIndex)) + table_bytes + distance_bytes + anchor_bytes + delta_bytes;
  auto* base = static_cast<uint8_t*>(std::malloc(total));
  if (base == nullptr) return nullptr;
  auto* index = reinterpret_cast<EmdIndex*>(base);
  uint8_t* cursor = base + AlignUp(sizeof(EmdIndex));
  index->decode_table = reinterpret_cast<int16_t*>(cursor);
  cursor += table_bytes;
  index->distances = reinterpret_cast<int32_t*>(cursor);
  cursor += distance_bytes;
  index->block_anchors = reinterpret_cast<uint64_t*>(cursor);
  cursor += anchor_bytes;
  index->block_deltas = reinterpret_cast<uint32_t*>(cursor);
  index->allocated_bytes = static_cast<int64_t>(total);
  return index;
}

// Turns stored sizes into anchors (every 16th offset and the end) and deltas.
void FillBlockOffsets(EmdIndex* index, const std::vector<uint32_t>& stored, uint32_t index_size) {
  const uint32_t count = static_cast<uint32_t>(index->block_count);
  std::vector<uint64_t> offset(size_t{count} + 1);
  // Block data starts right after the index section, so offsets count from the start of the file.
  offset[0] = index_size;
  for (uint32_t n = 0; n < count; ++n) offset[n + 1] = offset[n] + stored[n];
  const uint32_t groups = count / kBlocksPerAnchor;
  for (uint32_t g = 0; g <= groups; ++g) index->block_anchors[g] = offset[size_t{g} * kBlocksPerAnchor];
  index->block_anchors[groups + 1] = offset[count];
  // Runs to count inclusive, so the end of the data is looked up like any block.
  for (uint32_t n = 0; n <= count; ++n) {
    // Measures from the nearer anchor: block 5 goes forward from anchor 0, block 9 back from
    // anchor 1. A delta spans at most 8 blocks of up to 65536 bytes, so it fits 32 bits.
    // BlockFileOffset makes the same test to undo this.
    const uint64_t delta = (n & 8) != 0 ? index->block_anchors[(n >> 4) + 1] - offset[n]
                                        : offset[n] - index->block_anchors[n >> 4];
    index->block_deltas[n] = static_cast<uint32_t>(delta);
  }
}

}  // namespace

// One free is enough, as the four arrays lie inside the index's own allocation. tb_memory_used is
// not lowered.
void TbFreeCompressedIndex(EmdIndex* index) { std::free(index); }

int TbReadCompressedIndex(EmdIndex** result, FILE* stream) {
  if (result == nullptr) return kNullResult;
  ChecksumTableInit();
  *result = nullptr;

  uint8_t header[kEmdHeaderBytes];
  if (std::fread(header, 1, kEmdHeaderBytes, stream) != kEmdHeaderBytes) return kShortHeader;
  if (std::memcmp(header, kEmdSignature, kEmdSignatureBytes) != 0) return kForeignSignature;
  const int log2 = header[kEmdLog2Offset];
  // A size of 2^31 or more turns negative here and fails the minimum check.
  const auto index_size = static_cast<int32_t>(ReadBigEndian32(header + kEmdIndexSizeOffset));
  if (log2 > kEmdMaxLog2) return kBadLog2;
  if (index_size < kEmdMinIndexSize) return kBadIndexSize;
  if (header[kEmdDistanceCountOffset] != kEmdDistances) return kBadDistanceCount;
  if (ReadBigEndian32(header + kEmdFormatOffset) != kEmdFormatConstant) return kBadFormat;

  // The fields must fit the index section the header announces: the block
  // checksums, the size and distance fields, at least one bit of code
  // lengths and the trailing checksum.
  const uint32_t block_count = ReadBigEndian32(header + kEmdBlockCountOffset);
  // DecodedLength subtracts 1 from the count, and the index keeps it in a signed 32-bit field.
  if (block_count == 0 || block_count > INT32_MAX) return kBadBlockCount;
  // With 3 blocks and log2 13 the fields start at 80 + 24 = 104 and take (3 + 1 + 24) * 13 = 364
  // bits, or 46 bytes, so the code lengths start at 150.
  const uint64_t fields_start = kEmdHeaderBytes + uint64_t{kEmdBlockChecksumBytes} * block_count;
  const uint64_t field_bits = (uint64_t{block_count} + 1 + kEmdDistances) * static_cast<uint64_t>(log2);
  const uint64_t lengths_start = fields_start + (field_bits + 7) / 8;
  const uint64_t lengths_end = static_cast<uint64_t>(index_size) - kEmdChecksumBytes;
  if (lengths_start >= lengths_end) return kIndexTooShort;

  // A file shorter than its index is refused before anything is allocated.
  const int64_t left = StreamBytesLeft(stream);
  // A negative answer skips this test; the byte count of the read below then catches a short file.
  if (left >= 0 && left < index_size - kEmdHeaderBytes) return kShortIndex;
  auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(index_size)));
  if (bytes == nullptr) return kNoMemoryBytes;
  // With the header in front, positions in the buffer equal file offsets, and the checksum covers
  // the header too.
  std::memcpy(bytes, header, kEmdHeaderBytes);
  const size_t rest = static_cast<size_t>(index_size - kEmdHeaderBytes);
  if (std::fread(bytes + kEmdHeaderBytes, 1, rest, stream) != rest) {
    std::free(bytes);
    return kShortIndex;
  }
  if (ChecksumBytes(bytes, index_size - kEmdChecksumBytes) != ReadBigEndian32(bytes + lengths_end)) {
    std::free(bytes);
    return kBadChecksum;
  }

  EmdIndex* index = AllocateIndex(block_count);
  if (index == nullptr) {
    std::free(bytes);
    return kNoMemoryIndex;
  }
  std::vector<uint32_t> stored(size_t{block_count} + 1);
  const uint32_t full = uint32_t{1} << log2;
  index->block_size = static_cast<int32_t>(full);
  index->block_count = static_cast<int32_t>(block_count);

  // Sizes (0 stands for a full block), the last block's decoded size, then
  // the distances, each log2 bits wide.
  BitReader fields;
  BitReaderStart(&fields, bytes + fields_start, static_cast<size_t>(lengths_start - fields_start));
  for (uint32_t n = 0; n <= block_count; ++n) {
    const uint32_t value = BitReaderRead(&fields, log2);
    // A field of log2 bits cannot hold the full size: with 13 bits the largest value is 8191, so 0
    // stands for 8192.
    stored[n] = value == 0 ? full : value;
  }
  for (int slot = 0; slot < kEmdDistances; ++slot) {
    index->distances[slot] = -static_cast<int32_t>(BitReaderRead(&fields, log2));
  }

  BitReader lengths_reader;
  BitReaderStart(&lengths_reader, bytes + lengths_start, static_cast<size_t>(lengths_end - lengths_start));
  uint8_t lengths[kEmdSymbols];
  int error = DecodeCodeLengths(&lengths_reader, lengths, kEmdSymbols);
  // The reader supplies zeros past its end, so a list can decode without error from bits that were
  // not there.
  if (error == 0 && BitReaderOverrun(lengths_reader)) error = kCodeLengthsOverrun;
  if (error == 0) error = BuildHuffmanTable(index->decode_table, lengths, kEmdSymbols, kEmdDirectBits);
  // Everything needed has been copied out by now, so success and failure share this free.
  std::free(bytes);
  if (error != 0) {
    TbFreeCompressedIndex(index);
    return error;
  }

  index->last_block_size = static_cast<int32_t>(stored[block_count]);
  FillBlockOffsets(index, stored, static_cast<uint32_t>(index_size));
  // Counted only once nothing more can be refused, so a rejected file adds nothing.
  tb_memory_used += index->allocated_bytes;
  *result = index;
  return 0;
}
