// Run-time state of the registered table files, per class and table side:
// where each chunk file lives, its open stream, the compressed index of a
// compressed chunk, and the side's cache buckets. The registry fills it on
// the main thread before any probe; the block cache reads it from every
// search thread and may take a chunk out of service.
//
// Who writes what: the registry fills it on the main thread while nothing
// probes; the block cache opens streams and fills buckets only under the
// cache's locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "egtb/class_table.h"
#include "egtb/compressed_index.h"
#include "records/relaxed.h"

constexpr int kTbClassLimit = 441;  // class numbers 1 to 440
constexpr int TB_BUCKETS = 32;

// Cache blocks per chunk file (TB_CHUNK_BYTES of the class table), as a power of two.
constexpr int kTbChunkBlockBits = 18;
static_assert((uint64_t{8192} << kTbChunkBlockBits) == TB_CHUNK_BYTES);

struct TbCacheSlot;

struct TbBucket {
  SpinLockWord bucket_lock;
  TbCacheSlot* chain_head;
};

struct TbSideFiles {
  // Read by every probe without a lock; the cache clears a chunk's path to
  // take it out of service. The text stays allocated in `path_text` until
  // the next initialisation, so a probe that read the pointer may still use it.
  std::atomic<const char*> file_path[TB_MAX_CHUNKS];
  char* path_text[TB_MAX_CHUNKS];
  // Guarded by file_lock (tested without it before closing).
  Relaxed<FILE*> open_file[TB_MAX_CHUNKS];
  EmdIndex* emd_index[TB_MAX_CHUNKS];
  // Per compressed chunk one bit per block of its file, set (atomically,
  // through std::atomic_ref) by the cache once the block failed its
  // checksums; null for an uncompressed chunk.
  uint32_t* damaged_blocks[TB_MAX_CHUNKS];
  TbBucket* bucket_table;
  SpinLockWord file_lock;
};

struct TbClassFiles {
  TbSideFiles side[2];
};

extern TbClassFiles tb_class_files[kTbClassLimit];

// The table side whose files serve `table_side` (side 0 for a symmetric class).
inline int TbStorageSide(int class_number, int table_side) {
  return (TbClassTable[class_number].flags & TB_SYMMETRIC) != 0 ? 0 : table_side;
}

// True when some chunk of the side (the storage side) is registered and in service.
bool TbSideHasFiles(int class_number, int table_side);

// Records a chunk file: copies the path, keeps the index (null for an
// uncompressed file) with a cleared record of damaged blocks, and gives the
// side its zeroed buckets on first use.
void TbRecordChunkFile(int class_number, int table_side, int chunk, const char* path, EmdIndex* index);

// Forgets every registration: frees paths, indexes and buckets, releases
// the file locks. Streams must be closed first (CloseAllTableFiles).
void TbForgetAllFiles();
