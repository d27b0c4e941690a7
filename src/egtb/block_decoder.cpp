/*
 * Loads one block of a compressed table file into a DecodeBlock and expands it into the buffer
 * attached to that record. A record is allocated, given an output by DecodeBlockInit, loaded from
 * a stream or from memory, then run. Both loaders check sizes through PrepareLoad before copying
 * anything and end in FinishLoad, which sets output_cursor: to the block's end for a stored block,
 * to its first byte for a coded one. The decoding loop reads that cursor to see whether work
 * remains. Checksums are compared in separate calls, and the decoded one needs a run over the full
 * block length first.
 */
#include "egtb/block_decoder.h"

#include <cstdlib>
#include <cstring>

#include "egtb/checksum.h"
#include "egtb/huffman.h"
#include "platform/file_io.h"

namespace {

constexpr int kNullRecord = TbError(TB_ERR_ARGUMENT, 1);
constexpr int kNoTag = TbError(TB_ERR_ARGUMENT, 2);
constexpr int kBlockNumber = TbError(TB_ERR_ARGUMENT, 3);
constexpr int kRunLength = TbError(TB_ERR_ARGUMENT, 4);
constexpr int kNoMemory = TbError(TB_ERR_MEMORY, 3);
constexpr int kSeekFailed = TbError(TB_ERR_READ, 4);
constexpr int kShortBlock = TbError(TB_ERR_READ, 5);
constexpr int kShortChecksums = TbError(TB_ERR_READ, 6);
constexpr int kStoredSize = TbError(TB_ERR_BROKEN, 32);
constexpr int kBlockLength = TbError(TB_ERR_BROKEN, 33);
constexpr int kBadDistance = TbError(TB_ERR_BROKEN, 34);
constexpr int kStreamEnded = TbError(TB_ERR_BROKEN, 35);
constexpr int kStoredChecksum = TbError(TB_ERR_BROKEN, 36);
constexpr int kDecodedChecksum = TbError(TB_ERR_BROKEN, 37);

// Length codes 0 to 14 give lengths 1 to 15; from 15 on a code carries
// lc - 14 extra bits over the base 2^(lc - 14) + 14, so lengths run on
// without gaps.
constexpr int kDirectLengthCodes = 15;
constexpr int kLengthBias = 14;
// Copies shorter than this still write four bytes, which replaces a variable loop by a fixed one.
constexpr int kShortCopy = 4;
// Longest copy written without comparing it to the room left; it has to stay below
// kDecodeOutputSpare.
constexpr int kUncheckedCopy = 16;

bool ValidRecord(const DecodeBlock* block) { return block != nullptr && block->tag == DECODE_BLOCK_TAG; }

// Shared checks of both loaders: the block number and the sizes a buffer can hold.
int PrepareLoad(DecodeBlock* block, const EmdIndex* index, uint32_t n, uint64_t* offset, int32_t* stored_size) {
  if (!ValidRecord(block)) return block == nullptr ? kNullRecord : kNoTag;
  if (index == nullptr || n >= static_cast<uint32_t>(index->block_count)) return kBlockNumber;
  // Only the last block may be shorter than block_size. The length is stored before it is checked,
  // so a refused load still changes the record.
  block->block_length = n == static_cast<uint32_t>(index->block_count) - 1 ? index->last_block_size : index->block_size;
  // A record fresh from DecodeBlockAlloc has no output and is refused here until DecodeBlockInit
  // gives it one.
  if (block->block_length < 1 || block->block_length > TB_BLOCK_BYTES || block->output == nullptr) return kBlockLength;
  *offset = BlockFileOffset(index, n);
  // The subtraction is unsigned, so offsets that run backwards wrap to a huge size and fail the
  // range check. For the last block n + 1 equals block_count, so the index must answer for that
  // position too.
  const uint64_t size = BlockFileOffset(index, n + 1) - *offset;
  if (size < 1 || size > TB_BLOCK_BYTES) return kStoredSize;
  *stored_size = static_cast<int32_t>(size);
  return 0;
}

// A stored block is complete at once; a coded one starts at the output's first byte.
void FinishLoad(DecodeBlock* block) {
  // The record is reused, so bytes of an earlier, longer block may follow the new ones; the bit
  // reader's look-ahead must meet zeros instead.
  std::memset(block->stored_bytes + block->stored_size, 0, kStoredPadding);
  // Equal sizes are the only mark of a block stored as it is. Its cursor goes to the end, so a
  // later run finds nothing to do and returns 0.
  if (block->stored_size == block->block_length) {
    std::memcpy(block->output, block->stored_bytes, static_cast<size_t>(block->block_length));
    block->output_cursor = block->output + block->block_length;
  } else {
    block->output_cursor = block->output;
  }
}

}  // namespace

int DecodeBlockAlloc(DecodeBlock** result) {
  if (result == nullptr) return kNullRecord;
  *result = nullptr;
  auto* block = static_cast<DecodeBlock*>(std::calloc(1, sizeof(DecodeBlock)));
  if (block == nullptr) return kNoMemory;
  tb_memory_used += static_cast<int64_t>(sizeof(DecodeBlock));
  DecodeBlockInit(block, nullptr);
  *result = block;
  return 0;
}

void DecodeBlockFree(DecodeBlock* block) { std::free(block); }

int DecodeBlockInit(DecodeBlock* block, uint8_t* output) {
  if (block == nullptr) return kNullRecord;
  block->output = output;
  block->input = block->stored_bytes;
  block->output_cursor = output;
  block->tag = DECODE_BLOCK_TAG;
  return 0;
}

