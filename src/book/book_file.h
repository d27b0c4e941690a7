// The book file: its byte layout, the key that names one move from one
// position, the little-endian record codec, the version word, the cluster
// buffer every reader loads into, opening the three books with the version
// test of book.bin, looking up a position's cluster and rewriting a cluster
// in place. Every multi-byte field goes through the pack and unpack routines,
// so a book reads the same on any machine. Readers refuse what a damaged file
// would make them do (a count outside 0..capacity, a cluster past the end of
// the file or reaching into its version word) and report it. Main thread
// only.
//
// Layout: an index of 32768 little-endian int32 cluster offsets at offset 0
// (entry i for the keys whose top 15 bits are i; 0 or less: no cluster), then
// the clusters in index order, each an int32 record count and that many
// 16-byte records (key u64, status u32, learn f32), and last the version word.
//
// Who writes what: the main thread only: every book reader loads its cluster
// into book_buffer; pack_buffer is the codec's scratch.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/types.h"

struct SearchRecord;

constexpr int kBookIndexEntries = 32768;
constexpr int kBookIndexBytes = kBookIndexEntries * 4;  // the first cluster starts here
constexpr int kBookIndexShift = 49;                     // key >> 49 is its index entry
constexpr int kBookRecordBytes = 16;
// Records one cluster may hold; a file claiming more is refused.
constexpr int kBookClusterCapacity = 8000;
// Start-book records the chooser may append behind a loaded cluster.
constexpr int kBookStartMoves = 200;
constexpr int kBookBufferRecords = kBookClusterCapacity + kBookStartMoves;

// Bits 48-63 of a key come from the position before the move, bits 0-47
// from the position after it mixed with the mover's book side key.
constexpr uint64_t kBookParentBits = 0xFFFF000000000000ull;
constexpr uint64_t kBookChildBits = 0x0000FFFFFFFFFFFFull;

// The status word: flags in bits 24-31, play count or percentage in 0-23.
constexpr int kBookFlagShift = 24;
constexpr uint32_t kBookCountMask = 0x00FFFFFFu;
constexpr uint32_t kBookCountMax = kBookCountMask;  // counts saturate here

// BookFlags, the values of the flag byte.
constexpr int BOOK_FLAG_BLUNDER = 1;     // "??"
constexpr int BOOK_FLAG_DUBIOUS = 2;     // "?"
constexpr int BOOK_FLAG_EVEN = 4;        // "="
constexpr int BOOK_FLAG_GOOD = 8;        // "!"
constexpr int BOOK_FLAG_BRILLIANT = 16;  // "!!"
constexpr int BOOK_FLAG_BLACK_WON = 32;  // also set for a game without result
constexpr int BOOK_FLAG_DRAWN = 64;
constexpr int BOOK_FLAG_WHITE_WON = 128;  // also set for a game without result

// major * 65536 + minor of this program's version text: 22.1 gives 0x160001.
constexpr int32_t kBookVersionWord = 0x160001;
// The oldest book.bin this program reads: version 20.17.
constexpr int kOldestBookMajor = 20;
constexpr int kOldestBookMinor = 17;

struct BookRecord {
  uint64_t key;
  uint32_t status;
  float learn;  // 0.0 until learned
};

inline constexpr int BookFlagsOf(uint32_t status) { return static_cast<int>(status >> kBookFlagShift); }
inline constexpr uint32_t BookCountOf(uint32_t status) { return status & kBookCountMask; }

// The one decoded cluster in memory and the number of valid records in it.
extern BookRecord book_buffer[kBookBufferRecords];
extern int32_t book_buffer_count;

// Scratch of the pack routines; a caller copies the bytes out before the
// next pack call.
extern unsigned char pack_buffer[8];
const unsigned char* PackU64LE(uint64_t value);
const unsigned char* PackI32LE(int32_t value);
const unsigned char* PackF32LE(float value);
uint64_t UnpackU64LE(const unsigned char* bytes);
int32_t UnpackI32LE(const unsigned char* bytes);
float UnpackF32LE(const unsigned char* bytes);

// One record's 16 bytes, and back.
void EncodeBookRecord(const BookRecord& record, unsigned char* bytes);
BookRecord DecodeBookRecord(const unsigned char* bytes);

