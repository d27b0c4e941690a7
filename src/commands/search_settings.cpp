// Search, hash and thread settings: "hash", "hashp", "adaptive", "mt" and
// "smpmt", "smpmin", "smpgroup", "smproot", "smpnice", "extensions",
// "selective", "reduce", "noise", "search", "ponder", "swindle", "trace" and
// "mode". None of them starts a search; the search reads them at its next use.
#include "commands/search_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/san_read.h"
#include "book/book_settings.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "commands/settings_commands.h"
#include "control/time_alloc.h"
#include "eval/pawn_hash.h"
#include "platform/memory.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/helpers.h"
#include "search/settings.h"
#include "search/trans_table.h"

int32_t adaptive_nps = 0;
uint64_t adaptive_hash_min = 0;
uint64_t adaptive_hash_max = 0;
uint64_t adaptive_pawn_hash_min = 0;
uint64_t adaptive_pawn_hash_max = 0;

namespace {

constexpr int kLargestTableLog2 = 30;
constexpr int64_t kMinimumHashBytes = 49152;
constexpr int64_t kMinimumPawnHashBytes = 16384;
constexpr int64_t kBucketBytes = sizeof(TransBucket);

// Lines that go straight to the console, neither masked nor logged.
void Console(const char* text) {
  PrintConsole("%s", text);
  FlushConsole();
}

inline bool HasArgument() { return token_count > 1; }
inline int ArgumentNumber(int index) { return std::atoi(token_args[index]); }

// The largest power of two (exponent at most 30) of entries not above `bytes`.
int TableLog2(int64_t bytes, int64_t entry_bytes) {
  const int64_t entries = bytes / entry_bytes;
  int log2 = 0;
  while (log2 < kLargestTableLog2 && (int64_t{2} << log2) <= entries) ++log2;
  return log2;
}

// The size argument of "hash" and "hashp"; false (after the usage line) for
// a negative or unreadable size, which would otherwise ask for all memory.
bool ReadTableSize(const char* usage, int64_t* size) {
  if (!ReadSizeWord(token_args[1], size) || *size < 0) {
    Console(usage);
    return false;
  }
  return true;
}

// A table that would not fit the machine's memory would only swap; it is
// refused with the memory the machine has.
bool FitsInMemory(uint64_t bytes) {
  const uint64_t memory = PhysicalMemoryBytes();
  if (memory == 0 || bytes <= memory) return true;
  constexpr uint64_t kMegabyte = 1048576;
  PrintConsole("ERROR.  a table of %lluM bytes is more than the %lluM bytes of this machine's memory.\n",
               static_cast<unsigned long long>(bytes / kMegabyte), static_cast<unsigned long long>(memory / kMegabyte));
  FlushConsole();
  return false;
}

int SetNumberWithUsage(const char* usage, Relaxed<int32_t>* field) {
  if (!HasArgument()) {
    Console(usage);
    return 0;
  }
  *field = ArgumentNumber(1);
  return 1;
}

void PrintExtensions() {
  if (loading_personality) return;
  PrintMasked(DISPLAY_TIME, "one-reply extension..................%4.2f\n", extension_onerep / 4.0);
  PrintMasked(DISPLAY_TIME, "in-check extension...................%4.2f\n", extension_check / 4.0);
  PrintMasked(DISPLAY_TIME, "mate thrt extension..................%4.2f\n", extension_mate / 4.0);
}

void PrintReduceValues(bool console) {
  char text[96];
  std::snprintf(text, sizeof text, "current values are:\nreduce mindepth %3.1f\nreduce value    %3.1f\n",
                reduce_min_depth / 4.0, reduce_value / 4.0);
  if (console) {
    Console(text);
  } else {
    PrintMasked(DISPLAY_GENERAL, "%s", text);
  }
}

// A number with fraction in single precision, times 1000 for "K"/"k" and
// 1000000 for "M"/"m", rounded.
int32_t ReadRate(const char* word) {
  float value = std::strtof(word, nullptr);
  if (std::strpbrk(word, "Kk") != nullptr) value *= 1000.0f;
  if (std::strpbrk(word, "Mm") != nullptr) value *= 1000000.0f;
  if (!(value < 2147483647.0f && value > -2147483648.0f)) return value > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(std::lround(value));
}

}  // namespace

bool ReadSizeWord(const char* word, int64_t* size) {
  const char* cursor = word;
  bool negative = false;
  if (*cursor == '+' || *cursor == '-') negative = *cursor++ == '-';
  int64_t value = 0;
  for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, *cursor - '0', &value)) return false;
  }
  if (negative) value = -value;
  if (std::strpbrk(word, "Kk") != nullptr && __builtin_mul_overflow(value, int64_t{1024}, &value)) return false;
  if (std::strpbrk(word, "Mm") != nullptr && __builtin_mul_overflow(value, int64_t{1048576}, &value)) return false;
  if (std::strpbrk(word, "Gg") != nullptr && __builtin_mul_overflow(value, int64_t{1073741824}, &value)) return false;
  *size = value;
  return true;
}

