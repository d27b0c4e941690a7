#include "book/learn_store.h"

#include <cstring>

void (*learn_write_observer)() = nullptr;

namespace {

constexpr int kRecordBytes = 16;
constexpr int32_t kMaxClusterRecords = 8000;

uint64_t Decode(const unsigned char* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; i--) value = value << 8 | bytes[i];
  return value;
}

void Encode(unsigned char* bytes, uint64_t value, int size) {
  for (int i = 0; i < size; i++) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool FindLearnRecord(FILE* book, int32_t offset, uint64_t key, LearnRecordSlot* slot) {
  unsigned char bytes[kRecordBytes];
  if (offset <= 0 || std::fseek(book, offset, SEEK_SET) != 0 || std::fread(bytes, 1, 4, book) != 4) return false;
  const int32_t count = static_cast<int32_t>(Decode(bytes, 4));
  if (count <= 0 || count > kMaxClusterRecords) return false;
  for (int32_t i = 0; i < count; i++) {
    if (std::fread(bytes, 1, kRecordBytes, book) != kRecordBytes) return false;
    if (Decode(bytes, 8) != key) continue;
    slot->position = int64_t{offset} + 4 + int64_t{i} * kRecordBytes;
    slot->key = key;
    slot->status = static_cast<uint32_t>(Decode(bytes + 8, 4));
    const uint32_t bits = static_cast<uint32_t>(Decode(bytes + 12, 4));
    std::memcpy(&slot->learn, &bits, sizeof bits);
    return true;
  }
  return false;
}

void WriteLearnValue(FILE* book, const LearnRecordSlot& slot, float learn) {
  unsigned char bytes[kRecordBytes];
  uint32_t bits = 0;
  std::memcpy(&bits, &learn, sizeof bits);
  Encode(bytes, slot.key, 8);
  Encode(bytes + 8, slot.status, 4);
  Encode(bytes + 12, bits, 4);
  if (std::fseek(book, slot.position, SEEK_SET) == 0) std::fwrite(bytes, 1, kRecordBytes, book);
  std::fflush(book);
  if (learn_write_observer != nullptr) learn_write_observer();
}
