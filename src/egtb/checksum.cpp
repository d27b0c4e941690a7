#include "egtb/checksum.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint32_t kChecksumPolynomial = 0xEDB88320u;
constexpr int kSlices = 8;

std::array<uint32_t, 256> checksum_table{};
bool checksum_table_built = false;

// Every block loaded into the tablebase cache is summed twice, so eight
// bytes go at a time: slice k is the plain CRC table (of bytes as they are)
// carried on over k zero bytes, and the complement is taken on eight bytes at once.
std::array<std::array<uint32_t, 256>, kSlices> slice_table{};

}  // namespace

void ChecksumTableInit() {
  if (checksum_table_built) return;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t entry = i;
    // The polynomial goes in when the bit shifted out is 0: that is the usual
    // CRC step taken over the complemented byte.
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) != 0 ? entry >> 1 : (entry >> 1) ^ kChecksumPolynomial;
    checksum_table[i] = entry;
  }
  for (uint32_t i = 0; i < 256; ++i) slice_table[0][i] = checksum_table[i ^ 0xFF];
  for (int k = 1; k < kSlices; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t before = slice_table[k - 1][i];
      slice_table[k][i] = (before >> 8) ^ slice_table[0][before & 0xFF];
    }
  }
  checksum_table_built = true;
}

uint32_t ChecksumBytes(const uint8_t* bytes, int64_t length) {
  uint32_t sum = 0;
  int64_t i = 0;
  for (; i + kSlices <= length; i += kSlices) {
    const uint8_t* b = bytes + i;
    const uint32_t low = (uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24) ^ ~sum;
    const uint32_t high = ~(uint32_t{b[4]} | uint32_t{b[5]} << 8 | uint32_t{b[6]} << 16 | uint32_t{b[7]} << 24);
    sum = slice_table[7][low & 0xFF] ^ slice_table[6][(low >> 8) & 0xFF] ^ slice_table[5][(low >> 16) & 0xFF] ^
          slice_table[4][low >> 24] ^ slice_table[3][high & 0xFF] ^ slice_table[2][(high >> 8) & 0xFF] ^
          slice_table[1][(high >> 16) & 0xFF] ^ slice_table[0][high >> 24];
  }
  for (; i < length; ++i) sum = (sum >> 8) ^ checksum_table[(sum ^ bytes[i]) & 0xFF];
  return sum;
}

uint32_t ChecksumTableEntry(int i) { return checksum_table[static_cast<size_t>(i) & 0xFF]; }
