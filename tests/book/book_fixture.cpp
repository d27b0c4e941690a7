/*
 * Builds book images in memory and finds values in them again, for tests that compare or alter
 * single bytes. An image is an index of 32768 offsets, then the clusters, then a version word. The
 * layout constants and byte handling are local and don't use the book codec, so a codec error
 * can't cancel itself out. The offset helpers read an image through its index, and their results
 * are positions from the start of the file.
 */
#include "book/book_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int kIndexEntries = 32768;
constexpr int kIndexBytes = kIndexEntries * 4;
constexpr int kRecordBytes = 16;
constexpr int kKeyIndexShift = 49;
constexpr uint32_t kVersionWord = 0x160001;

void Put(std::string* out, uint64_t value, int size) {
  for (int i = 0; i < size; i++) out->push_back(static_cast<char>(value >> (8 * i)));
}

// Goes from the highest byte down, the reverse of Put. There is no range check, so at + size must
// lie within bytes.
uint64_t Get(const std::string& bytes, int64_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::string CraftBook(std::vector<CraftRecord> records) {
  // Sorting by key brings records of one cluster together, as the cluster number is the key's top
  // 15 bits.
  std::sort(records.begin(), records.end(), [](const CraftRecord& a, const CraftRecord& b) { return a.key < b.key; });
  std::vector<int32_t> index(kIndexEntries, -1);
  std::string clusters;
  for (size_t i = 0; i < records.size();) {
    const uint64_t cluster = records[i].key >> kKeyIndexShift;
    size_t end = i;
    while (end < records.size() && records[end].key >> kKeyIndexShift == cluster) end++;
    // Offsets count from the start of the file, so the first cluster is at 131072.
    index[cluster] = static_cast<int32_t>(kIndexBytes + clusters.size());
    Put(&clusters, end - i, 4);
    for (; i < end; i++) {
      uint32_t bits = 0;
      std::memcpy(&bits, &records[i].learn, sizeof bits);
      Put(&clusters, records[i].key, 8);
      Put(&clusters, records[i].status, 4);
      Put(&clusters, bits, 4);
    }
  }
  std::string book;
  for (int32_t offset : index) Put(&book, static_cast<uint32_t>(offset), 4);
  book += clusters;
  Put(&book, kVersionWord, 4);
  return book;
}

int64_t CraftClusterOffset(const std::string& book, uint64_t key) {
  const int32_t offset = static_cast<int32_t>(Get(book, 4 * static_cast<int64_t>(key >> kKeyIndexShift), 4));
  // Real offsets start behind the index, so 0 and -1 both mean no cluster.
  return offset > 0 ? offset : -1;
}

int64_t CraftLearnOffset(const std::string& book, uint64_t key) {
  const int64_t cluster = CraftClusterOffset(book, key);
  if (cluster < 0) return -1;
  const int64_t count = static_cast<int32_t>(Get(book, cluster, 4));
  for (int64_t i = 0; i < count; i++) {
    const int64_t record = cluster + 4 + i * kRecordBytes;
    // The learned value follows the 8-byte key and the 4-byte status.
    if (Get(book, record, 8) == key) return record + 12;
  }
  return -1;
}

float CraftLearnAt(const std::string& book, int64_t offset) {
  const uint32_t bits = static_cast<uint32_t>(Get(book, offset, 4));
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

BookCandidate TestCandidate(const char* text, int32_t flags, int32_t count, int32_t learn, int32_t score,
                            int32_t percent, float sortv) {
  BookCandidate c{};
  // Text that is too long is cut to fit and still ends in a zero byte.
  std::snprintf(c.text, sizeof c.text, "%s", text);
  c.flags = flags;
  c.count = count;
  c.learn = learn;
  c.score = score;
  c.percent = percent;
  c.sortv = sortv;
  return c;
}
