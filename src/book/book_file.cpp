/*
 * Reads, checks and rewrites the opening book and manages its open streams. Records pass between
 * stream and memory through a raw byte buffer and the little-endian codec, so neither struct
 * layout nor byte order reaches the file. A lookup goes from the top key bits to an index entry,
 * then to a cluster decoded into the shared book_buffer, which stays valid until the next load;
 * changing a cluster means loading it, editing the buffer and writing it back before anything else
 * is loaded. The book handles may share one stream, so the closing and reopening code compares
 * them before calling fclose.
 */
#include "book/book_file.h"

#include <cstring>

#include "base/output.h"
#include "board/apply.h"
#include "board/keys.h"
#include "platform/files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

BookRecord book_buffer[kBookBufferRecords];
int32_t book_buffer_count = 0;
unsigned char pack_buffer[8];

namespace {

// The raw bytes of one transfer of records.
unsigned char record_bytes[kBookBufferRecords * kBookRecordBytes];
// Separate from record_bytes because ClearBookLearning walks the index while the cluster loads
// inside its loop overwrite record_bytes.
unsigned char index_bytes[kBookIndexBytes];

void ReportDamage(int32_t offset, const char* what) {
  PrintMasked(PRINT_ALWAYS, "ERROR!  book file damaged: cluster at offset %d %s, ignored.\n", offset, what);
}

}  // namespace

// Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order. The pointer returned is the shared pack_buffer, which the next pack call overwrites.
const unsigned char* PackU64LE(uint64_t value) {
  for (int i = 0; i < 8; i++) pack_buffer[i] = static_cast<unsigned char>(value >> (8 * i));
  return pack_buffer;
}

// Shifts an unsigned copy, so negative values keep their two's complement bits. Example: 0x160001
// becomes the bytes 01 00 16 00. The last four bytes of pack_buffer keep their old content.
const unsigned char* PackI32LE(int32_t value) {
  const uint32_t word = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; i++) pack_buffer[i] = static_cast<unsigned char>(word >> (8 * i));
  return pack_buffer;
}

// Carries the float's bit pattern unchanged through the integer codec; memcpy avoids the aliasing
// trouble of a pointer cast.
const unsigned char* PackF32LE(float value) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return PackI32LE(static_cast<int32_t>(word));
}

uint64_t UnpackU64LE(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = (value << 8) | bytes[i];
  return value;
}

// Each byte is widened to unsigned before its shift: a top byte of 0x80 or more moved up by 24 as
// a plain int would run into the sign bit.
int32_t UnpackI32LE(const unsigned char* bytes) {
  const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(word);
}

