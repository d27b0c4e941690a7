// Helpers of the choice, table and learning tests: made-up candidates, a
// crafted book from loose records, and reading learned values back out of a
// book's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_choice.h"
#include "book/book_file.h"

constexpr uint32_t StatusOf(uint32_t flags, uint32_t count) { return flags << kBookFlagShift | count; }

// A made-up candidate.
BookCandidate TestCandidate(const char* text, int32_t flags, int32_t count, int32_t learn = 0, int32_t score = 0,
                            int32_t percent = 0, float sortv = 0.0f);

// The bytes of a book holding the records, grouped into clusters by their
// keys' index entries, each cluster in ascending key order.
std::string CraftBookOf(std::vector<BookRecord> records);

// The file offset of the cluster holding `key`, and of the learn field of
// its record; -1 when absent.
int64_t ClusterOffsetOf(const std::string& book, uint64_t key);
int64_t LearnOffsetOf(const std::string& book, uint64_t key);
// The learned value stored at a learn-field offset.
float LearnAt(const std::string& book, int64_t offset);