int HashCommand(SearchRecord*) {
  if (HasArgument()) {
    int64_t size = 0;
    if (!ReadTableSize("usage:  hash <bytes>[K|M|G]\n", &size)) return CommandDone;
    if (size < kMinimumHashBytes) {
      Console("ERROR.  Minimum hash table size is 48K bytes.\n");
      return CommandDone;
    }
    const uint64_t buckets = uint64_t{1} << TableLog2(size, kBucketBytes);
    // Memory that is refused leaves the old table in place (with its message).
    if (FitsInMemory(static_cast<uint64_t>(size)) && ResizeTransTable(buckets)) MarkHashEntriesStale();
  }
  PrintMasked(DISPLAY_GENERAL, "hash table memory = %s bytes.\n", FormatSizeUnits(TransTableBytes(), 1));
  return CommandDone;
}

int HashpCommand(SearchRecord*) {
  if (HasArgument()) {
    int64_t size = 0;
    if (!ReadTableSize("usage:  hashp <bytes>[K|M|G]\n", &size)) return CommandDone;
    if (size < kMinimumPawnHashBytes) {
      Console("ERROR.  Minimum pawn hash table size is 16K bytes.\n");
      return CommandDone;
    }
    const int log2 = TableLog2(size, kPawnEntryBytes);
    const uint64_t entries = uint64_t{1} << log2;
    // The table allocator ends the process when memory is refused, so the
    // memory is asked for first and the old table kept when it is not granted.
    const size_t bytes = entries * kPawnEntryBytes;
    if (FitsInMemory(static_cast<uint64_t>(size))) {
      void* trial = MapZeroedPages(bytes);
      if (trial == nullptr) {
        PrintMasked(DISPLAY_GENERAL, "malloc() failed, not enough memory.\n");
      } else {
        UnmapPages(trial, bytes);
        AllocatePawnHashTable(entries);
        pawn_log2 = log2;
      }
    }
  }
  PrintMasked(DISPLAY_GENERAL, "pawn hash table memory = %s bytes.\n",
              FormatSizeUnits(pawn_entries * kPawnEntryBytes, 1));
  return CommandDone;
}

int AdaptiveCommand(SearchRecord*) {
  if (token_count != 6) {
    Console("usage:  adaptive NPS min max\n");
    return CommandDone;
  }
  int64_t sizes[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    if (!ReadSizeWord(token_args[2 + i], &sizes[i])) sizes[i] = -1;
  }
  adaptive_nps = ReadRate(token_args[1]);
  adaptive_hash_min = static_cast<uint64_t>(sizes[0]);
  adaptive_hash_max = static_cast<uint64_t>(sizes[1]);
  adaptive_pawn_hash_min = static_cast<uint64_t>(sizes[2]);
  adaptive_pawn_hash_max = static_cast<uint64_t>(sizes[3]);
  PrintMasked(DISPLAY_GENERAL, "adaptive estimated NPS =  %s\n", FormatSizeUnits(static_cast<uint64_t>(adaptive_nps), 0));
  PrintMasked(DISPLAY_GENERAL, "adaptive minimum hsize =  %s\n", FormatSizeUnits(adaptive_hash_min, 1));
  PrintMasked(DISPLAY_GENERAL, "adaptive maximum hsize =  %s\n", FormatSizeUnits(adaptive_hash_max, 1));
  PrintMasked(DISPLAY_GENERAL, "adaptive minimum psize =  %s\n", FormatSizeUnits(adaptive_pawn_hash_min, 1));
  PrintMasked(DISPLAY_GENERAL, "adaptive maximum psize =  %s\n", FormatSizeUnits(adaptive_pawn_hash_max, 1));
  return CommandDone;
}

