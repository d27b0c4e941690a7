/*
 * Builds candidates and book images for the tests and finds learned values in a book's bytes. An
 * image starts with an index of four-byte words holding cluster offsets; a cluster is a four-byte
 * record count followed by its records. A lookup goes from key to index entry to cluster to
 * record, and the offset found is then passed to LearnAt.
 */
#include "book/book_test_helpers.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "book/book_fixture.h"

namespace {

int32_t WordAt(const std::string& bytes, int64_t at) {
  return UnpackI32LE(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

}  // namespace

BookCandidate TestCandidate(const char* text, int32_t flags, int32_t count, int32_t learn, int32_t score,
                            int32_t percent, float sortv) {
  BookCandidate c{};
  std::snprintf(c.text, sizeof c.text, "%s", text);
  c.flags = flags;
  c.count = count;
  c.learn = learn;
  c.score = score;
  c.percent = percent;
  c.sortv = sortv;
  return c;
}

std::string CraftBookOf(std::vector<BookRecord> records) {
  // One sort is enough: appending in this order leaves each cluster ascending too.
  std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
  std::map<int, std::vector<BookRecord>> clusters;
  for (const BookRecord& record : records) clusters[BookIndexOf(record.key)].push_back(record);
  return CraftBook(clusters);
}

int64_t ClusterOffsetOf(const std::string& book, uint64_t key) {
  // An entry of 0 means no cluster and is returned as -1.
  const int32_t offset = WordAt(book, 4 * static_cast<int64_t>(BookIndexOf(key)));
  return offset > 0 ? offset : -1;
}

int64_t LearnOffsetOf(const std::string& book, uint64_t key) {
  const int64_t cluster = ClusterOffsetOf(book, key);
  if (cluster < 0) return -1;
  const int32_t count = WordAt(book, cluster);
  for (int32_t i = 0; i < count; i++) {
    const int64_t record = cluster + 4 + int64_t{i} * kBookRecordBytes;
    // The learned value follows the eight-byte key and the four-byte status, hence 12.
    if (UnpackU64LE(reinterpret_cast<const unsigned char*>(book.data() + record)) == key) return record + 12;
  }
  return -1;
}

float LearnAt(const std::string& book, int64_t offset) {
  return UnpackF32LE(reinterpret_cast<const unsigned char*>(book.data() + offset));
}
