// Building a book file from move occurrences: each occurrence (the move's
// key, its flags, the mover and a play percentage) goes into a batch; full
// batches are sorted into run files in the temporary directory, files
// without names that the system frees even when the process is killed; the
// runs are merged (in several passes when there are many), the occurrences
// of one key combined into one record, the minplay and win/lose filters
// applied, and the index, clusters and version word written to a new file
// beside the target, which replaces the target only when it is complete.
// Whatever fails, the target stays as it was and the run files are removed.
// Main thread only; one creation at a time.
//
// Who writes what: the main thread only; tests change them between creations.
#pragma once

#include <cstdint>
#include <cstdio>

// Occurrences sorted in memory per run; the default holds 40 MB.
constexpr int64_t kSortBatchDefault = 4000000;
// Records read ahead from each run during a merge.
constexpr int kMergeBufferRecords = 1000;
// Runs merged in one pass; more are merged in passes.
constexpr int kMaxMergeRuns = 99;
// Largest play percentage a record holds (7 bits).
constexpr int kMaxPlayPercentage = 127;

// The batch size of the next creation (at least 1); tests make it small.
extern int64_t book_sort_batch;
// For tests: bytes the new book may take before its writes fail as on a
// full disk; -1 for no limit.
extern int64_t book_write_budget;

// The occurrence as it is sorted, and as it lies in a run file (10 bytes in
// the machine's own order: runs are temporary): key first, then its
// BookFlags and the mover (128 for White) plus its play percentage.
#pragma pack(push, 1)
struct SortRecord {
  uint64_t key;
  uint8_t flags;
  uint8_t side_percent;
};
#pragma pack(pop)
static_assert(sizeof(SortRecord) == 10);

struct BookCreateTotals {
  int64_t merged;            // occurrences merged
  int32_t dropped_minplay;   // records with fewer occurrences than minplay
  int32_t dropped_win_lose;  // records whose mover lost too often
  int32_t dropped_full;      // records beyond a full cluster
  int32_t written;           // records written
  int32_t longest_cluster;   // most records in one cluster
};

// True when a new book can take the place of `target` (or of the file a
// link there names): the target may be written and a new file made beside
// it. Otherwise says why and is false; nothing should then be read.
bool BookTargetWritable(const char* target);

// Starts a creation: the batch. False, with a message, when no run file can
// be made in the temporary directory.
bool BeginBookCreation();
// Adds one occurrence; false, with a message, when a full batch could not
// be written as a run (the creation has failed then).
bool AddBookOccurrence(uint64_t key, int flags, int side_percent);
// Writes what the batch holds as the last run. False as above.
bool FlushBookBatch();
// Run files written so far.
int BookRunCount();
// Merges the runs into a new book named `target` (percentages instead of
// counts when `store_percentages`), filtered by `minplay` and the win/lose
// percentage. On success the new file replaces `target` (the file a link
// there names, the link staying), keeping its permissions, and its stream,
// open for update, is returned; on failure the message is printed, `target`
// is untouched and the result is null. The runs are removed either way.
FILE* FinishBookCreation(const char* target, bool store_percentages, int minplay, double win_lose_percent,
                         BookCreateTotals* totals);
// Ends a creation that will not be finished: removes the runs.
void AbandonBookCreation();

// Equal keys compare equal: the merge combines them in any order.
int CompareBookKeys(const SortRecord& a, const SortRecord& b);
