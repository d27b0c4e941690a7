/*
 * Looks for table files under fixed name forms and enters each one found in the run-time state and
 * the class registration. TbInit clears the old state, then goes through directories, classes and
 * sides; TbRegisterClassSide goes through the chunks, and TbOpenTableFile tries the names for one
 * chunk and makes the checks that apply. The file is closed again afterwards, and only its path
 * and any compressed index are kept. A chunk already registered is not looked for again, so
 * earlier directories take precedence.
 */
#include "egtb/registry.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/output.h"
#include "egtb/block_cache.h"
#include "egtb/class_table.h"
#include "egtb/compressed_index.h"
#include "egtb/index_scheme.h"
#include "egtb/material_trie.h"
#include "egtb/table_files.h"
#include "platform/file_io.h"

int32_t emd_file_count = 0;

namespace {

constexpr uint64_t kChunkBytes = uint64_t{1} << 31;
constexpr uint64_t kMeasuredEntriesLimit = uint64_t{1} << 31;
constexpr int kTwoByteBlockEntries = TB_BLOCK_BYTES / 2;
constexpr int kFiveMenLastClass = 145;
constexpr int kChunkDigits = 10;

int BytesPerEntry(int class_number) { return (TbClassTable[class_number].flags & TB_TWO_BYTE) != 0 ? 2 : 1; }

[[noreturn]] void Fatal() {
  FlushConsole();
  std::exit(1);
}

// "0" to "9" for chunks 0 to 9, then "a", "b", ...
char ChunkCharacter(int chunk) {
  return chunk < kChunkDigits ? static_cast<char>('0' + chunk) : static_cast<char>('a' + chunk - kChunkDigits);
}

// Trial 1: directory, separator, class name, chunk part, "." and side suffix.
std::string UncompressedPath(const char* directory, int class_number, int table_side, int chunk) {
  std::string path = directory;
  // An empty directory gets no separator, since a leading '/' would turn the current directory
  // into the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += TbClassTable[class_number].name;
  if ((TbClassTable[class_number].flags & TB_SPLIT) != 0) {
    path += '.';
    path += ChunkCharacter(chunk);
  }
  path += table_side == 0 ? ".nbw" : ".nbb";
  return path;
}

// Measures an uncompressed one-byte file of a side below 2^31 entries.
void CheckUncompressedFile(FILE* stream, int class_number, int table_side, int chunk, const std::string& path) {
  if ((TbClassTable[class_number].flags & TB_TWO_BYTE) != 0) return;
  if (TbClassTable[class_number].entry_count[table_side] >= kMeasuredEntriesLimit) return;
  const int64_t length = StreamBytesLeft(stream);
  if (length < 0) {
    PrintConsole("*** Seek in %s failed\n", path.c_str());
    Fatal();
  }
  // One byte holds one entry here, so the byte length serves as the entry count.
  TbCheckFileSize(class_number, table_side, chunk, static_cast<uint64_t>(length), path.c_str());
}

// Reads and checks the index of an open compressed file; ends the process
// when it cannot be used.
EmdIndex* ReadCompressedFile(FILE* stream, int class_number, int table_side, int chunk, const std::string& path) {
  ++emd_file_count;
  EmdIndex* index = nullptr;
  const int error = TbReadCompressedIndex(&index, stream);
  if (error != 0) {
    PrintConsole("*** Unable to read %s - ", path.c_str());
    switch (TbErrorKind(error)) {
      case TB_ERR_READ: PrintConsole("read error\n"); break;
      case TB_ERR_MEMORY: PrintConsole("out of memory\n"); break;
      case TB_ERR_BROKEN: PrintConsole("file broken\n"); break;
      default: PrintConsole("error %d\n", error); break;
    }
    Fatal();
  }
  if (index->block_size != TB_BLOCK_BYTES) {
    PrintConsole("*** %s: Unsupported block size %d\n", path.c_str(), index->block_size);
    Fatal();
  }
  // The blocks before the last count as full. With 8192-byte blocks, a two-byte file of 3 blocks
  // whose last one holds 1000 bytes has 2 * 4096 + 500 = 8692 entries.
  const uint64_t blocks = static_cast<uint64_t>(index->block_count) - 1;
  const uint64_t length = BytesPerEntry(class_number) == 2
                              ? blocks * kTwoByteBlockEntries + static_cast<uint64_t>(index->last_block_size) / 2
                              : blocks * TB_BLOCK_BYTES + static_cast<uint64_t>(index->last_block_size);
  TbCheckFileSize(class_number, table_side, chunk, length, path.c_str());
  return index;
}

// The compressed name forms in order, as far as the class allows them.
std::vector<std::string> CompressedPaths(const std::string& uncompressed, int class_number) {
  std::vector<std::string> paths = {uncompressed + ".emd"};
  if ((TbClassTable[class_number].flags & TB_SPLIT) != 0) return paths;
  // ".../kqk.nbw" -> ".../kqk_nbw.emd", ".../kqk_nbw_emd", ".../kqknbw.emd".
  const std::string stem = uncompressed.substr(0, uncompressed.size() - 4);
  const std::string suffix = uncompressed.substr(uncompressed.size() - 3);
  paths.push_back(stem + "_" + suffix + ".emd");
  paths.push_back(stem + "_" + suffix + "_emd");
  if (class_number <= kFiveMenLastClass) paths.push_back(stem + suffix + ".emd");
  return paths;
}

// Calls `visit` for every directory of the list, empty items included.
template <typename Visit>
void ForEachDirectory(const char* list, Visit visit) {
  const std::string text = list;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(",;", start);
    // An empty list still makes one visit, with an empty name, and "a,;b" visits a, the empty name
    // and b.
    visit(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

// Relies on class numbers being ordered by man count: 1 to 5 have three men, 6 to 35 four, 36 to
// 145 five and the rest six. Class 36, kppkp, gives 5.
int32_t MenOfBestClass(int best) {
  if (best >= 146) return 6;
  if (best >= 36) return 5;
  if (best >= 6) return 4;
  if (best >= 1) return 3;
  return 0;
}

}  // namespace

void TbCheckFileSize(int class_number, int table_side, int chunk, uint64_t length, const char* path) {
  (void)chunk;
  const uint64_t entries = TbClassTable[class_number].entry_count[table_side];
  uint64_t first = entries;
  uint64_t second = entries;
  if ((TbClassTable[class_number].flags & TB_SPLIT) != 0) {
    // A chunk holds 2^31 bytes, and a file must have the length of a full chunk or of the
    // remainder. For 3000000000 two-byte entries that is 1073741824 or 852516352 entries.
    first = kChunkBytes / BytesPerEntry(class_number);
    second = entries % first;
  }
  if (length == first || length == second) return;
  PrintConsole("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", path, first, second, length);
  Fatal();
}

int TbOpenTableFile(const char* directory, int class_number, int table_side, int chunk) {
  TbSideFiles& files = tb_class_files[class_number].side[TbStorageSide(class_number, table_side)];
  if (files.file_path[chunk].load(std::memory_order_relaxed) != nullptr) return 1;
  // Linux has no drive letters: every directory is searched as it stands.
  const std::string uncompressed = UncompressedPath(directory, class_number, table_side, chunk);
  std::string path = uncompressed;
  EmdIndex* index = nullptr;
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream != nullptr) {
    CheckUncompressedFile(stream, class_number, table_side, chunk, path);
  } else {
    // The first compressed form that opens is final: if it turns out broken, the process ends and
    // the next form is not tried.
    for (const std::string& candidate : CompressedPaths(uncompressed, class_number)) {
      stream = std::fopen(candidate.c_str(), "rb");
      if (stream == nullptr) continue;
      path = candidate;
      index = ReadCompressedFile(stream, class_number, table_side, chunk, path);
      break;
    }
    if (stream == nullptr) return 0;
  }
  std::fclose(stream);
  // The index changes owner here and is freed by TbForgetAllFiles.
  TbRecordChunkFile(class_number, table_side, chunk, path.c_str(), index);
  if (TbRegisterClass(class_number, table_side) == 0) {
    PrintConsole("*** Unable to register %s\n", path.c_str());
    Fatal();
  }
  return 1;
}

int TbRegisterClassSide(const char* directory, int class_number, int table_side) {
  const int chunks = TbChunkCount(class_number, table_side);
  for (int chunk = 0; chunk < chunks; ++chunk) {
    // A split side may be spread over directories: chunk 0 from an earlier one counts as found, so
    // a later directory is searched for chunk 1. The other way round, a chunk 1 in an earlier
    // directory than chunk 0 is not picked up.
    if (TbOpenTableFile(directory, class_number, table_side, chunk) == 0) break;
  }
  // Tells the state of the side, not what this directory added: it is also 1 when chunk 0 came
  // from an earlier directory.
  return tb_class_files[class_number].side[table_side].file_path[0].load(std::memory_order_relaxed) != nullptr ? 1 : 0;
}

int32_t TbInit(const char* directory_list) {
  tb_memory_used = 0;
  // Has to come before TbForgetAllFiles, which only nulls the stream pointers; a stream still open
  // then would be lost.
  CloseAllTableFiles();
  TbReleaseCacheLocks();
  TbBuildIndexTables();
  MaterialTrieInit();
  TbForgetAllFiles();
  TbClearRegistrations();
  TbFreeDecodePool();
  // The cache's slots would still name buckets of the registrations just forgotten.
  TbCacheReset();
  if (directory_list == nullptr) return 0;

  int best = 0;
  ForEachDirectory(directory_list, [&best](const std::string& directory) {
    for (int c = 1; c <= kTbClassCount; ++c) {
      // The registering call must stand before the comparison. With best at 200 after the first
      // directory, testing c > best first would leave class 40 of the second directory
      // unregistered.
      if (TbRegisterClassSide(directory.c_str(), c, 0) == 1 && c > best) best = c;
      // Side 1 of a symmetric class is served by the files of side 0, so it is not searched for.
      if ((TbClassTable[c].flags & TB_SYMMETRIC) == 0 && TbRegisterClassSide(directory.c_str(), c, 1) == 1 && c > best) {
        best = c;
      }
    }
  });
  if (emd_file_count != 0) {
    const int error = TbFillDecodePool();
    if (error != 0) {
      PrintConsole("*** Cannot allocate decode block: error code %d\n", error);
      Fatal();
    }
  }
  return MenOfBestClass(best);
}
