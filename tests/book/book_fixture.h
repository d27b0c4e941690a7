// Crafted book files for the book tests: records grouped into clusters by
// the top 15 bits of their keys, the index in front and the version word
// behind, every field little-endian, as the engine writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_choice.h"

struct CraftRecord {
  uint64_t key;
  uint32_t status;  // flags in bits 24-31, count in bits 0-23
  float learn;
};

constexpr uint32_t CraftStatus(uint32_t flags, uint32_t count) { return flags << 24 | count; }

// The bytes of a book holding the records (any order).
std::string CraftBook(std::vector<CraftRecord> records);

// File offsets inside a crafted book: the cluster of index i, and the learn
// field of the record with `key`; -1 when absent.
int64_t CraftClusterOffset(const std::string& book, uint64_t key);
int64_t CraftLearnOffset(const std::string& book, uint64_t key);
// The learn value stored at a learn-field offset.
float CraftLearnAt(const std::string& book, int64_t offset);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// A made-up candidate for the choice and table tests.
BookCandidate TestCandidate(const char* text, int32_t flags, int32_t count, int32_t learn = 0, int32_t score = 0,
                            int32_t percent = 0, float sortv = 0.0f);