void ApplyAdaptiveHashSizes(SearchRecord* root) {
  if (adaptive_nps == 0) return;
  // The running search's time targets and tables are not the next one's to change.
  if (SearchInProgress()) {
    PrintMasked(DISPLAY_GENERAL, "adaptive hash sizing waits: a search is running.\n");
    return;
  }
  AllocateMoveTime(SearchNormal);
  const int64_t seconds = shared->time_limit / 100;
  // 64-bit: a minute at millions of nodes a second overflows 32 bits.
  uint64_t hash_bytes = static_cast<uint64_t>(32 * ((seconds * adaptive_nps) / 16));
  if (seconds * adaptive_nps < 0) hash_bytes = 0;
  if (hash_bytes < adaptive_hash_min) hash_bytes = adaptive_hash_min;
  if (hash_bytes > adaptive_hash_max) hash_bytes = adaptive_hash_max;
  std::snprintf(command_line, kLineSize, "hash=%llu", static_cast<unsigned long long>(hash_bytes));
  ProcessCommand(root);

  // Where the table landed between its bounds sets the pawn table between
  // its own; equal bounds leave it at its minimum.
  uint64_t pawn_bytes = adaptive_pawn_hash_min;
  if (adaptive_hash_max > adaptive_hash_min) {
    const float place = (static_cast<float>(TransTableBytes()) - static_cast<float>(adaptive_hash_min)) /
                        static_cast<float>(adaptive_hash_max - adaptive_hash_min);
    const float bytes = static_cast<float>(adaptive_pawn_hash_min) +
                        place * (static_cast<float>(adaptive_pawn_hash_max) - static_cast<float>(adaptive_pawn_hash_min));
    if (bytes > static_cast<float>(adaptive_pawn_hash_min)) pawn_bytes = static_cast<uint64_t>(std::lround(bytes));
  }
  std::snprintf(command_line, kLineSize, "hashp=%llu", static_cast<unsigned long long>(pawn_bytes));
  ProcessCommand(root);
}

namespace {

// "mt" typed while the engine thinks: the count applied once that search is over.
int32_t pending_thread_count = -1;

void SetThreadCount(int count) {
  // A negative count would seed the speed estimates with negative rates.
  if (count < 0) count = 0;
  if (count > kMaxThreads) {
    PrintMasked(PRINT_ALWAYS, "ERROR - Tolvar was compiled with CPUS=%d.", kMaxThreads);
    PrintMasked(PRINT_ALWAYS, "  mt can not exceed this value.\n");
    count = kMaxThreads;
  }
  shared->max_threads = count;
  if (count != 0) {
    PrintMasked(DISPLAY_GENERAL, "max threads set to %d\n", count);
  } else {
    PrintMasked(DISPLAY_GENERAL, "parallel threads disabled.\n");
  }
  // Helpers at or above the new count end; the next search starts any missing.
  MarkHelpersToEnd(count);
}

}  // namespace

int MtCommand(SearchRecord*) {
  if (!HasArgument() || !IsDigitsOnly(token_args[1])) {
    Console("usage:  smpmt=<threads>\n");
    return CommandDone;
  }
  // The count changes only between searches: a running search stops first.
  // A stopped ponder search hands its line back to the game loop, which runs
  // it again; the engine's own search does not, so its count is kept here.
  if (shared->thinking) {
    pending_thread_count = ArgumentNumber(1);
    return AbortSearch;
  }
  if (shared->pondering) return AbortSearch;
  SetThreadCount(ArgumentNumber(1));
  return CommandDone;
}

void ApplyPendingThreadCount() {
  if (pending_thread_count < 0 || SearchInProgress()) return;
  const int count = pending_thread_count;
  pending_thread_count = -1;
  SetThreadCount(count);
}

int SmpminCommand(SearchRecord*) {
  if (SetNumberWithUsage("usage:  smpmin <plies>\n", &shared->smpmin))
    PrintMasked(DISPLAY_GENERAL, "minimum thread depth set to %d\n", static_cast<int>(shared->smpmin));
  return CommandDone;
}

int SmpgroupCommand(SearchRecord*) {
  if (SetNumberWithUsage("usage:  smpgroup <threads>\n", &shared->smpgroup))
    PrintMasked(DISPLAY_GENERAL, "maximum thread group size set to %d\n", static_cast<int>(shared->smpgroup));
  return CommandDone;
}

int SmprootCommand(SearchRecord*) {
  if (SetNumberWithUsage("usage:  smproot 0|1\n", &shared->smproot))
    PrintMasked(DISPLAY_GENERAL, shared->smproot ? "SMP search split at ply >= 1\n" : "SMP search split at ply > 1\n");
  return CommandDone;
}

int SmpniceCommand(SearchRecord*) {
  if (SetNumberWithUsage("usage:  smpnice 0|1\n", &shared->smpnice))
    PrintMasked(DISPLAY_GENERAL, shared->smpnice ? "SMP terminate extra processes when idle\n"
                                                 : "SMP keep extra processes when idle\n");
  return CommandDone;
}

