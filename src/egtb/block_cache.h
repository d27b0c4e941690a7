// The tablebase block cache shared by all search threads: 8192-byte table
// blocks in slots carved from one caller-owned buffer, found through 32
// buckets per table side, replaced least recently used first, read from
// uncompressed files directly or decoded from compressed ones with one of
// eight shared decode blocks.
//
// Locks: a bucket lock before the LRU lock, never the reverse; a file lock
// before the decode-pool lock; no lock held while a file lock is taken.
//
// Who writes what: the main thread sizes the cache and fills the decode pool
// while nothing probes ("cache", "egtb"); during a search the probing threads
// change slots and buckets only under the cache's locks.
#pragma once

#include <cstdint>

#include "egtb/block_decoder.h"
#include "egtb/table_files.h"

// What TbCacheReadByte answers when it has no byte to give.
constexpr int32_t kTbNoByte = 0x7FFF;
constexpr int DECODE_POOL_SIZE = 8;

struct TbCacheSlot {
  int32_t slot_class;
  int32_t slot_side;
  uint32_t slot_block;
  uint32_t slot_valid;       // bytes of slot_data that hold table data
  TbCacheSlot* lru_next;     // less recently used; also the free-list link
  TbCacheSlot* lru_prev;
  TbCacheSlot* chain_next;
  TbCacheSlot* chain_prev;
  uint8_t* slot_data;        // TB_BLOCK_BYTES + kDecodeOutputSpare bytes
};

constexpr uint32_t kTbSlotDataBytes = TB_BLOCK_BYTES + kDecodeOutputSpare;
constexpr uint32_t kTbSlotBytes = sizeof(TbCacheSlot) + kTbSlotDataBytes;
static_assert(kTbSlotBytes == 8284, "a cache slot costs 8284 bytes of the buffer");
constexpr uint32_t kTbCacheMinimumBytes = sizeof(TbCacheSlot);

// Slots of the installed cache; 0 while the cache is off.
extern uint32_t cache_slot_count;

// The decode blocks lent to probing threads; an entry is null while in use.
extern DecodeBlock* decode_pool[DECODE_POOL_SIZE];

// Installs the cache in `buffer` of `size` bytes (kept by the caller until
// the next call) and empties it; closes every table stream first. Below one
// slot's worth the cache is off. Answers 1 when installed, 0 when off. Only
// while nothing probes.
int TbCacheSetup(void* buffer, uint32_t size);

// Empties the cache: every slot free, every bucket empty, streams closed.
void TbCacheReset();

// Closes every open table stream.
void CloseAllTableFiles();

// The byte at `offset` of cache block `block` of a class's table side
// (already the storage side), sign-extended; kTbNoByte when the block
// cannot be read, when it fails its checksums (said once per block), when
// every slot is busy, or beyond the bytes a short last block holds.
int32_t TbCacheReadByte(int class_number, int table_side, uint32_t block, uint32_t offset);

// Fills every empty pool entry; 0 or the first allocation's error code.
int TbFillDecodePool();

// Frees the pool's decode blocks.
void TbFreeDecodePool();

// Releases the cache's own locks (initialisation runs while nothing probes).
void TbReleaseCacheLocks();
