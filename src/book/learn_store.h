// Where book learning reads and writes book.bin: finding a chosen move's
// record in the cluster it was chosen from, and writing that one record back.
// A record is written whole in one write and the stream flushed at once, so
// a process stopped at any point leaves every record either as it was or as
// learned. Main thread only (it loads into book_buffer).
//
// Who writes what: constant-initialised to null; only tests set it, on the main
// thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "book/book_file.h"

struct LearnRecordSlot {
  int64_t position;  // file offset of the record
  BookRecord record;
};

// Finds the record with `key` in the cluster at `offset`; false when that
// is not the key's cluster any more (the book was rebuilt), the cluster is
// damaged or the key is absent.
bool FindLearnRecord(FILE* book, int32_t offset, uint64_t key, LearnRecordSlot* slot);

// Writes the slot's record with the new learned value and flushes; false
// when the write fell short.
bool WriteLearnValue(FILE* book, const LearnRecordSlot& slot, float learn);

// Called after each record written (a seam for tests that stop a process
// between two writes); null in normal runs.
extern void (*learn_write_observer)();
