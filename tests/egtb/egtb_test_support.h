// Shared pieces of the tablebase file tests: table bytes of known shape,
// reading a compressed image back, and a clean slate of registrations and
// cache between tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "egtb/compressed_index.h"

// Table bytes that never hold 127 (no result): blocks of runs, of a short
// repeating pattern, and of noise, in turn, so that coding and storing both occur.
std::vector<uint8_t> MixedTableBytes(size_t count, uint32_t seed);

// The stored byte expected at `index` of MixedTableBytes as a signed value.
int8_t SignedByte(const std::vector<uint8_t>& bytes, uint64_t index);

// Opens bytes in memory as a read-only stream.
FILE* MemoryStream(const std::vector<uint8_t>& bytes);

// Reads the index of a compressed image; the error code or 0.
int ReadIndexOf(const std::vector<uint8_t>& image, EmdIndex** index);

// Decodes every block of a compressed image; empty on any error, with the
// first error code in *error.
std::vector<uint8_t> DecodeImage(const std::vector<uint8_t>& image, int* error);

void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Forgets every registration, frees the decode pool and turns the cache off.
void ResetTablebaseFiles();

// A cache buffer of `slots` slots, installed.
struct InstalledCache {
  explicit InstalledCache(uint32_t slots);
  ~InstalledCache();
  std::vector<uint8_t> buffer;
};

// Registers a file for a chunk of a class's table side as the registry
// would; a name ending in ".emd" is read as compressed (and the decode pool
// filled). False when its index cannot be read.
bool RegisterTestFile(int class_number, int side, int chunk, const std::string& path);

// The number of the class with that name; 0 for none.
int ClassNumberOf(const char* name);
