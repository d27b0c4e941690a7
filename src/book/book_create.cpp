/*
 * Builds an opening book by an external sort: occurrences collect in a memory batch, each full
 * batch becomes a sorted scratch run, and the runs are merged so that equal keys meet and combine
 * into one record. BeginBookCreation must come before the first AddBookOccurrence. FlushBookBatch
 * must follow the last one, because FinishBookCreation frees the batch without writing it. The new
 * book is written beside the target and takes its name only when complete. Batch and runs are
 * shared by all these functions, so one creation can be under way at a time.
 */
#include "book/book_create.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/exit.h"
#include "base/output.h"
#include "book/book_file.h"
#include "platform/files.h"
#include "records/shared.h"

// Records held in memory before a run is written; BeginBookCreation raises values below 1 to 1.
int64_t book_sort_batch = kSortBatchDefault;
// Most bytes a book may take before Emit reports a failed write; negative means no limit.
int64_t book_write_budget = -1;

namespace {

constexpr int kTargetPathSize = 4096 + 16;  // a file name and the suffix of its replacement
// Bit of side_percent that is set when White made the move; Count needs it to tell wins from
// losses.
constexpr int kWhiteMover = 128;
constexpr int64_t kProgressDot = 100000;
constexpr int64_t kProgressLine = 6000000;

SortRecord* batch = nullptr;
int64_t batch_size = 0;
int64_t batch_used = 0;
// Run files not yet merged. They have no names: a creation that is killed
// leaves nothing behind.
std::vector<FILE*> runs;
// Not lowered when ReduceRuns merges runs, so it differs from runs.size() after that.
int runs_written = 0;  // runs the parse wrote

void CloseRuns(const std::vector<FILE*>& files) {
  for (FILE* run : files) std::fclose(run);
}

void RemoveRuns() {
  CloseRuns(runs);
  runs.clear();
}

// A new run file, added to `files`; null, with the message, when it cannot
// be created.
FILE* CreateRun(std::vector<FILE*>* files) {
  FILE* run = OpenScratchFile();
  if (run == nullptr) {
    PrintConsole("ERROR.  unable to open sort output file\n");
    return nullptr;
  }
  // Registered before anything is written, so the owner of the list also closes a run whose write
  // fails.
  files->push_back(run);
  return run;
}

bool WriteRun(SortRecord* records, int64_t n) {
  // std::sort may reorder equal keys. That does not matter, as combining them only ORs bits and
  // adds counts.
  std::sort(records, records + n, [](const SortRecord& a, const SortRecord& b) { return CompareBookKeys(a, b) < 0; });
  FILE* run = CreateRun(&runs);
  if (run == nullptr) return false;
  const bool whole = std::fwrite(records, sizeof(SortRecord), static_cast<size_t>(n), run) == static_cast<size_t>(n);
  // Flushing now makes a full disk show up here and not later, during the merge.
  if (!whole || std::fflush(run) != 0) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  write failed, disk probably full.\n");
    return false;
  }
  return true;
}

// One run being merged: its stream and the records read ahead.
struct RunReader {
  FILE* file = nullptr;
  SortRecord buffer[kMergeBufferRecords];
  // Unread records in the buffer, counting the one at `next`. Still 0 after a Refill means the run
  // has ended.
  int left = 0;
  int next = 0;
};

void Refill(RunReader* reader) {
  reader->left = static_cast<int>(std::fread(reader->buffer, sizeof(SortRecord), kMergeBufferRecords, reader->file));
  reader->next = 0;
}

// Merges the runs of `files` (at most kMaxMergeRuns), handing each record
// to `take` in key order; equal keys leave the lower-numbered run first.
// The runs stay open; they are read from their start.
template <typename Take>
bool MergeRuns(const std::vector<FILE*>& files, Take take) {
  std::vector<RunReader> readers(files.size());
  bool ok = true;
  for (size_t i = 0; i < files.size() && ok; i++) {
    readers[i].file = files[i];
    // Besides rewinding, the seek is what C requires between writing a stream and reading from it.
    ok = std::fseek(files[i], 0, SEEK_SET) == 0;
    if (ok) Refill(&readers[i]);
  }
  while (ok) {
    int best = -1;
    for (size_t i = 0; i < readers.size(); i++) {
      if (readers[i].left == 0) continue;
      if (best < 0 || readers[i].buffer[readers[i].next].key < readers[best].buffer[readers[best].next].key)
        best = static_cast<int>(i);
    }
    if (best < 0) break;
    RunReader& reader = readers[best];
    // Copied out first, because a Refill overwrites the buffer it sits in.
    const SortRecord record = reader.buffer[reader.next];
    if (--reader.left == 0) {
      Refill(&reader);
    } else {
      reader.next++;
    }
    ok = take(record);
  }
  // A read error ends a run early just as end of file does; without this check the missing records
  // would go unnoticed.
  for (RunReader& reader : readers)
    if (std::ferror(reader.file)) ok = false;
  return ok;
}