float UnpackF32LE(const unsigned char* bytes) {
  const uint32_t word = static_cast<uint32_t>(UnpackI32LE(bytes));
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// Each packed field is copied out before the next is packed, since all three use the same scratch
// bytes. Key, status and learn land at offsets 0, 8 and 12.
void EncodeBookRecord(const BookRecord& record, unsigned char* bytes) {
  std::memcpy(bytes, PackU64LE(record.key), 8);
  std::memcpy(bytes + 8, PackI32LE(static_cast<int32_t>(record.status)), 4);
  std::memcpy(bytes + 12, PackF32LE(record.learn), 4);
}

BookRecord DecodeBookRecord(const unsigned char* bytes) {
  BookRecord record;
  record.key = UnpackU64LE(bytes);
  record.status = static_cast<uint32_t>(UnpackI32LE(bytes + 8));
  record.learn = UnpackF32LE(bytes + 12);
  return record;
}

// A count above the buffer's capacity is cut down, not refused, so a caller must compare the
// result with what it asked for, as RewriteBookCluster does. Null streams and counts of zero or
// less give 0.
int WriteBookRecords(FILE* stream, int n, const BookRecord* records) {
  if (stream == nullptr || n <= 0) return 0;
  if (n > kBookBufferRecords) n = kBookBufferRecords;
  for (int i = 0; i < n; i++) EncodeBookRecord(records[i], record_bytes + i * kBookRecordBytes);
  const size_t written = std::fwrite(record_bytes, kBookRecordBytes, static_cast<size_t>(n), stream);
  return static_cast<int>(written);
}

// After a short read only the whole records that arrived are decoded; the rest of the caller's
// array is left as it was.
int ReadBookRecords(FILE* stream, int n, BookRecord* records) {
  if (stream == nullptr || n <= 0) return 0;
  if (n > kBookBufferRecords) n = kBookBufferRecords;
  const size_t read = std::fread(record_bytes, kBookRecordBytes, static_cast<size_t>(n), stream);
  for (size_t i = 0; i < read; i++) records[i] = DecodeBookRecord(record_bytes + i * kBookRecordBytes);
  return static_cast<int>(read);
}

bool WriteBookWord(FILE* stream, int32_t value) {
  return stream != nullptr && std::fwrite(PackI32LE(value), 1, 4, stream) == 4;
}

// On failure the caller's value is untouched, so callers that look at it afterwards set it first,
// as LoadCluster does with its offset of 0.
bool ReadBookWord(FILE* stream, int32_t* value) {
  unsigned char bytes[4];
  if (stream == nullptr || std::fread(bytes, 1, 4, stream) != 4) return false;
  *value = UnpackI32LE(bytes);
  return true;
}

uint64_t ComputeBookKey(SearchRecord* record, int ply, Move move, int wtm) {
  // Taken before ApplyMove changes the position's hash key; the book key needs both the old and
  // the new one.
  const uint64_t parent = record->pos.hash_key;
  ApplyMove(record, ply, move, wtm);
  const uint64_t key = BookKeyFrom(parent, record->pos.hash_key, book_side_keys[wtm]);
  RetractMove(record, ply, move, wtm);
  return key;
}

namespace {

// Reads `n` records and the 4 bytes behind them in one transfer: an intact
// cluster is followed at least by the version word, so a cluster that
// reaches into it belongs to a cut file and must never be written back.
const char* ReadClusterRecords(FILE* stream, int n) {
  // With n = 3 this asks for 52 bytes: fewer than 48 means records are missing, 48 to 51 means the
  // last record overlaps the file's final word. Nothing is decoded into book_buffer in either
  // case.
  const size_t wanted = static_cast<size_t>(n) * kBookRecordBytes + 4;
  const size_t got = std::fread(record_bytes, 1, wanted, stream);
  if (got < wanted - 4) return "runs past the end of the file";
  if (got < wanted) return "reaches into the version word";
  for (int i = 0; i < n; i++) book_buffer[i] = DecodeBookRecord(record_bytes + i * kBookRecordBytes);
  return nullptr;
}

// Shared by LoadBookCluster, which reports damage each time, and ClearBookLearning, which silences
// it after the first. The buffer count is zeroed at the start and set again only at the end, so a
// failed load leaves no stale records visible to FindBookRecord.
int LoadCluster(FILE* stream, uint64_t hash_key, int32_t* cluster_offset, int* state, bool report) {
  int32_t offset = 0;
  int result = kBookClusterNone;
  int count = 0;
  const char* damage = nullptr;
  book_buffer_count = 0;
  if (stream != nullptr && std::fseek(stream, 4L * BookIndexOf(hash_key), SEEK_SET) == 0 &&
      ReadBookWord(stream, &offset) && offset > 0) {
    int32_t stored = 0;
    // The index takes 32768 * 4 = 131072 bytes, so that is the smallest offset a cluster can have.
    if (offset < kBookIndexBytes) {
      damage = "lies inside the index";
    } else if (std::fseek(stream, offset, SEEK_SET) != 0 || !ReadBookWord(stream, &stored)) {
      // A seek beyond the end can succeed by itself, so reading the count word is what exposes
      // such an offset.
      damage = "lies past the end of the file";
    } else if (stored < 0 || stored > kBookClusterCapacity) {
      // This bound must come before the bulk read: 8000 records and the 4 extra bytes make 128004
      // bytes, which fit the 131200 of record_bytes.
      damage = "claims an impossible record count";
    } else if ((damage = ReadClusterRecords(stream, stored)) == nullptr) {
      count = stored;
      result = kBookClusterLoaded;
    }
  }
  if (damage != nullptr) {
    if (report) ReportDamage(offset, damage);
    result = kBookClusterDamaged;
    // Zeroed so that a caller using only the returned offset sees no cluster and cannot write to
    // the damaged place.
    offset = 0;
  }
  book_buffer_count = count;
  if (cluster_offset != nullptr) *cluster_offset = offset;
  if (state != nullptr) *state = result;
  return count;
}

}  // namespace

int LoadBookCluster(FILE* stream, uint64_t hash_key, int32_t* cluster_offset, int* state) {
  return LoadCluster(stream, hash_key, cluster_offset, state, true);
}

// A cluster mixes positions that share the top 15 bits, so the whole key is compared. Records are
// scanned in stored order.
int FindBookRecord(uint64_t key) {
  for (int i = 0; i < book_buffer_count; i++)
    if (book_buffer[i].key == key) return i;
  return -1;
}

// The book_buffer must still hold the cluster loaded from this offset, and count must be the
// stored one, or the write would run into the next cluster or leave old records behind.
bool RewriteBookCluster(FILE* stream, int32_t cluster_offset, int count) {
  if (stream == nullptr || cluster_offset < kBookIndexBytes || count < 0 || count > kBookBufferRecords) return false;
  // The 4 skips the count word. The seek is also what C requires between reading and writing on an
  // update stream.
  if (std::fseek(stream, cluster_offset + 4L, SEEK_SET) != 0) return false;
  const bool whole = WriteBookRecords(stream, count, book_buffer) == count;
  // The flush comes first in the test so that it runs even after a short write; it also brings out
  // errors that buffering had hidden.
  return std::fflush(stream) == 0 && whole;
}

// Goes on after a bad cluster so the intact ones are still cleared; -1 therefore does not mean
// that nothing changed.
int ClearBookLearning(FILE* stream) {
  if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return -1;
  if (std::fread(index_bytes, 1, kBookIndexBytes, stream) != static_cast<size_t>(kBookIndexBytes)) return -1;
  int cleared = 0;
  bool failed = false;
  bool damage_said = false;
  for (int entry = 0; entry < kBookIndexEntries; entry++) {
    const int32_t offset = UnpackI32LE(index_bytes + 4 * entry);
    if (offset <= 0) continue;
    int state = kBookClusterNone;
    // Every record of a cluster has the same top bits as its index entry.
    // A damaged file is said once: its every entry may be bad.
    const int count =
        LoadCluster(stream, static_cast<uint64_t>(entry) << kBookIndexShift, nullptr, &state, !damage_said);
    if (state != kBookClusterLoaded) {
      damage_said = damage_said || state == kBookClusterDamaged;
      failed = true;
      continue;
    }
    for (int i = 0; i < count; i++) book_buffer[i].learn = 0.0f;
    if (!RewriteBookCluster(stream, offset, count)) {
      failed = true;
      continue;
    }
    cleared++;
  }
  return failed ? -1 : cleared;
}

int ParseAnnotationFlags(const char* text) {
  int flags = 0;
  for (const char* p = text; *p != '\0'; p++) {
    if (*p == '?') {
      if (p[1] == '?') {
        flags |= BOOK_FLAG_BLUNDER;
        p++;
      } else {
        flags |= BOOK_FLAG_DUBIOUS;
      }
    } else if (*p == '=') {
      flags |= BOOK_FLAG_EVEN;
    } else if (*p == '!') {
      if (p[1] == '!') {
        flags |= BOOK_FLAG_BRILLIANT;
        p++;
      } else {
        flags |= BOOK_FLAG_GOOD;
      }
    }
  }
  return flags;
}

// The minor number counts only when the major is exactly 20: 22.1 passes although 1 is below 17,
// while 20.16 fails.
bool BookVersionAccepted(int32_t word) {
  const int major = word >> 16;  // arithmetic: a negative word is very old
  const int minor = word & 0xffff;
  return major > kOldestBookMajor || (major == kOldestBookMajor && minor >= kOldestBookMinor);
}

// Moves the stream's position, so a caller must seek before its next read.
bool ReadBookVersion(FILE* file, int32_t* word) {
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < 4) return false;
  return std::fseek(file, -4, SEEK_END) == 0 && ReadBookWord(file, word);
}

