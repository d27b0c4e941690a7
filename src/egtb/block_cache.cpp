#include "egtb/block_cache.h"

#include <atomic>
#include <cstdio>

#include "base/output.h"
#include "platform/file_io.h"
#include "records/shared.h"

uint32_t cache_slot_count = 0;
DecodeBlock* decode_pool[DECODE_POOL_SIZE] = {};

namespace {

constexpr uint32_t kBucketMask = TB_BUCKETS - 1;
constexpr uint32_t kChunkBlockMask = (uint32_t{1} << kTbChunkBlockBits) - 1;

uint8_t* cache_buffer = nullptr;
TbCacheSlot* lru_head = nullptr;
TbCacheSlot* lru_tail = nullptr;
TbCacheSlot* free_slots = nullptr;
SpinLockWord lru_lock{0};
SpinLockWord decode_pool_lock{0};

TbBucket* BucketOf(int class_number, int table_side, uint32_t block) {
  return &tb_class_files[class_number].side[table_side].bucket_table[block & kBucketMask];
}

// With lru_lock held: the slot becomes the most recently used.
void MoveToLruHead(TbCacheSlot* slot) {
  if (slot == lru_head) return;
  slot->lru_prev->lru_next = slot->lru_next;
  if (slot->lru_next != nullptr) {
    slot->lru_next->lru_prev = slot->lru_prev;
  } else {
    lru_tail = slot->lru_prev;
  }
  slot->lru_prev = nullptr;
  slot->lru_next = lru_head;
  lru_head->lru_prev = slot;
  lru_head = slot;
}

// With lru_lock held: a slot in transit goes on the list as the most recent.
void PushLruHead(TbCacheSlot* slot) {
  slot->lru_prev = nullptr;
  slot->lru_next = lru_head;
  if (lru_head != nullptr) lru_head->lru_prev = slot;
  lru_head = slot;
  if (lru_tail == nullptr) lru_tail = slot;
}

// With the bucket's lock held.
void UnlinkFromChain(TbBucket* bucket, TbCacheSlot* slot) {
  if (slot->chain_next != nullptr) slot->chain_next->chain_prev = slot->chain_prev;
  if (slot->chain_prev != nullptr) {
    slot->chain_prev->chain_next = slot->chain_next;
  } else {
    bucket->chain_head = slot->chain_next;
  }
  slot->chain_next = nullptr;
  slot->chain_prev = nullptr;
}

void PushChainHead(TbBucket* bucket, TbCacheSlot* slot) {
  slot->chain_prev = nullptr;
  slot->chain_next = bucket->chain_head;
  if (bucket->chain_head != nullptr) bucket->chain_head->chain_prev = slot;
  bucket->chain_head = slot;
}

// A slot for a new block: a free one, else the least recently used one,
// taken off its list and chain. Null when every slot is in transit.
TbCacheSlot* TakeSlot() {
  SpinLock(lru_lock);
  if (free_slots != nullptr) {
    TbCacheSlot* slot = free_slots;
    free_slots = slot->lru_next;
    SpinUnlock(lru_lock);
    slot->lru_next = nullptr;
    return slot;
  }
  for (;;) {
    TbCacheSlot* victim = lru_tail;
    if (victim == nullptr) {
      SpinUnlock(lru_lock);
      return nullptr;
    }
    const int victim_class = victim->slot_class;
    const int victim_side = victim->slot_side;
    const uint32_t victim_bucket = victim->slot_block & kBucketMask;
    // The bucket lock comes first in the lock order, so the LRU lock is let
    // go meanwhile and the victim checked again once both are held.
    SpinUnlock(lru_lock);
    TbBucket* bucket = BucketOf(victim_class, victim_side, victim_bucket);
    SpinLock(bucket->bucket_lock);
    SpinLock(lru_lock);
    if (victim == lru_tail && victim->slot_class == victim_class && victim->slot_side == victim_side &&
        (victim->slot_block & kBucketMask) == victim_bucket) {
      lru_tail = victim->lru_prev;
      if (lru_tail != nullptr) {
        lru_tail->lru_next = nullptr;
      } else {
        lru_head = nullptr;
      }
      SpinUnlock(lru_lock);
      UnlinkFromChain(bucket, victim);
      SpinUnlock(bucket->bucket_lock);
      victim->lru_prev = nullptr;
      victim->lru_next = nullptr;
      return victim;
    }
    SpinUnlock(bucket->bucket_lock);
  }
}

void ReturnFreeSlot(TbCacheSlot* slot) {
  slot->lru_prev = nullptr;
  slot->lru_next = free_slots;
  free_slots = slot;
}

// A decode block from the pool, with its entry number; null when all are lent.
DecodeBlock* BorrowDecodeBlock(int* entry) {
  SpinLock(decode_pool_lock);
  for (int i = 0; i < DECODE_POOL_SIZE; ++i) {
    if (decode_pool[i] != nullptr) {
      DecodeBlock* block = decode_pool[i];
      decode_pool[i] = nullptr;
      SpinUnlock(decode_pool_lock);
      *entry = i;
      return block;
    }
  }
  SpinUnlock(decode_pool_lock);
  return nullptr;
}

void ReturnDecodeBlock(DecodeBlock* block, int entry) {
  SpinLock(decode_pool_lock);
  decode_pool[entry] = block;
  SpinUnlock(decode_pool_lock);
}

// How filling a slot ended. A damaged block failed its checksums: it gives
// no result, while the rest of its file stays in service.
enum class FillResult { kFilled, kFileFailed, kBusy, kDamaged };

// Chunk and block within the chunk of a cache block number.
uint32_t ChunkOf(int class_number, uint32_t block) {
  return (TbClassTable[class_number].flags & TB_SPLIT) != 0 ? block >> kTbChunkBlockBits : 0;
}

uint32_t BlockWithinChunk(int class_number, uint32_t block) {
  return (TbClassTable[class_number].flags & TB_SPLIT) != 0 ? block & kChunkBlockMask : block;
}

// The word of a compressed chunk's damage record that holds the block's
// bit; null for an uncompressed chunk or a block beyond its file.
uint32_t* DamageWord(int class_number, int table_side, uint32_t block) {
  const uint32_t chunk = ChunkOf(class_number, block);
  if (chunk >= TB_MAX_CHUNKS) return nullptr;
  const TbSideFiles& files = tb_class_files[class_number].side[table_side];
  const uint32_t within = BlockWithinChunk(class_number, block);
  uint32_t* damaged = files.damaged_blocks[chunk];
  if (damaged == nullptr || within >= static_cast<uint32_t>(files.emd_index[chunk]->block_count)) return nullptr;
  return &damaged[within / 32];
}

uint32_t DamageBit(int class_number, uint32_t block) {
  return uint32_t{1} << (BlockWithinChunk(class_number, block) % 32);
}

bool KnownDamaged(int class_number, int table_side, uint32_t block) {
  uint32_t* word = DamageWord(class_number, table_side, block);
  if (word == nullptr) return false;
  return (std::atomic_ref<uint32_t>(*word).load(std::memory_order_relaxed) & DamageBit(class_number, block)) != 0;
}

// Marks a block damaged and says so, once per block however many threads
// found it. Called with no cache lock held.
void ReportDamagedBlock(int class_number, int table_side, uint32_t block) {
  uint32_t* word = DamageWord(class_number, table_side, block);
  if (word == nullptr) return;
  const uint32_t bit = DamageBit(class_number, block);
  if ((std::atomic_ref<uint32_t>(*word).fetch_or(bit, std::memory_order_relaxed) & bit) != 0) return;
  const char* path = tb_class_files[class_number].side[table_side].path_text[ChunkOf(class_number, block)];
  // A search thread may find it: the line goes out whole, between the
  // search's own lines.
  if (shared != nullptr) SpinLock(shared->lock_io);
  PrintMasked(PRINT_ALWAYS, "*** Block %u of %s is damaged (checksum mismatch); its entries give no result\n",
              BlockWithinChunk(class_number, block), path != nullptr ? path : "?");
  if (shared != nullptr) SpinUnlock(shared->lock_io);
}

// With the side's file lock held: the chunk's stream, opened on first use.
// When the open fails every stream is closed (the process may have run out
// of descriptors) and the open tried once more.
FILE* ChunkStream(TbSideFiles& files, int chunk) {
  FILE* stream = files.open_file[chunk];
  if (stream != nullptr) return stream;
  const char* path = files.file_path[chunk].load(std::memory_order_acquire);
  if (path == nullptr) return nullptr;
  stream = std::fopen(path, "rb");
  if (stream == nullptr) {
    SpinUnlock(files.file_lock);
    CloseAllTableFiles();
    SpinLock(files.file_lock);
    stream = files.open_file[chunk];
    if (stream == nullptr) stream = std::fopen(path, "rb");
    if (stream == nullptr) return nullptr;
  }
  files.open_file[chunk] = stream;
  return stream;
}

// Reads or decodes cache block `block` of the side into the slot, which
// this thread alone holds.
FillResult FillSlot(TbCacheSlot* slot, int class_number, int table_side, uint32_t block) {
  const uint32_t chunk = ChunkOf(class_number, block);
  const uint32_t within = BlockWithinChunk(class_number, block);
  if (chunk >= TB_MAX_CHUNKS) return FillResult::kBusy;
  TbSideFiles& files = tb_class_files[class_number].side[table_side];
  SpinLock(files.file_lock);
  FILE* stream = ChunkStream(files, static_cast<int>(chunk));
  if (stream == nullptr) {
    SpinUnlock(files.file_lock);
    return FillResult::kFileFailed;
  }
  const EmdIndex* index = files.emd_index[chunk];
  if (index != nullptr) {
    int entry = 0;
    DecodeBlock* decoder = BorrowDecodeBlock(&entry);
    if (decoder == nullptr) {
      SpinUnlock(files.file_lock);
      return FillResult::kBusy;
    }
    DecodeBlockInit(decoder, slot->slot_data);
    int error = DecodeBlockLoad(decoder, index, stream, within);
    SpinUnlock(files.file_lock);
    // Decoding and the checksums run without the file lock; the stored
    // bytes are checked first, as damaged ones may not even decode.
    bool damaged = false;
    if (error == 0) damaged = DecodeBlockCheckStored(decoder) != 0;
    if (error == 0 && !damaged) error = DecodeBlockRun(decoder, index, decoder->block_length);
    if (error == 0 && !damaged) damaged = DecodeBlockCheckDecoded(decoder) != 0;
    slot->slot_valid = static_cast<uint32_t>(decoder->block_length);
    ReturnDecodeBlock(decoder, entry);
    if (damaged) return FillResult::kDamaged;
    return error == 0 ? FillResult::kFilled : FillResult::kFileFailed;
  }
  // A 64-bit position reaches every block of a side of any size.
  if (!SeekStreamTo(stream, uint64_t{within} * TB_BLOCK_BYTES)) {
    SpinUnlock(files.file_lock);
    return FillResult::kFileFailed;
  }
  const size_t read = std::fread(slot->slot_data, 1, TB_BLOCK_BYTES, stream);
  const bool failed = read < TB_BLOCK_BYTES && std::ferror(stream) != 0;
  if (failed) std::clearerr(stream);
  SpinUnlock(files.file_lock);
  // A short last block holds only the bytes read; the rest answers no result.
  slot->slot_valid = static_cast<uint32_t>(read);
  return failed ? FillResult::kFileFailed : FillResult::kFilled;
}

int32_t SlotByte(const TbCacheSlot* slot, uint32_t offset) {
  return offset < slot->slot_valid ? static_cast<int8_t>(slot->slot_data[offset]) : kTbNoByte;
}

}  // namespace