// Merges groups of runs into longer runs until one pass can take them all.
// Each group is closed (and so freed) once merged.
bool ReduceRuns() {
  // Each pass turns every group of up to kMaxMergeRuns neighbouring runs into one. With one run
  // more than the limit, a pass leaves two: a merged group and a plain copy of the last run.
  while (runs.size() > static_cast<size_t>(kMaxMergeRuns)) {
    std::vector<FILE*> merged_runs;
    size_t first = 0;
    bool ok = true;
    while (first < runs.size() && ok) {
      const size_t last = std::min(runs.size(), first + kMaxMergeRuns);
      const std::vector<FILE*> group(runs.begin() + first, runs.begin() + last);
      FILE* out = CreateRun(&merged_runs);
      if (out == nullptr) break;
      ok = MergeRuns(group, [out](const SortRecord& record) {
        return std::fwrite(&record, sizeof record, 1, out) == 1;
      });
      // The flush stands first so that it happens even after a failed merge.
      ok = std::fflush(out) == 0 && ok;
      if (!ok) PrintMasked(PRINT_ALWAYS, "ERROR!  write failed, disk probably full.\n");
      // Closed on failure too; `first` then moves past the group, so that the erase below drops
      // these dead pointers and RemoveRuns cannot close them twice.
      CloseRuns(group);
      first = last;
    }
    const bool whole = first == runs.size() && ok;
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(first));
    if (!whole) {
      CloseRuns(merged_runs);
      return false;
    }
    runs = merged_runs;
  }
  return true;
}

// The new book being written: its stream, the bytes written, the cluster
// being gathered and the index.
struct BookWriter {
  FILE* file = nullptr;
  // Also the offset at which the next cluster will start.
  int64_t position = 0;
  bool failed = false;
  // Byte offset of each entry's cluster, -1 where there is none.
  int32_t index[kBookIndexEntries];
  int cluster_entry = -1;
  std::vector<BookRecord> cluster;
  BookCreateTotals* totals = nullptr;
};

// The first failure sets `failed`, which blocks later writes and keeps the message from being
// repeated.
bool Emit(BookWriter* writer, const unsigned char* bytes, size_t n) {
  if (writer->failed) return false;
  bool ok = book_write_budget < 0 || writer->position + static_cast<int64_t>(n) <= book_write_budget;
  ok = ok && std::fwrite(bytes, 1, n, writer->file) == n;
  if (!ok) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  write failed, disk probably full.\n");
    writer->failed = true;
    return false;
  }
  writer->position += static_cast<int64_t>(n);
  return true;
}

bool EmitCluster(BookWriter* writer) {
  // No key has been seen yet, so there is no cluster to write.
  if (writer->cluster_entry < 0) return true;
  // The record count precedes the records. It can be 0, when Finish dropped every key of the
  // entry.
  if (!Emit(writer, PackI32LE(static_cast<int32_t>(writer->cluster.size())), 4)) return false;
  unsigned char bytes[kBookRecordBytes];
  for (const BookRecord& record : writer->cluster) {
    EncodeBookRecord(record, bytes);
    if (!Emit(writer, bytes, kBookRecordBytes)) return false;
  }
  writer->totals->longest_cluster = std::max(writer->totals->longest_cluster, static_cast<int32_t>(writer->cluster.size()));
  writer->cluster.clear();
  return true;
}

// Every occurrence of one key, combined.
struct Combined {
  uint64_t key = 0;
  uint32_t status = 0;
  int64_t occurrences = 0;
  int64_t wins = 0;
  int64_t losses = 0;
};

