// The transposition table: per position the bound or exact value of an
// earlier search, its draft, the best or refuting move and the mate-threat
// bit. Buckets of three entries (one kept by depth, two always replaced,
// chosen by one key bit), a 3-bit age instead of clearing between searches.
//
// All search threads share the table without a lock. Each entry word is a
// relaxed 64-bit atomic read and written whole; a probe may see the key of
// one store with the data of another, which costs at worst a wrong bound or
// hash move, and every hash move is checked with IsMovePlayable before use.
//
// Who writes what: the main thread sizes, allocates and clears the table
// between searches ("hash", start-up); during a search every thread reads and
// writes entries without a lock, through relaxed atomics. last_trojan_check is
// thread 0's.
#pragma once

#include <cstdint>

#include "records/relaxed.h"

struct SearchRecord;

// data: value + 65536 (bits 0-16), draft (17-31), move (32-52), threat (58),
// type (59-60), age (61-63). key: hash_key for White to move, ~hash_key for Black.
struct TransEntry {
  Relaxed<uint64_t> data;
  Relaxed<uint64_t> key;
};

// Entry 0 is kept by depth; entries 1 and 2 are always replaced.
struct TransBucket {
  TransEntry entries[3];
};
static_assert(sizeof(TransEntry) == 16);
static_assert(sizeof(TransBucket) == 48);

constexpr int kTransValueBias = 65536;
constexpr int kTablebaseDraft = 256;

// Bound types of an entry.
constexpr int kTransNoBound = 0;
constexpr int kTransLower = 1;
constexpr int kTransUpper = 2;
constexpr int kTransExact = 3;

// Results of ProbeTransTable.
enum ProbeResult : int {
  ProbeNone = 0,
  ProbeFailHigh = 1,
  ProbeFailLow = 2,
  ProbeExact = 3,
  ProbeAvoidNull = 4,
  ProbeTablebase = 5,
};

// Field access of a data word.
inline constexpr int EntryValue(uint64_t data) { return static_cast<int>(data & 0x1ffff) - kTransValueBias; }
inline constexpr int EntryDraft(uint64_t data) { return static_cast<int>((data >> 17) & 0x7fff); }
inline constexpr uint32_t EntryMove(uint64_t data) { return static_cast<uint32_t>((data >> 32) & 0x1fffff); }
inline constexpr int EntryThreat(uint64_t data) { return static_cast<int>((data >> 58) & 1); }
inline constexpr int EntryType(uint64_t data) { return static_cast<int>((data >> 59) & 3); }
inline constexpr int EntryAge(uint64_t data) { return static_cast<int>(data >> 61); }

inline constexpr uint64_t ComposeEntryData(int age, int type, int threat, uint32_t move, int draft, int value) {
  return (static_cast<uint64_t>(age & 7) << 61) | (static_cast<uint64_t>(type & 3) << 59) |
         (static_cast<uint64_t>(threat & 1) << 58) | (static_cast<uint64_t>(move & 0x1fffff) << 32) |
         (static_cast<uint64_t>(draft & 0x7fff) << 17) |
         static_cast<uint64_t>((value + kTransValueBias) & 0x1ffff);
}

// The table. It always exists once ResizeTransTable has run: when memory is
// refused it keeps the old table, or a one-bucket table of its own.
extern TransBucket* trans_table;
extern uint64_t trans_bucket_count;  // a power of two
extern uint64_t trans_mask;          // trans_bucket_count - 1
extern int32_t trans_log2;           // log2 of trans_bucket_count (defined in records/globals.cpp)
// trojan_check of the previous CheckTrojanAndClearHash call.
extern int32_t last_trojan_check;

// Key of the position for the side to move.
uint64_t TransKey(const SearchRecord* record, int wtm);
// Bucket of a key (low 32 bits masked).
TransBucket* TransBucketOf(uint64_t key);
// Always-replace entry (1 or 2) of a key: the key bit just above the bucket bits.
int AlwaysReplaceSlot(uint64_t key);

// Replaces the table by one of `bucket_count` buckets (rounded down to a power
// of two, at least 1), emptied. When the memory is refused it prints
// "malloc() failed, not enough memory." and keeps the old table (or, with no
// table yet, a one-bucket one), returning false. Only while no search runs.
bool ResizeTransTable(uint64_t bucket_count);
// Bytes the current table occupies.
uint64_t TransTableBytes();

// Probes for the node; always sets hash_move[ply], refreshes the age of each
// matching entry, writes *threat from a matching entry and *alpha for an
// exact result. Returns one of the Probe* results.
int ProbeTransTable(SearchRecord* record, int ply, int depth, int wtm, int* alpha, int beta, int* threat);
// Stores a node's result (type 1 lower, 2 upper, 3 exact; draft 256 = tablebase).
void StoreTransTable(SearchRecord* record, int ply, int depth, int wtm, int type, int value, int threat);
// Offers pv[ply].path[ply] as the move of the current position, no value.
void SavePVMoveToHash(SearchRecord* record, int ply, int wtm);

// Empties every entry (age 7, all else 0, key 0). WipeHashTables calls it.
void ClearTransTable();
// Makes every stored value unusable, keeping moves, drafts, ages and keys.
void MarkHashEntriesStale();
// Sets trojan_check for the record's position and marks the table stale when
// that flag changes or the game is more than 80 plies without a capture or
// pawn move. Main thread, no search running.
void CheckTrojanAndClearHash(SearchRecord* record);
// 1 when either king stands in the trojan-horse pattern.
int TrojanPatternPresent(const SearchRecord* record);