int32_t TbCacheReadByte(int class_number, int table_side, uint32_t block, uint32_t offset) {
  TbBucket* bucket = BucketOf(class_number, table_side, block);
  SpinLock(bucket->bucket_lock);
  for (TbCacheSlot* slot = bucket->chain_head; slot != nullptr; slot = slot->chain_next) {
    if (slot->slot_block != block) continue;
    SpinLock(lru_lock);
    MoveToLruHead(slot);
    SpinUnlock(lru_lock);
    if (slot != bucket->chain_head) {
      UnlinkFromChain(bucket, slot);
      PushChainHead(bucket, slot);
    }
    const int32_t value = SlotByte(slot, offset);
    SpinUnlock(bucket->bucket_lock);
    return value;
  }
  SpinUnlock(bucket->bucket_lock);

  // A damaged block is never cached, nor read again.
  if (KnownDamaged(class_number, table_side, block)) return kTbNoByte;
  TbCacheSlot* slot = TakeSlot();
  if (slot == nullptr) return kTbNoByte;
  slot->slot_class = class_number;
  slot->slot_side = table_side;
  slot->slot_block = block;
  const FillResult result = FillSlot(slot, class_number, table_side, block);
  if (result != FillResult::kFilled) {
    if (result == FillResult::kDamaged) ReportDamagedBlock(class_number, table_side, block);
    SpinLock(lru_lock);
    // A chunk that cannot be read is taken out of service; its path text
    // stays allocated for probes that still hold the pointer.
    if (result == FillResult::kFileFailed) {
      const uint32_t chunk = ChunkOf(class_number, block);
      tb_class_files[class_number].side[table_side].file_path[chunk].store(nullptr, std::memory_order_release);
      if (!TbSideHasFiles(class_number, table_side)) TbSetAvailable(class_number, table_side, 0);
    }
    ReturnFreeSlot(slot);
    SpinUnlock(lru_lock);
    return kTbNoByte;
  }
  SpinLock(bucket->bucket_lock);
  SpinLock(lru_lock);
  PushLruHead(slot);
  PushChainHead(bucket, slot);
  const int32_t value = SlotByte(slot, offset);
  SpinUnlock(bucket->bucket_lock);
  SpinUnlock(lru_lock);
  return value;
}

