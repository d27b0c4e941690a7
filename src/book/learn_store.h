// Where book learning reads and writes book.bin: finding a move's record in
// the cluster at a known offset, and writing one record back. A record is
// written whole in one write and the stream flushed at once, so a process
// stopped at any point leaves every record either as it was or as learned.
#pragma once

#include <cstdint>
#include <cstdio>

struct LearnRecordSlot {
  int64_t position;  // file offset of the record
  uint64_t key;
  uint32_t status;
  float learn;
};

// Finds the record with `key` in the cluster at `offset`; false when the
// offset is not a cluster, the count is out of range or the key is absent.
bool FindLearnRecord(FILE* book, int32_t offset, uint64_t key, LearnRecordSlot* slot);

// Writes the slot's record with the new learned value and flushes.
void WriteLearnValue(FILE* book, const LearnRecordSlot& slot, float learn);

// Called after each record written (a seam for tests that stop a process
// between two writes); null in normal runs.
extern void (*learn_write_observer)();
