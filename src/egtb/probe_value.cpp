/*
 * Turns a table index into a signed score by fetching one or two bytes through the block cache.
 * TbProbeValue first checks that the side has been given buckets, then splits the index into block
 * and offset by the entry width of the class. Two-byte entries are scores as they stand, while
 * one-byte entries go through ByteScore. A missing table or byte ends in kTbNoResult.
 */
#include "egtb/probe_value.h"

#include <array>

#include "egtb/block_cache.h"

namespace {

// kppkp with Black to move has seven entries whose stored byte is wrong;
// they are answered here without reading the table.
constexpr int kKppkpClass = 36;
constexpr int32_t kKppkpPatchedValue = -32639;
constexpr std::array<uint64_t, 7> kKppkpPatchedEntries = {56802428, 56811076, 56849992, 56858640,
                                                          59592489, 67775659, 71071628};

constexpr int kOneByteBlockBits = 13;
constexpr int kTwoByteBlockBits = 12;
constexpr uint64_t kOneByteOffsetMask = (uint64_t{1} << kOneByteBlockBits) - 1;
constexpr uint64_t kTwoByteOffsetMask = (uint64_t{1} << kTwoByteBlockBits) - 1;

// Stored bytes count mates from the far end: 1..126 win, -1..-126 lose,
// -127 and -128 are the slowest loss and win, 127 marks no result.
constexpr int32_t kByteScoreBase = 32640;
constexpr int kNoResultByte = 127;
constexpr int kSlowestLossByte = -127;
constexpr int kSlowestWinByte = -128;

int32_t ByteScore(int32_t stored) {
  if (stored == 0) return 0;
  if (stored == kNoResultByte) return kTbNoResult;
  if (stored == kSlowestLossByte) return -kByteScoreBase;
  if (stored == kSlowestWinByte) return kByteScoreBase;
  // Gives 32641 to 32766 for 1 to 126 and -32641 to -32766 for -1 to -126, so no score meets
  // kTbNoResult, which is 32767.
  return stored > 0 ? kByteScoreBase + stored : stored - kByteScoreBase;
}

}  // namespace

int32_t TbProbeValue(int class_number, int table_side, uint64_t index) {
  if (class_number < 1 || class_number >= kTbClassLimit || table_side < 0 || table_side > 1) return kTbNoResult;
  const uint8_t flags = TbClassTable[class_number].flags;
  const int storage_side = TbStorageSide(class_number, table_side);
  if (cache_slot_count == 0 || tb_class_files[class_number].side[storage_side].bucket_table == nullptr)
    return kTbNoResult;

  if ((flags & TB_TWO_BYTE) != 0) {
    const auto block = static_cast<uint32_t>(index >> kTwoByteBlockBits);
    // The low byte comes first: entry 5000 lies in block 1 at bytes 1808 and 1809, since 5000 -
    // 4096 = 904.
    const auto offset = static_cast<uint32_t>(2 * (index & kTwoByteOffsetMask));
    const int32_t low = TbCacheReadByte(class_number, storage_side, block, offset);
    if (low == kTbNoByte) return kTbNoResult;
    const int32_t high = TbCacheReadByte(class_number, storage_side, block, offset + 1);
    if (high == kTbNoByte) return kTbNoResult;
    // Only the high byte carries the sign; the mask removes the low byte's, so bytes -1 and -1
    // give -256 + 255 = -1.
    return high * 256 + (low & 0xFF);
  }
  if (class_number == kKppkpClass && storage_side == 1) {
    for (uint64_t patched : kKppkpPatchedEntries) {
      if (index == patched) return kKppkpPatchedValue;
    }
  }
  const int32_t stored = TbCacheReadByte(class_number, storage_side,
                                         static_cast<uint32_t>(index >> kOneByteBlockBits),
                                         static_cast<uint32_t>(index & kOneByteOffsetMask));
  if (stored == kTbNoByte) return kTbNoResult;
  return ByteScore(stored);
}