// Wins and losses are the mover's: a game White won is a win for a White move and a loss for a
// Black one. A record with neither result flag only adds an occurrence.
void Count(Combined* entry, const SortRecord& record) {
  const bool white_moved = (record.side_percent & kWhiteMover) != 0;
  if (record.flags & BOOK_FLAG_WHITE_WON) (white_moved ? entry->wins : entry->losses)++;
  if (record.flags & BOOK_FLAG_BLACK_WON) (white_moved ? entry->losses : entry->wins)++;
  entry->occurrences++;
}

struct MergeRules {
  bool store_percentages;
  int minplay;
  double win_lose_percent;
};

void Finish(BookWriter* writer, const Combined& entry, const MergeRules& rules) {
  BookCreateTotals* totals = writer->totals;
  if (entry.occurrences < rules.minplay) {
    totals->dropped_minplay++;
    return;
  }
  // Wins must reach the given percentage of the losses: at 50 percent and 10 losses, 4 wins are
  // dropped and 5 are kept. A key with neither wins nor losses passes.
  if (static_cast<double>(entry.wins) < static_cast<double>(entry.losses) * rules.win_lose_percent / 100.0) {
    totals->dropped_win_lose++;
    return;
  }
  if (static_cast<int>(writer->cluster.size()) >= kBookClusterCapacity) {
    totals->dropped_full++;  // a reader would refuse a larger cluster
    return;
  }
  uint32_t status = entry.status;
  if (!rules.store_percentages)
    status += static_cast<uint32_t>(std::min<int64_t>(entry.occurrences, kBookCountMax));
  writer->cluster.push_back(BookRecord{entry.key, status, 0.0f});
  totals->written++;
}

void MergeProgress(int64_t merged) {
  if (merged % kProgressDot != 0) return;
  PrintConsole(".");
  if (merged % kProgressLine == 0) PrintConsole(" (%dk)\n", static_cast<int>(merged / 1000));
  FlushConsole();
}

// Writes a blank index, the clusters and the version word, then returns to the start to fill in
// the index, since the offsets are known only after the clusters are out.
bool WriteBook(BookWriter* writer, const MergeRules& rules) {
  static const unsigned char zeros[kBookIndexBytes] = {};
  std::fill(std::begin(writer->index), std::end(writer->index), -1);
  if (!Emit(writer, zeros, sizeof zeros)) return false;
  Combined current;
  bool have_current = false;
  const bool merged = MergeRuns(runs, [&](const SortRecord& record) {
    // The first record is not counted, so `merged` ends one below the number of occurrences: three
    // records give 2.
    if (have_current) {
      writer->totals->merged++;
      MergeProgress(writer->totals->merged);
    }
    const uint32_t status = static_cast<uint32_t>(record.flags) << kBookFlagShift |
                            (rules.store_percentages ? (record.side_percent & kMaxPlayPercentage) : 0u);
    if (have_current && record.key == current.key) {
      current.status |= status;
      Count(&current, record);
      return true;
    }
    // The previous key is complete once a different one arrives. It must be finished before the
    // cluster is switched, as it belongs to the old one.
    if (have_current) Finish(writer, current, rules);
    const int entry = BookIndexOf(record.key);
    // Relies on keys of one index entry being neighbours in key order; an entry met again later
    // would overwrite its earlier offset.
    if (entry != writer->cluster_entry) {
      if (!EmitCluster(writer)) return false;
      writer->cluster_entry = entry;
      // Read after EmitCluster has advanced the position past the old cluster.
      writer->index[entry] = static_cast<int32_t>(writer->position);
    }
    current = Combined{record.key, status, 0, 0, 0};
    Count(&current, record);
    have_current = true;
    return !writer->failed;
  });
  if (!merged || writer->failed) return false;
  // The last key has no successor to trigger this inside the merge.
  if (have_current) Finish(writer, current, rules);
  if (!EmitCluster(writer)) return false;
  // Index offsets are 32-bit. The position has only grown so far, so this one test also catches
  // any offset that was cut short above.
  if (writer->position + 4 > INT32_MAX) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  book would be larger than 2 GB, not written.\n");
    return false;
  }
  if (!Emit(writer, PackI32LE(kBookVersionWord), 4)) return false;
  if (std::fseek(writer->file, 0, SEEK_SET) != 0) return false;
  unsigned char index_bytes[kBookIndexBytes];
  for (int i = 0; i < kBookIndexEntries; i++) std::memcpy(index_bytes + 4 * i, PackI32LE(writer->index[i]), 4);
  writer->position = 0;
  if (!Emit(writer, index_bytes, sizeof index_bytes)) return false;
  if (std::fflush(writer->file) != 0 || std::ferror(writer->file)) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  write failed, disk probably full.\n");
    return false;
  }
  return true;
}

}  // namespace

