// The 32-bit checksum of compressed table files: a table-driven CRC over the
// complement of every byte (reflected polynomial 0xEDB88320, start value 0,
// no final complement), so that a run of zero bytes still changes the sum.
#pragma once

#include <cstdint>

// Fills the byte table once; later calls return at once. Registration runs
// on one thread, so no lock is needed.
void ChecksumTableInit();

// Checksum of `length` bytes; 0 for a length of 0 or less. The table must be built.
uint32_t ChecksumBytes(const uint8_t* bytes, int64_t length);

// Entry `i` of the byte table (for tests).
uint32_t ChecksumTableEntry(int i);
