#include "book/learn_store.h"

void (*learn_write_observer)() = nullptr;

bool FindLearnRecord(FILE* book, int32_t offset, uint64_t key, LearnRecordSlot* slot) {
  if (offset <= 0) return false;
  // A move's key carries the top bits of the position it was played from,
  // so it leads to the index entry of that position's cluster.
  int32_t found_offset = 0;
  LoadBookCluster(book, key, &found_offset);
  if (found_offset != offset) return false;
  const int index = FindBookRecord(key);
  if (index < 0) return false;
  slot->position = int64_t{offset} + 4 + int64_t{index} * kBookRecordBytes;
  slot->record = book_buffer[index];
  return true;
}

bool WriteLearnValue(FILE* book, const LearnRecordSlot& slot, float learn) {
  BookRecord record = slot.record;
  record.learn = learn;
  bool written = std::fseek(book, static_cast<long>(slot.position), SEEK_SET) == 0 &&
                 WriteBookRecords(book, 1, &record) == 1;
  written = std::fflush(book) == 0 && written;
  if (learn_write_observer != nullptr) learn_write_observer();
  return written;
}
