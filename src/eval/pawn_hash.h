// The pawn hash table, shared by every search thread without a lock. Each
// slot is five 64-bit words, each read and written whole with relaxed
// atomics: a probe that overlaps another thread's store may copy a mixture
// of two entries, which costs accuracy only (every field is a count, a file
// set or a small index whose range holds for any entry).
//
// Who writes what: the main thread sizes, allocates and clears the table
// between searches; during a search every thread reads and writes slots without
// a lock, word by word through relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "records/pawn_entry.h"

struct PawnHashSlot {
  std::atomic<uint64_t> words[5];
};
static_assert(sizeof(PawnHashSlot) == sizeof(PawnHashEntry));
static_assert(std::atomic<uint64_t>::is_always_lock_free);

extern PawnHashSlot* pawn_hash_table;  // null while no table is allocated
extern uint32_t pawn_hash_mask;        // entry count - 1
// The entry count is pawn_entries (records/globals.h): the size start-up
// allocates, then the table's own count.

// Bytes per entry.
constexpr int64_t kPawnEntryBytes = sizeof(PawnHashSlot);

// Replaces the table by a zero-filled one of the largest power of two not
// above `entries` (no table for 0) and sets pawn_entries to its count. Only
// while no search runs. Returns the new entry count.
uint64_t AllocatePawnHashTable(uint64_t entries);

// Zeroes every entry of the table, when there is one.
void ClearPawnHashTable();

inline uint64_t PawnSlotKey(const PawnHashSlot& slot) { return slot.words[0].load(std::memory_order_relaxed); }

inline void LoadPawnSlot(const PawnHashSlot& slot, PawnHashEntry* entry) {
  uint64_t words[5];
  for (int i = 0; i < 5; i++) words[i] = slot.words[i].load(std::memory_order_relaxed);
  std::memcpy(entry, words, sizeof words);
}

inline void StorePawnSlot(PawnHashSlot& slot, const PawnHashEntry& entry) {
  uint64_t words[5];
  std::memcpy(words, &entry, sizeof words);
  for (int i = 0; i < 5; i++) slot.words[i].store(words[i], std::memory_order_relaxed);
}
