#include "egtb/checksum.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint32_t kChecksumPolynomial = 0xEDB88320u;

std::array<uint32_t, 256> checksum_table{};
bool checksum_table_built = false;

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
  checksum_table_built = true;
}

uint32_t ChecksumBytes(const uint8_t* bytes, int64_t length) {
  uint32_t sum = 0;
  for (int64_t i = 0; i < length; ++i) sum = (sum >> 8) ^ checksum_table[(sum ^ bytes[i]) & 0xFF];
  return sum;
}

uint32_t ChecksumTableEntry(int i) { return checksum_table[static_cast<size_t>(i) & 0xFF]; }