int ExtensionsCommand(SearchRecord*) {
  if (HasArgument()) {
    const char* kind = token_args[1];
    const float plies = std::strtof(token_args[2], nullptr);
    int value = static_cast<int>(std::lround(plies * 4.0f));
    value = value < 0 ? 0 : (value > 4 ? 4 : value);
    if (MatchCommandPrefix("check", kind)) extension_check = value;
    if (MatchCommandPrefix("onerep", kind)) extension_onerep = value;
    if (MatchCommandPrefix("mate", kind)) extension_mate = value;
  }
  PrintExtensions();
  return CommandDone;
}

int SelectiveCommand(SearchRecord*) {
  if (token_count < 3) {
    PrintMasked(DISPLAY_GENERAL, "usage: selective min max\n");
    return CommandDone;
  }
  null_min = ArgumentNumber(1) * 4 + 4;
  null_max = ArgumentNumber(2) * 4 + 4;
  if (loading_personality) return CommandDone;
  if (null_min + null_max == 0) {
    PrintMasked(DISPLAY_GENERAL, "null move disabled.\n");
  } else {
    PrintMasked(DISPLAY_GENERAL, "null depth set to %d/%d (min/max)\n", null_min / 4 - 1, null_max / 4 - 1);
  }
  return CommandDone;
}

int ReduceCommand(SearchRecord*) {
  if (token_count < 3) {
    Console("usage:  reduce option value\n");
    PrintReduceValues(true);
    return CommandDone;
  }
  if (MatchCommandPrefix("mindepth", token_args[1])) {
    reduce_min_depth = static_cast<int>(std::lround(std::atof(token_args[2]))) * 4;
  } else if (MatchCommandPrefix("value", token_args[1])) {
    reduce_value = ArgumentNumber(2);
  }
  PrintReduceValues(false);
  return CommandDone;
}

int NoiseCommand(SearchRecord*) {
  if (!HasArgument()) {
    Console("usage:  noise <n>\n");
    return CommandDone;
  }
  shared->noise_level = ArgumentNumber(1);
  PrintMasked(DISPLAY_GENERAL, "noise level set to %d.\n", static_cast<int>(shared->noise_level));
  return CommandDone;
}

int SearchCommand(SearchRecord* root) {
  if (!HasArgument()) {
    Console("usage:  search <move>\n");
    return CommandDone;
  }
  // The restriction may be meant for the next search after the opponent's
  // move, so a move of the other side is taken too.
  Move move = ParseSanMove(root, token_args[1], 0, game_wtm, 0, 0);
  if (move == 0) move = ParseSanMove(root, token_args[1], 0, game_wtm ^ 1, 0, 0);
  search_move = move;
  if (move == 0) Console("illegal move.\n");
  return CommandDone;
}

int PonderCommand(SearchRecord* root) {
  if (!HasArgument()) {
    Console("usage:  ponder off|on|<move>\n");
    return CommandDone;
  }
  if (std::strcmp(token_args[1], "on") == 0) {
    ponder = 1;
    PrintMasked(DISPLAY_GENERAL, "pondering enabled.\n");
  } else if (std::strcmp(token_args[1], "off") == 0) {
    ponder = 0;
    PrintMasked(DISPLAY_GENERAL, "pondering disabled.\n");
  } else {
    ponder_move = ParseSanMove(root, token_args[1], 0, game_wtm, 0, 0);
    previous_pv.pathl = 0;
    previous_pv.depth = 0;
  }
  return CommandDone;
}

int SwindleCommand(SearchRecord*) {
  if (std::strcmp(token_args[1], "on") == 0) {
    swindle = 1;
  } else if (std::strcmp(token_args[1], "off") == 0) {
    swindle = 0;
  } else {
    Console("usage:  swindle on|off\n");
  }
  return CommandDone;
}

int TraceCommand(SearchRecord*) {
  Console("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (HasArgument()) {
    trace_level = ArgumentNumber(1);
    char text[32];
    std::snprintf(text, sizeof text, "trace=%d\n", static_cast<int>(trace_level));
    Console(text);
  } else {
    Console("usage:  trace <depth>\n");
  }
  return CommandDone;
}

int ModeCommand(SearchRecord*) {
  if (HasArgument()) {
    const char* word = token_args[1];
    if (std::strcmp(word, "tournament") == 0) {
      tournament_mode = 1;
      Console("use 'settc' command if a game is restarted after tolvar\n");
      Console("has been terminated for any reason.\n");
    } else {
      const bool match = std::strcmp(word, "match") == 0;
      if (!match && std::strcmp(word, "normal") != 0) Console("usage:  mode normal|tournament\n");
      tournament_mode = 0;
      bookw_learn = 1.0f;
      bookw_freq = match ? 0.2f : 1.0f;
      bookw_eval = match ? 0.1f : 0.5f;
    }
  }
  Console(tournament_mode == 1 ? "tournament mode.\n" : "normal mode.\n");
  return CommandDone;
}