FILE* OpenBookInPath(const char* name, const char* mode) {
  char path[kFileNameSize];
  const int length = std::snprintf(path, sizeof path, "%s/%s", bookpath, name);
  // A path that was cut short is refused, since it could name a different file.
  if (length < 0 || length >= static_cast<int>(sizeof path)) return nullptr;
  return std::fopen(path, mode);
}

bool OpenMainBook() {
  book_read_only = 0;
  book_file = OpenBookInPath("book.bin", "rb+");
  // The update mode does not create a missing file, so a second try for reading only tells a
  // protected book from an absent one.
  if (book_file == nullptr) {
    book_file = OpenBookInPath("book.bin", "rb");
    if (book_file != nullptr) {
      // Learning writes into book.bin; a read-only file must never be written.
      book_read_only = 1;
      PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/book.bin] for \"write\".\n", bookpath);
      PrintMasked(DISPLAY_GENERAL, "learning is disabled\n");
    } else {
      PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/book.bin].\n", bookpath);
      PrintMasked(DISPLAY_GENERAL, "book is disabled\n");
    }
  }
  return book_file != nullptr;
}

// The handles are overwritten without closing what they held, so CloseBookFiles belongs before a
// repeated call. The start book begins as the same stream as books_file, not a second one.
void OpenBookFiles() {
  OpenMainBook();
  books_file = OpenBookInPath("books.bin", "rb");
  start_book_file = books_file;
  if (books_file == nullptr) PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/books.bin].\n", bookpath);
  bookc_file = OpenBookInPath("bookc.bin", "rb");
  if (bookc_file != nullptr)
    PrintMasked(DISPLAY_GENERAL, "found computer opening book file [%s/bookc.bin].\n", bookpath);
}

