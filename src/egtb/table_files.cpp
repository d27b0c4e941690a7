/*
 * Holds the array of registered files, filled chunk by chunk and emptied as a whole. It owns the
 * path copies, compressed indexes, damage bitmaps and buckets, which TbForgetAllFiles releases
 * together. A chunk's path pointer doubles as its in-service flag, so recording sets it last and
 * forgetting clears it before the text is freed.
 */
#include "egtb/table_files.h"

#include <cstdlib>
#include <cstring>

#include "egtb/tb_alloc.h"

TbClassFiles tb_class_files[kTbClassLimit];

bool TbSideHasFiles(int class_number, int table_side) {
  if (class_number < 1 || class_number >= kTbClassLimit || table_side < 0 || table_side > 1) return false;
  const TbSideFiles& files = tb_class_files[class_number].side[TbStorageSide(class_number, table_side)];
  for (const auto& path : files.file_path) {
    if (path.load(std::memory_order_acquire) != nullptr) return true;
  }
  return false;
}

void TbRecordChunkFile(int class_number, int table_side, int chunk, const char* path, EmdIndex* index) {
  TbSideFiles& files = tb_class_files[class_number].side[table_side];
  const size_t length = std::strlen(path);
  auto* copy = static_cast<char*>(TbAlloc(length + 1));
  std::memcpy(copy, path, length + 1);
  std::free(files.path_text[chunk]);
  files.path_text[chunk] = copy;
  files.emd_index[chunk] = index;
  std::free(files.damaged_blocks[chunk]);
  files.damaged_blocks[chunk] = nullptr;
  if (index != nullptr) {
    // One bit per block, rounded up to whole words: 33 blocks take 2 words, or 8 bytes.
    const size_t bytes = (static_cast<size_t>(index->block_count) + 31) / 32 * sizeof(uint32_t);
    files.damaged_blocks[chunk] = static_cast<uint32_t*>(TbAlloc(bytes));
    std::memset(files.damaged_blocks[chunk], 0, bytes);
  }
  if (files.bucket_table == nullptr) {
    files.bucket_table = static_cast<TbBucket*>(TbAlloc(TB_BUCKETS * sizeof(TbBucket)));
    // Zero bytes stand for free locks and empty chains.
    std::memset(static_cast<void*>(files.bucket_table), 0, TB_BUCKETS * sizeof(TbBucket));
  }
  // Pairs with the acquire load in TbSideHasFiles: whoever sees the new path there also sees the
  // index, bitmap and buckets written above.
  files.file_path[chunk].store(copy, std::memory_order_release);
}

void TbForgetAllFiles() {
  for (int c = 1; c < kTbClassLimit; ++c) {
    for (TbSideFiles& files : tb_class_files[c].side) {
      files.file_lock.store(0, std::memory_order_relaxed);
      std::free(files.bucket_table);
      files.bucket_table = nullptr;
      for (int k = 0; k < TB_MAX_CHUNKS; ++k) {
        files.file_path[k].store(nullptr, std::memory_order_relaxed);
        std::free(files.path_text[k]);
        files.path_text[k] = nullptr;
        TbFreeCompressedIndex(files.emd_index[k]);
        files.emd_index[k] = nullptr;
        std::free(files.damaged_blocks[k]);
        files.damaged_blocks[k] = nullptr;
        files.open_file[k] = nullptr;
      }
    }
  }
}