// Write or read n records (0..kBookBufferRecords) at the stream's position in
// one transfer; return the number of whole records transferred.
int WriteBookRecords(FILE* stream, int n, const BookRecord* records);
int ReadBookRecords(FILE* stream, int n, BookRecord* records);
// One 4-byte little-endian word at the stream's position; false when the
// transfer fell short.
bool WriteBookWord(FILE* stream, int32_t value);
bool ReadBookWord(FILE* stream, int32_t* value);

// The key of a move from the keys of the positions before and after it and
// the side that made it.
inline constexpr uint64_t BookKeyFrom(uint64_t parent_key, uint64_t child_key, uint64_t mover_side_key) {
  return (parent_key & kBookParentBits) | ((child_key ^ mover_side_key) & kBookChildBits);
}
// The key of `move` played by `wtm` in the record's position at `ply`: the
// move is made at `ply` and taken back, so the position is as before.
uint64_t ComputeBookKey(SearchRecord* record, int ply, Move move, int wtm);
// The index entry of a position's cluster.
inline constexpr int BookIndexOf(uint64_t hash_key) { return static_cast<int>(hash_key >> kBookIndexShift); }

// Results of LoadBookCluster beside the record count.
constexpr int kBookClusterNone = 0;     // no cluster for this index entry
constexpr int kBookClusterLoaded = 1;   // the cluster is in book_buffer (maybe 0 records)
constexpr int kBookClusterDamaged = 2;  // refused: count out of range, short read, bad offset

// Loads the cluster of the position with `hash_key` from `stream` into
// book_buffer; returns the record count (0: no records for this position).
// `cluster_offset`, when given, receives the index entry (0 or less: none).
// `state`, when given, receives one of the results above. A damaged cluster
// is reported and gives no records.
int LoadBookCluster(FILE* stream, uint64_t hash_key, int32_t* cluster_offset = nullptr, int* state = nullptr);
// Index of the first record of the loaded cluster with `key`, or -1.
int FindBookRecord(uint64_t key);
// Writes book_buffer's first `count` records back over the cluster at
// `cluster_offset` and flushes: the count word, the index and every other
// byte stay as they were. False when the write fell short.
bool RewriteBookCluster(FILE* stream, int32_t cluster_offset, int count);

// Sets every learn value of book.bin's clusters to 0.0, passing over damaged
// ones (the first is reported). Returns the number of clusters cleared, or
// -1 when the file could not be read or written whole.
int ClearBookLearning(FILE* stream);

// The annotation bits (1..16) of a text such as "?!", "!!" or "??".
int ParseAnnotationFlags(const char* text);

// A version word of a file this program reads.
bool BookVersionAccepted(int32_t word);
// The version word of `file` in its last 4 bytes; false when the file is
// too short to hold one.
bool ReadBookVersion(FILE* file, int32_t* word);

// "%s/<name>" under bookpath opened with `mode`; null when it cannot be.
FILE* OpenBookInPath(const char* name, const char* mode);
// Opens book.bin under bookpath for update, else read-only (learning then
// must not write it: book_read_only), and reports what it finds. True when
// it is open.
bool OpenMainBook();
// Opens book.bin (update, else read-only), books.bin and bookc.bin under
// bookpath and reports what it finds, as start-up does.
void OpenBookFiles();
// Refuses a book.bin older than version 20.17 or too short to hold its
// version word: closes book.bin and the start book. Returns 1 when accepted.
int CheckBookVersion();
// Closes the four book handles, each stream once, and nulls them.
void CloseBookFiles();
// The start-book handles (books.bin, bookc.bin, the start book in use) that
// read the file at `path`, as a set for ReopenStartBooks.
int StartBooksReading(const char* path);
// After the file at `path` was replaced, the handles of `handles` read the
// new one: each stream among them is closed and `path` opened anew.
void ReopenStartBooks(int handles, const char* path);
// Makes `stream` the start book the chooser consults. A start book that is
// neither books.bin nor bookc.bin (one opened for a particular opponent, or
// by "book on") belongs to this handle and is closed when replaced.
void UseStartBook(FILE* stream);
