/*
 * Owns the pawn hash table's memory and keeps the pointer, the entry count and the index mask in
 * step.
 */
#include "eval/pawn_hash.h"

#include <new>

#include "base/pages.h"
#include "records/globals.h"

PawnHashSlot* pawn_hash_table = nullptr;
uint32_t pawn_hash_mask = 0;

uint64_t AllocatePawnHashTable(uint64_t entries) {
  if (pawn_hash_table != nullptr) {
    // The release needs the old count, so it comes before pawn_entries is reset.
    ReleasePages(pawn_hash_table, pawn_entries * sizeof(PawnHashSlot));
    pawn_hash_table = nullptr;
  }
  pawn_entries = 0;
  pawn_hash_mask = 0;
  if (entries == 0) return 0;
  // Powers of two let a mask replace a modulo: 1000 entries become 512. The limit of 2^32 keeps
  // count - 1 within the 32-bit mask.
  uint64_t count = 1;
  while (count * 2 <= entries && count * 2 <= (uint64_t{1} << 32)) count *= 2;
  void* block = AllocatePages(count * sizeof(PawnHashSlot), 0);
  auto* slots = static_cast<PawnHashSlot*>(block);
  for (uint64_t i = 0; i < count; i++) new (&slots[i]) PawnHashSlot{};
  pawn_hash_table = slots;
  pawn_entries = count;
  pawn_hash_mask = static_cast<uint32_t>(count - 1);
  return count;
}

void ClearPawnHashTable() {
  if (pawn_hash_table == nullptr) return;
  for (uint64_t i = 0; i < pawn_entries; i++) {
    for (auto& word : pawn_hash_table[i].words) word.store(0, std::memory_order_relaxed);
  }
}
