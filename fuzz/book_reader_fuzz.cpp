// libFuzzer target for the book reader: a book file, either the input bytes
// as they are or a small intact book with the input's byte patches over its
// first index entries and its clusters, is read the way the engine reads
// books: the version word, the cluster of several positions, a key search in
// each, and clearing the learned values. Nothing may crash, overflow or read
// beyond book_buffer, whatever the file claims.
//   make fuzz-book [FUZZ_SECONDS=n]   (make fuzz runs it with the others)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "fuzz_support.h"

namespace {

constexpr int kClusters = 4;
constexpr int kRecordsPerCluster = 3;

// Index entries 0..3 hold three records each; every other entry is -1.
std::string IntactBook() {
  std::string file;
  auto word = [&file](int32_t value) { file.append(reinterpret_cast<const char*>(PackI32LE(value)), 4); };
  for (int entry = 0; entry < kBookIndexEntries; entry++)
    word(entry < kClusters ? kBookIndexBytes + entry * (4 + kRecordsPerCluster * kBookRecordBytes) : -1);
  unsigned char bytes[kBookRecordBytes];
  for (int entry = 0; entry < kClusters; entry++) {
    word(kRecordsPerCluster);
    for (int i = 0; i < kRecordsPerCluster; i++) {
      EncodeBookRecord(BookRecord{(uint64_t(entry) << kBookIndexShift) | uint64_t(i + 1), 1u, 0.5f}, bytes);
      file.append(reinterpret_cast<const char*>(bytes), kBookRecordBytes);
    }
  }
  word(kBookVersionWord);
  return file;
}

std::string BookFromInput(const uint8_t* data, size_t size) {
  if (size == 0 || (data[0] & 1) == 0) return std::string(reinterpret_cast<const char*>(data), size);
  static const std::string intact = IntactBook();
  std::string file = intact;
  const size_t body = file.size() - kBookIndexBytes;
  // Patches of three bytes: a place (the first 16 index bytes, or anywhere
  // from the first cluster on) and the byte to put there.
  size_t i = 1;
  for (; i + 3 <= size; i += 3) {
    const size_t place = data[i] | size_t(data[i + 1]) << 8;
    const size_t at = place < 16 ? place : kBookIndexBytes + place % body;
    file[at] = static_cast<char>(data[i + 2]);
  }
  // A byte left over cuts the file short.
  if (i < size) file.resize(file.size() * data[i] / 256);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitFuzzEngine();
  const std::string bytes = BookFromInput(data, size);
  FILE* book = std::tmpfile();
  if (book == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), book);
  std::fflush(book);

  int32_t version = 0;
  if (ReadBookVersion(book, &version)) (void)BookVersionAccepted(version);
  std::vector<uint64_t> positions;
  for (int entry = 0; entry < kClusters; entry++) positions.push_back(uint64_t(entry) << kBookIndexShift);
  if (size >= 9) positions.push_back(UnpackU64LE(data + 1));
  for (uint64_t position : positions) {
    int32_t offset = 0;
    int state = 0;
    const int count = LoadBookCluster(book, position, &offset, &state);
    if (count < 0 || count > kBookClusterCapacity || count != book_buffer_count) __builtin_trap();
    if (count > 0 && FindBookRecord(book_buffer[count - 1].key) < 0) __builtin_trap();
  }
  ClearBookLearning(book);
  std::fclose(book);
  return 0;
}
