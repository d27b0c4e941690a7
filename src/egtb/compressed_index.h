// Reading the header and index section of a compressed table file into an
// `EmdIndex`: the block code's decode table, the 24 copy distances and the
// file offset of every block. Read once when the file is registered and
// only read afterwards, by every search thread without a lock.
//
// Who writes what: the main thread only, while tables are registered and the
// cache is sized; nothing changes it during a search.
#pragma once

#include <cstdint>
#include <cstdio>

#include "egtb/emd_format.h"

struct EmdIndex {
  int16_t* decode_table;     // block code, kEmdDirectBits direct bits
  int32_t* distances;        // per slot, as the negative offset added to the output position
  uint64_t* block_anchors;   // offset of every 16th block, then the end of the data
  uint32_t* block_deltas;    // per block: forward from its anchor, or back from the next one
  int32_t block_size;
  int32_t last_block_size;
  int32_t block_count;
  int64_t allocated_bytes;   // size of the one allocation that holds it all
};

// Bytes held by compressed indexes and decode blocks since the last
// tablebase initialisation.
extern int64_t tb_memory_used;

// Reads header and index section from `stream`, positioned at the start of
// the file, into a new index; 0 on success, else an error code whose kind is
// TB_ERR_READ (short file, foreign signature), TB_ERR_BROKEN (a field out of
// range, checksum, code), TB_ERR_MEMORY or TB_ERR_ARGUMENT, and *result null.
int TbReadCompressedIndex(EmdIndex** result, FILE* stream);

// Frees an index made by TbReadCompressedIndex (null is allowed).
void TbFreeCompressedIndex(EmdIndex* index);

// File offset of block n (0 to block_count; block_count gives the end).
inline uint64_t BlockFileOffset(const EmdIndex* index, uint32_t n) {
  const uint32_t delta = index->block_deltas[n];
  if ((n & 8) != 0) return index->block_anchors[(n >> 4) + 1] - delta;
  return index->block_anchors[n >> 4] + delta;
}

// Decoded length of the file in bytes.
inline uint64_t DecodedLength(const EmdIndex* index) {
  return static_cast<uint64_t>(index->block_count - 1) * static_cast<uint64_t>(index->block_size) +
         static_cast<uint64_t>(index->last_block_size);
}
