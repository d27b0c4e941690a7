/*
 * Answers questions about the material classes and keeps the record of which table sides have a
 * registered file. Registration builds the index tables and the trie, enters the class's material,
 * and only then sets the side's flag, which TbAvailable reads from the search threads. Symmetric
 * classes keep a single flag, under side 0, for both sides.
 */
#include "egtb/class_table.h"

#include <atomic>

#include "egtb/material_trie.h"

namespace {

// One word per class and table side, set while a file of it is registered.
std::atomic<uint8_t> side_registered[kTbClassCount + 1][2];

// Class 0 is refused as well, since it stands for no class. This check must come before
// RegisteredSide, which indexes the class table unchecked.
bool ValidClass(int class_number, int table_side) {
  return class_number >= 1 && class_number <= kTbClassCount && (table_side == 0 || table_side == 1);
}

int RegisteredSide(int class_number, int table_side) {
  return (TbClassTable[class_number].flags & TB_SYMMETRIC) ? 0 : table_side;
}

}  // namespace

// Relies on classes being numbered by rising man count: 1 to 5, 6 to 35, 36 to 145, then the rest.
// The number is not range-checked.
int TbMenOfClass(int class_number) {
  if (class_number <= 5) return 3;
  if (class_number <= 35) return 4;
  if (class_number <= 145) return 5;
  return 6;
}

int32_t TbAvailable(int class_number, int table_side) {
  if (!ValidClass(class_number, table_side)) return 0;
  return side_registered[class_number][RegisteredSide(class_number, table_side)].load(std::memory_order_acquire);
}

TbIndexFunctionPtr TbIndexFunction(int class_number, int table_side) {
  if (!ValidClass(class_number, table_side)) return nullptr;
  return TbClassTable[class_number].index_function[table_side];
}

int TbChunkCount(int class_number, int table_side) {
  if (!ValidClass(class_number, table_side)) return 0;
  const TbClassEntry& entry = TbClassTable[class_number];
  if (!(entry.flags & TB_SPLIT)) return 1;
  // 3,000,000,000 two-byte entries take 6,000,000,000 bytes; divided by 2^31 that is 2, so the
  // answer is 3 files.
  const uint64_t bytes = entry.entry_count[table_side] * ((entry.flags & TB_TWO_BYTE) ? 2 : 1);
  return static_cast<int>(bytes / TB_CHUNK_BYTES) + 1;
}

int TbRegisterClass(int class_number, int table_side) {
  if (!ValidClass(class_number, table_side)) return 0;
  // The tables and the trie are complete before any side becomes available.
  TbBuildIndexTables();
  MaterialTrieInit();
  // If the trie refuses the material, the side's flag stays as it was.
  if (!TbRegisterMaterial(&TbClassTable[class_number])) return 0;
  // The release store pairs with the acquire load in TbAvailable: a thread that reads 1 also sees
  // the finished tables and trie.
  side_registered[class_number][RegisteredSide(class_number, table_side)].store(1, std::memory_order_release);
  return 1;
}

// Changes the flag alone, so a class never registered would have no trie entry behind it.
void TbSetAvailable(int class_number, int table_side, int available) {
  if (!ValidClass(class_number, table_side)) return;
  side_registered[class_number][RegisteredSide(class_number, table_side)].store(available != 0,
                                                                                std::memory_order_release);
}

void TbClearRegistrations() {
  for (auto& sides : side_registered) {
    for (auto& word : sides) word.store(0, std::memory_order_release);
  }
}

int TbRegisterMaterial(const TbClassEntry* entry) {
  MaterialSignature signature;
  ParseClassName(&signature, entry->name);
  if (!MaterialTrieStore(entry->class_number, signature)) return 0;
  if (entry->flags & TB_SYMMETRIC) return 1;
  MaterialSignature exchanged;
  // Counts 0 to 4 belong to one side and 5 to 9 to the other; swapping the halves gives the same
  // material with colours exchanged.
  for (int i = 0; i < 5; ++i) {
    exchanged.count[i] = signature.count[i + 5];
    exchanged.count[i + 5] = signature.count[i];
  }
  return MaterialTrieStore(-entry->class_number, exchanged);
}