// Without an open book.bin it returns 0 silently. A refusal leaves bookc_file open unless it was
// also the start book.
int CheckBookVersion() {
  if (book_file == nullptr) return 0;
  int32_t word = 0;
  if (ReadBookVersion(book_file, &word) && BookVersionAccepted(word)) return 1;
  PrintMasked(PRINT_ALWAYS, "\nERROR!  book.bin not made by version 20.17 or later\n");
  std::fclose(book_file);
  if (start_book_file != nullptr) std::fclose(start_book_file);
  if (books_file != nullptr && books_file != start_book_file) std::fclose(books_file);
  // That stream was just closed as the start book, so the second handle to it must not survive.
  if (bookc_file == start_book_file) bookc_file = nullptr;
  book_file = nullptr;
  books_file = nullptr;
  start_book_file = nullptr;
  book_read_only = 0;
  return 0;
}

void CloseBookFiles() {
  FILE* streams[] = {book_file, books_file, bookc_file, start_book_file};
  for (int i = 0; i < 4; i++) {
    bool seen = streams[i] == nullptr;
    // Looks for the same stream earlier in the list: when the start book is books_file, index 3
    // matches index 1 and is skipped.
    for (int j = 0; j < i && !seen; j++) seen = streams[j] == streams[i];
    if (!seen) std::fclose(streams[i]);
  }
  book_file = books_file = bookc_file = start_book_file = nullptr;
  book_read_only = 0;
}

namespace {

// The start-book handles, in the bit order of StartBooksReading.
FILE** const start_book_handles[] = {&books_file, &bookc_file, &start_book_file};

}  // namespace

// Bit 0 stands for books_file, bit 1 for bookc_file and bit 2 for the start book; a path read by
// the first and last gives 1 | 4 = 5.
int StartBooksReading(const char* path) {
  int handles = 0;
  for (int i = 0; i < 3; i++)
    if (IsSameFile(*start_book_handles[i], path)) handles |= 1 << i;
  return handles;
}

void ReopenStartBooks(int handles, const char* path) {
  for (int i = 0; i < 3; i++) {
    FILE* old = *start_book_handles[i];
    if ((handles & (1 << i)) == 0 || old == nullptr) continue;
    // One stream may stand in several handles; each takes the new one.
    FILE* renewed = std::fopen(path, "rb");
    for (FILE** handle : start_book_handles)
      if (*handle == old) *handle = renewed;
    // Closed only after the handles have moved off it. If the new open failed they are now null,
    // so that book is simply gone.
    std::fclose(old);
  }
}

// Passing the current start book again keeps it open, and null leaves no start book. A stream
// still held by another book handle is not closed here.
void UseStartBook(FILE* stream) {
  FILE* old = start_book_file;
  if (old != nullptr && old != stream && old != books_file && old != bookc_file && old != book_file) std::fclose(old);
  start_book_file = stream;
}
