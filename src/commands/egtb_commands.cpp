#include "commands/egtb_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "commands/command_text.h"
#include "commands/egtb_state.h"
#include "commands/tablebase_line.h"
#include "egtb/block_cache.h"
#include "egtb/compressed_index.h"
#include "egtb/probe.h"
#include "egtb/registry.h"
#include "records/globals.h"
#include "records/shared.h"

int32_t egtb_initialized = 0;

namespace {

constexpr int64_t kDefaultCacheBytes = 1048576;
constexpr int kErrorMask = 2095;
constexpr int32_t kMostMenByCommand = 5;

// A size word: a decimal number, times 1024 when it holds K or k and times
// 1048576 when it holds M or m.
int64_t ReadCacheSize(const char* word) {
  int64_t size = std::strtoll(word, nullptr, 10);
  if (std::strpbrk(word, "Kk") != nullptr) size *= 1024;
  if (std::strpbrk(word, "Mm") != nullptr) size *= 1048576;
  return size;
}

// Hands the buffer to the cache, cut to the size the cache can count.
void InstallCache() {
  TbCacheSetup(egtb_cache_buffer, static_cast<uint32_t>(UsableCacheSize(egtb_cache_size)));
}

int SetUpTablebases() {
  PrintMasked(DISPLAY_GENERAL, "EGTB access enabled\n");
  PrintMasked(DISPLAY_GENERAL, "using tbpath=%s\n", tbpath);
  const int32_t men = TbInit(tbpath);
  tb_men_available = men;
  PrintMasked(DISPLAY_GENERAL, "%d piece tablebase files found\n", men);
  if (tb_memory_used != 0) {
    PrintMasked(DISPLAY_GENERAL, "%dkb of RAM used for TB indices and decompression tables\n",
                static_cast<int>((tb_memory_used + 1023) / 1024));
  }
  if (men == 0) return CommandDone;
  if (egtb_cache_buffer == nullptr) egtb_cache_buffer = std::malloc(static_cast<size_t>(egtb_cache_size));
  if (egtb_cache_buffer != nullptr) {
    InstallCache();
  } else {
    PrintMasked(DISPLAY_GENERAL, "ERROR  EGTB cache malloc failed\n");
  }
  egtb_initialized = 1;
  return CommandDone;
}

}  // namespace

int64_t UsableCacheSize(int64_t size) {
  constexpr int64_t kLargest = (int64_t{UINT32_MAX} / kTbSlotBytes) * kTbSlotBytes;
  return size > kLargest ? kLargest : size;
}

int EgtbCommand(SearchRecord* root) {
  if (egtb_initialized == 0) {
    if (SearchInProgress()) return CommandBusy;
    return SetUpTablebases();
  }
  if (token_count == 2) {
    const int32_t men = static_cast<int32_t>(std::strtol(token_args[1], nullptr, 10));
    tb_men_available = men < kMostMenByCommand ? men : kMostMenByCommand;
    return CommandDone;
  }
  if (token_count != 1) return CommandDone;
  if (SearchInProgress()) return CommandBusy;
  ShowTablebaseLine(root, game_wtm);
  return CommandDone;
}

int CacheCommand(SearchRecord*) {
  int64_t size = ReadCacheSize(token_count >= 2 ? token_args[1] : "");
  const int64_t usable = UsableCacheSize(size);
  if (usable != size) {
    // The cache counts its buffer in 32 bits: a larger size is cut, and said so.
    PrintMasked(DISPLAY_GENERAL, "EGTB cache size cut to %s bytes, the largest the cache can use.\n",
                FormatSizeUnits(static_cast<uint64_t>(usable), 1));
    size = usable;
  }
  std::free(egtb_cache_buffer);
  egtb_cache_buffer = nullptr;
  if (size > 0) egtb_cache_buffer = std::malloc(static_cast<size_t>(size));
  if (size != 0 && egtb_cache_buffer == nullptr) {
    PrintMasked(kErrorMask, "ERROR:  unable to malloc specified cache size, using default\n");
    egtb_cache_buffer = std::malloc(kDefaultCacheBytes);
    size = kDefaultCacheBytes;
  }
  egtb_cache_size = size;
  PrintMasked(DISPLAY_GENERAL, "EGTB cache memory = %s bytes.\n", FormatSizeUnits(static_cast<uint64_t>(size), 1));
  InstallCache();
  return CommandDone;
}
