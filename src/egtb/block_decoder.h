// Decoding one block of a compressed table file into a caller's buffer. A
// block is stored as it is, or coded: symbols of the file's Huffman code
// that are literal bytes or copies of earlier bytes of the same block from
// one of the file's 24 distances. A decode block is used by one thread at a
// time; the cache lends them out from a pool.
#pragma once

#include <cstdint>
#include <cstdio>

#include "egtb/compressed_index.h"
#include "egtb/emd_format.h"

constexpr uint32_t DECODE_BLOCK_TAG = 0x79A3F29Du;

// The decoder writes up to this many bytes beyond a block's end, so every
// output buffer carries that much spare room.
constexpr int kDecodeOutputSpare = 36;

// Zero bytes behind the stored bytes, room for the bit reader's look-ahead.
constexpr int kStoredPadding = 8;

struct DecodeBlock {
  uint8_t* output;          // where the decoded block goes
  int32_t block_length;     // decoded length of the loaded block
  uint8_t* input;           // the record's own stored bytes
  uint8_t* output_cursor;   // next output position
  uint32_t tag;             // DECODE_BLOCK_TAG once initialised
  int32_t stored_size;      // bytes of the loaded block in stored_bytes
  uint32_t decoded_checksum;  // the loaded block's checksums from the file's index section
  uint32_t stored_checksum;
  uint8_t stored_bytes[TB_BLOCK_BYTES + kStoredPadding];
};

// Allocates and initialises a record (without an output); adds its size to
// tb_memory_used. 0, TB_ERR_ARGUMENT for a null result, TB_ERR_MEMORY.
int DecodeBlockAlloc(DecodeBlock** result);
void DecodeBlockFree(DecodeBlock* block);

// Sets the output buffer (TB_BLOCK_BYTES + kDecodeOutputSpare bytes) and the tag.
int DecodeBlockInit(DecodeBlock* block, uint8_t* output);

// Reads block n's two checksums and its stored bytes from the stream; a
// stored block is copied to the output at once. TB_ERR_ARGUMENT for a bad
// record or block number, TB_ERR_BROKEN for a stored size or block length no
// buffer can hold, TB_ERR_READ for a failed seek or a short read.
int DecodeBlockLoad(DecodeBlock* block, const EmdIndex* index, FILE* stream, uint32_t n);

// The loaded stored bytes, and the whole decoded block, against the
// checksums DecodeBlockLoad read; TB_ERR_BROKEN when they differ: the block
// is damaged. Run outside the file lock, once per block loaded.
int DecodeBlockCheckStored(const DecodeBlock* block);
int DecodeBlockCheckDecoded(const DecodeBlock* block);

// Decodes the loaded block up to `length` bytes of output (1 to block_length).
// TB_ERR_BROKEN when the stored bits end before the output is full or a copy
// reaches before the block's first byte.
int DecodeBlockRun(DecodeBlock* block, const EmdIndex* index, int32_t length);

// The decoding loop of DecodeBlockRun.
int DecodeLzHuffman(const EmdIndex* index, DecodeBlock* block, uint8_t* end);

// Loads the stored bytes from memory instead of a stream (tests, fuzzing);
// no checksums come with them (both read as 0).
int DecodeBlockLoadBytes(DecodeBlock* block, const EmdIndex* index, uint32_t n, const uint8_t* stored,
                         int32_t stored_size);