// The two seeks and reads share the stream's position, so no other thread may use the stream
// meanwhile. Arguments and sizes are checked before the stream is touched.
int DecodeBlockLoad(DecodeBlock* block, const EmdIndex* index, FILE* stream, uint32_t n) {
  uint64_t offset = 0;
  int32_t stored_size = 0;
  const int error = PrepareLoad(block, index, n, &offset, &stored_size);
  if (error != 0) return error;
  // The checksums of block n (of its decoded bytes, then of its stored ones)
  // follow the header; the index reader skips them, a load reads its own.
  uint8_t sums[kEmdBlockChecksumBytes];
  if (!SeekStreamTo(stream, kEmdHeaderBytes + uint64_t{kEmdBlockChecksumBytes} * n)) return kSeekFailed;
  if (std::fread(sums, 1, sizeof sums, stream) != sizeof sums) return kShortChecksums;
  block->decoded_checksum = ReadBigEndian32(sums);
  block->stored_checksum = ReadBigEndian32(sums + kEmdChecksumBytes);
  if (!SeekStreamTo(stream, offset)) return kSeekFailed;
  if (std::fread(block->stored_bytes, 1, static_cast<size_t>(stored_size), stream) != static_cast<size_t>(stored_size)) {
    return kShortBlock;
  }
  block->stored_size = stored_size;
  FinishLoad(block);
  return 0;
}

int DecodeBlockLoadBytes(DecodeBlock* block, const EmdIndex* index, uint32_t n, const uint8_t* stored,
                         int32_t stored_size) {
  uint64_t offset = 0;
  int32_t expected = 0;
  const int error = PrepareLoad(block, index, n, &offset, &expected);
  if (error != 0) return error;
  // The caller's size must equal the one the index gives, which PrepareLoad has already bounded,
  // so the copy fits stored_bytes.
  if (stored_size != expected) return kShortBlock;
  std::memcpy(block->stored_bytes, stored, static_cast<size_t>(stored_size));
  block->stored_size = stored_size;
  block->decoded_checksum = 0;
  block->stored_checksum = 0;
  FinishLoad(block);
  return 0;
}

int DecodeBlockCheckStored(const DecodeBlock* block) {
  return ChecksumBytes(block->stored_bytes, block->stored_size) == block->stored_checksum ? 0 : kStoredChecksum;
}

// Sums block_length bytes of output, so after a shorter run it would compare bytes that were never
// decoded.
int DecodeBlockCheckDecoded(const DecodeBlock* block) {
  return ChecksumBytes(block->output, block->block_length) == block->decoded_checksum ? 0 : kDecodedChecksum;
}

int DecodeBlockRun(DecodeBlock* block, const EmdIndex* index, int32_t length) {
  if (!ValidRecord(block)) return block == nullptr ? kNullRecord : kNoTag;
  if (length <= 0 || length > block->block_length) return kRunLength;
  return DecodeLzHuffman(index, block, block->output + length);
}

// Each symbol yields at least one byte, so the loop ends even on damaged input.
int DecodeLzHuffman(const EmdIndex* index, DecodeBlock* block, uint8_t* end) {
  uint8_t* out = block->output_cursor;
  if (out >= end) return 0;
  uint8_t* const begin = block->output;
  const int16_t* table = index->decode_table;
  BitReader reader;
  BitReaderStart(&reader, block->stored_bytes, static_cast<size_t>(block->stored_size));
  while (out < end) {
    const int symbol = DecodeSymbol(&reader, table, kEmdDirectBits);
    if (symbol < kEmdLiterals) {
      *out++ = static_cast<uint8_t>(symbol);
      continue;
    }
    // The low bits of the copy number are the length code and the bits from bit 5 up choose the
    // distance. Distances are kept negated in the index, hence the minus sign.
    const int copy = symbol - kEmdLiterals;
    const int length_code = copy & (kEmdLengthCodes - 1);
    const int32_t distance = -index->distances[copy >> 5];
    // As the block's first symbol a copy always fails here, since out - begin is 0 and nothing
    // exists to repeat.
    if (distance <= 0 || distance > out - begin) {
      block->output_cursor = out;
      return kBadDistance;
    }
    // Copies run forward one byte at a time, so a distance shorter than the
    // length repeats what the copy has just written.
    const uint8_t* from = out - distance;
    // Length code 1 writes four bytes but advances two; the next symbols overwrite the surplus, or
    // it falls in the spare room after the block.
    if (length_code < kShortCopy) {
      for (int i = 0; i < kShortCopy; ++i) out[i] = from[i];
      out += length_code + 1;
      continue;
    }
    int64_t length = length_code + 1;
    if (length_code >= kDirectLengthCodes) {
      const int extra = length_code - kLengthBias;
      // Length code 17 has 3 extra bits and base 8 + 14 = 22, so it covers lengths 22 to 29; code
      // 18 goes on from 30.
      length = (int64_t{1} << extra) + kLengthBias + BitReaderRead(&reader, extra);
    }
    // A copy of 16 with one byte left writes 15 bytes past end, which the spare room takes. Longer
    // copies are cut to fit.
    if (length > kUncheckedCopy && length > end - out) length = end - out;
    for (int64_t i = 0; i < length; ++i) out[i] = from[i];
    out += length;
  }
  block->output_cursor = out;
  // Tested once after the loop to keep it fast; the bytes written are not to be used when this
  // reports an error.
  if (BitReaderOverrun(reader)) return kStreamEnded;
  return 0;
}