void CloseAllTableFiles() {
  if (cache_slot_count == 0) return;
  for (int c = 1; c < kTbClassLimit; ++c) {
    for (TbSideFiles& files : tb_class_files[c].side) {
      for (auto& open : files.open_file) {
        if (open.load() == nullptr) continue;
        SpinLock(files.file_lock);
        FILE* stream = open.load();
        if (stream != nullptr) {
          std::fclose(stream);
          open = nullptr;
        }
        SpinUnlock(files.file_lock);
      }
    }
  }
}

void TbCacheReset() {
  if (cache_slot_count == 0) return;
  CloseAllTableFiles();
  auto* slots = reinterpret_cast<TbCacheSlot*>(cache_buffer);
  uint8_t* data = cache_buffer + size_t{cache_slot_count} * sizeof(TbCacheSlot);
  for (uint32_t i = 0; i < cache_slot_count; ++i) {
    TbCacheSlot& slot = slots[i];
    slot.slot_class = 0;
    slot.slot_side = 0;
    slot.slot_block = 0;
    slot.slot_valid = 0;
    slot.slot_data = data + size_t{i} * kTbSlotDataBytes;
    slot.lru_prev = nullptr;
    slot.chain_next = nullptr;
    slot.chain_prev = nullptr;
    slot.lru_next = i + 1 < cache_slot_count ? &slots[i + 1] : nullptr;
  }
  for (int c = 1; c < kTbClassLimit; ++c) {
    for (TbSideFiles& files : tb_class_files[c].side) {
      if (files.bucket_table == nullptr) continue;
      for (int b = 0; b < TB_BUCKETS; ++b) {
        files.bucket_table[b].bucket_lock.store(0, std::memory_order_relaxed);
        files.bucket_table[b].chain_head = nullptr;
      }
    }
  }
  lru_head = nullptr;
  lru_tail = nullptr;
  free_slots = slots;
}

int TbCacheSetup(void* buffer, uint32_t size) {
  CloseAllTableFiles();
  lru_head = nullptr;
  if (size < kTbCacheMinimumBytes || buffer == nullptr) {
    cache_slot_count = 0;
    return 0;
  }
  cache_buffer = static_cast<uint8_t*>(buffer);
  cache_slot_count = size / kTbSlotBytes;
  TbCacheReset();
  return cache_slot_count != 0 ? 1 : 0;
}

int TbFillDecodePool() {
  for (DecodeBlock*& entry : decode_pool) {
    if (entry != nullptr) continue;
    const int error = DecodeBlockAlloc(&entry);
    if (error != 0) return error;
  }
  return 0;
}

void TbFreeDecodePool() {
  for (DecodeBlock*& entry : decode_pool) {
    DecodeBlockFree(entry);
    entry = nullptr;
  }
}

void TbReleaseCacheLocks() {
  lru_lock.store(0, std::memory_order_relaxed);
  decode_pool_lock.store(0, std::memory_order_relaxed);
}