// Compares and does not subtract, as a 64-bit difference would not fit the int result.
int CompareBookKeys(const SortRecord& a, const SortRecord& b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; }

bool BeginBookCreation() {
  // Drops the batch and runs of a creation that was never finished.
  AbandonBookCreation();
  batch_size = std::max<int64_t>(book_sort_batch, 1);
  batch = static_cast<SortRecord*>(std::malloc(static_cast<size_t>(batch_size) * sizeof(SortRecord)));
  if (batch == nullptr) {
    PrintMasked(PRINT_ALWAYS, "Unable to malloc() sort buffer, aborting\n");
    ShutdownAndExit(1);
  }
  batch_used = 0;
  runs_written = 0;
  // Stop before anything is read when no run file can be made.
  FILE* probe = OpenScratchFile();
  if (probe == nullptr) {
    PrintConsole("ERROR.  unable to open sort output file\n");
    AbandonBookCreation();
    return false;
  }
  std::fclose(probe);
  return true;
}

// Needs the batch from BeginBookCreation. Flags and side_percent are cut to their low 8 bits.
// False means the batch just filled could not be written as a run.
bool AddBookOccurrence(uint64_t key, int flags, int side_percent) {
  batch[batch_used++] = SortRecord{key, static_cast<uint8_t>(flags), static_cast<uint8_t>(side_percent)};
  if (batch_used < batch_size) return true;
  return FlushBookBatch();
}

bool FlushBookBatch() {
  if (batch_used == 0) return true;
  const bool ok = WriteRun(batch, batch_used);
  // Emptied even when the write failed: those records are gone, so the creation cannot be
  // completed correctly after a false result.
  batch_used = 0;
  if (ok) runs_written++;
  return ok;
}

int BookRunCount() { return runs_written; }

// Tries out the same replacement file that FinishBookCreation will need and removes it again,
// leaving the target itself alone.
bool BookTargetWritable(const char* target) {
  char temp_path[kTargetPathSize];
  FILE* probe = CreateReplacementBeside(target, temp_path, kTargetPathSize);
  if (probe == nullptr) {
    PrintConsole("ERROR.  unable to create %s: %s\n", target, std::strerror(errno));
    FlushConsole();
    return false;
  }
  std::fclose(probe);
  RemoveFile(temp_path);
  return true;
}

// Returns the new book's stream, still open and now the caller's to close, or null on failure. The
// drop and merge counters in `totals` are added to and not cleared here.
FILE* FinishBookCreation(const char* target, bool store_percentages, int minplay, double win_lose_percent,
                         BookCreateTotals* totals) {
  std::free(batch);
  batch = nullptr;
  static BookWriter writer;
  // The static writer outlives the call, so without this reset an earlier creation's position,
  // failure mark and cluster would carry over.
  writer = BookWriter{};
  writer.totals = totals;
  char temp_path[kTargetPathSize];
  FILE* result = nullptr;
  if (ReduceRuns()) {
    writer.file = CreateReplacementBeside(target, temp_path, kTargetPathSize);
    if (writer.file == nullptr) {
      PrintConsole("ERROR.  unable to create %s: %s\n", target, std::strerror(errno));
    } else if (!WriteBook(&writer, MergeRules{store_percentages, minplay, win_lose_percent})) {
      std::fclose(writer.file);
      std::remove(temp_path);
    } else if (int error = 0; !FlushStreamToDisk(writer.file, &error) || !ReplaceFile(temp_path, target)) {
      PrintConsole("ERROR.  unable to replace %s\n", target);
      std::fclose(writer.file);
      std::remove(temp_path);
    } else {
      result = writer.file;
    }
  }
  RemoveRuns();
  return result;
}

// May be called repeatedly or with nothing begun: freeing null does nothing and the run list is
// simply empty.
void AbandonBookCreation() {
  std::free(batch);
  batch = nullptr;
  batch_used = 0;
  RemoveRuns();
}
