// The block cache and the probe value on table files written to a
// temporary directory: conversion of stored bytes, two-byte entries, the
// kppkp patch, eviction, split chunks, short files, chunks taken out of
// service and damaged blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blackbox/blackbox_support.h"
#include "egtb/block_cache.h"
#include "egtb/checksum.h"
#include "egtb/class_table.h"
#include "egtb/probe_value.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"

namespace {

constexpr int kKqk = 5;
constexpr int kKppkp = 36;
constexpr int kKrkr = 15;
const int kTwoByteClass = ClassNumberOf("krnknn");
const int kSplitClass = ClassNumberOf("kqbnkq");

class BlockCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTablebaseFiles(); }
  void TearDown() override { ResetTablebaseFiles(); }

  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBinaryFile(dir_.File(name), bytes);
    return dir_.File(name);
  }

  BlackBoxDir dir_;
};

TEST_F(BlockCacheTest, StoredBytesBecomeScores) {
  const std::vector<uint8_t> bytes = {0, 1, 126, 127, 0xFF, 0x82, 0x81, 0x80};
  const std::vector<int32_t> scores = {0, 32641, 32766, kTbNoResult, -32641, -32766, -32640, 32640};
  ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, Put("kqk.nbw", bytes)));
  // With the cache off nothing is read.
  EXPECT_EQ(TbProbeValue(kKqk, 0, 1), kTbNoResult);
  InstalledCache cache(2);
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(TbProbeValue(kKqk, 0, i), scores[i]) << i;
  // Beyond the bytes of a short file; a side without files.
  EXPECT_EQ(TbProbeValue(kKqk, 0, 9), kTbNoResult);
  EXPECT_EQ(TbProbeValue(kKqk, 1, 0), kTbNoResult);
  // A byte of 127 leaves the chunk in service.
  EXPECT_TRUE(TbSideHasFiles(kKqk, 0));
}

TEST_F(BlockCacheTest, TwoByteEntriesAreSigned16BitValues) {
  std::vector<uint8_t> bytes(2 * 4097 + 2, 0);
  bytes[2 * 3] = 0x34;
  bytes[2 * 3 + 1] = 0xF2;
  bytes[2 * 4095] = 0x10;
  bytes[2 * 4096 + 1] = 0x01;
  bytes[2 * 4097] = 0xFF;
  bytes[2 * 4097 + 1] = 0x7F;
  ASSERT_TRUE(RegisterTestFile(kTwoByteClass, 1, 0, Put("two.nbb", bytes)));
  InstalledCache cache(1);
  EXPECT_EQ(TbProbeValue(kTwoByteClass, 1, 3), -3532);
  // Entries 4095 and 4096 lie in cache blocks 0 and 1.
  EXPECT_EQ(TbProbeValue(kTwoByteClass, 1, 4095), 16);
  EXPECT_EQ(TbProbeValue(kTwoByteClass, 1, 4096), 256);
  EXPECT_EQ(TbProbeValue(kTwoByteClass, 1, 4097), kTbNoResult);
}

TEST_F(BlockCacheTest, SymmetricClassesReadTheirFirstTable) {
  ASSERT_TRUE(RegisterTestFile(kKrkr, 0, 0, Put("krkr.nbw", {5, 6, 7})));
  InstalledCache cache(1);
  EXPECT_EQ(TbProbeValue(kKrkr, 1, 2), 32647);
  EXPECT_TRUE(TbSideHasFiles(kKrkr, 1));
  EXPECT_EQ(TbAvailable(kKrkr, 1), 1);
}

TEST_F(BlockCacheTest, KppkpBlackToMoveHasSevenPatchedEntries) {
  // Sparse files of the real lengths: every stored byte is 0, a draw.
  for (const char* name : {"kppkp.nbw", "kppkp.nbb"}) {
    std::filesystem::resize_file(Put(name, {}), 89391280);
  }
  ASSERT_TRUE(RegisterTestFile(kKppkp, 0, 0, dir_.File("kppkp.nbw")));
  ASSERT_TRUE(RegisterTestFile(kKppkp, 1, 0, dir_.File("kppkp.nbb")));
  InstalledCache cache(2);
  for (uint64_t index : {56802428u, 56811076u, 56849992u, 56858640u, 59592489u, 67775659u, 71071628u}) {
    EXPECT_EQ(TbProbeValue(kKppkp, 1, index), -32639) << index;
    EXPECT_EQ(TbProbeValue(kKppkp, 0, index), 0) << index;
  }
  EXPECT_EQ(TbProbeValue(kKppkp, 1, 56802429), 0);
  TbCacheSetup(nullptr, 0);
  EXPECT_EQ(TbProbeValue(kKppkp, 1, 56802428), kTbNoResult);
}

TEST_F(BlockCacheTest, OneSlotEvictsAndARepeatIsAHit) {
  std::vector<uint8_t> bytes(2 * TB_BLOCK_BYTES, 3);
  bytes[TB_BLOCK_BYTES] = 4;
  const std::string path = Put("kqk.nbw", bytes);
  ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, path));
  InstalledCache cache(1);
  ASSERT_EQ(cache_slot_count, 1u);
  EXPECT_EQ(TbProbeValue(kKqk, 0, 0), 32643);
  // Changing the file shows what comes from the cache and what is read anew.
  bytes[0] = 9;
  bytes[TB_BLOCK_BYTES] = 10;
  WriteBinaryFile(path, bytes);
  EXPECT_EQ(TbProbeValue(kKqk, 0, 0), 32643);                // a hit
  EXPECT_EQ(TbProbeValue(kKqk, 0, TB_BLOCK_BYTES), 32650);   // block 1 evicts block 0
  EXPECT_EQ(TbProbeValue(kKqk, 0, 0), 32649);                // read again
}

TEST_F(BlockCacheTest, CacheSizesBelowOneSlotLeaveItOff) {
  ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, Put("kqk.nbw", {1, 2})));
  std::vector<uint8_t> buffer(kTbSlotBytes);
  EXPECT_EQ(TbCacheSetup(buffer.data(), 55), 0);
  EXPECT_EQ(TbCacheSetup(buffer.data(), kTbSlotBytes - 1), 0);
  EXPECT_EQ(TbProbeValue(kKqk, 0, 0), kTbNoResult);
  EXPECT_EQ(TbCacheSetup(buffer.data(), kTbSlotBytes), 1);
  EXPECT_EQ(TbProbeValue(kKqk, 0, 0), 32641);
  TbCacheSetup(nullptr, 0);
}

TEST_F(BlockCacheTest, SplitChunksAndAChunkOutOfService) {
  // Cache block 2^18 is block 0 of chunk 1; chunk 2's file is missing.
  ASSERT_TRUE(RegisterTestFile(kSplitClass, 0, 0, Put("s.0.nbw", {11, 12})));
  ASSERT_TRUE(RegisterTestFile(kSplitClass, 0, 1, Put("s.1.nbw", {21, 22})));
  ASSERT_TRUE(RegisterTestFile(kSplitClass, 0, 2, dir_.File("s.2.nbw")));
  InstalledCache cache(3);
  const uint64_t chunk = uint64_t{1} << 31;
  EXPECT_EQ(TbProbeValue(kSplitClass, 0, 1), 32652);
  EXPECT_EQ(TbProbeValue(kSplitClass, 0, chunk + 1), 32662);
  EXPECT_EQ(TbProbeValue(kSplitClass, 0, 2 * chunk), kTbNoResult);
  EXPECT_EQ(tb_class_files[kSplitClass].side[0].file_path[2].load(), nullptr);
  EXPECT_TRUE(TbSideHasFiles(kSplitClass, 0));
  EXPECT_EQ(TbAvailable(kSplitClass, 0), 1);
  EXPECT_EQ(TbProbeValue(kSplitClass, 0, chunk), 32661);
}

TEST_F(BlockCacheTest, CompressedAndUncompressedFilesAgreeEntryForEntry) {
  const std::vector<uint8_t> bytes = MixedTableBytes(9 * TB_BLOCK_BYTES + 1053, 11);
  ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, Put("kqk.nbw", bytes)));
  ASSERT_TRUE(RegisterTestFile(kKqk, 1, 0, Put("kqk.nbb.emd", EncodeEmdFile(bytes))));
  for (uint32_t slots : {1u, 3u, 16u}) {
    InstalledCache cache(slots);
    for (uint64_t i = 0; i < bytes.size(); i += 7) {
      const int32_t raw = TbProbeValue(kKqk, 0, i);
      ASSERT_EQ(TbProbeValue(kKqk, 1, i), raw) << i << " with " << slots << " slots";
      ASSERT_NE(raw, kTbNoResult) << i;
    }
    EXPECT_EQ(TbProbeValue(kKqk, 1, bytes.size()), kTbNoResult);
  }
}

TEST_F(BlockCacheTest, AFailedCompressedBlockTakesItsChunkOutOfService) {
  const std::vector<uint8_t> bytes = MixedTableBytes(4 * TB_BLOCK_BYTES, 2);
  std::vector<uint8_t> image = EncodeEmdFile(bytes);
  const std::string path = Put("kqk.nbw.emd", image);
  ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, path));
  InstalledCache cache(4);
  EXPECT_NE(TbProbeValue(kKqk, 0, 0), kTbNoResult);
  // The file loses its last block's bytes while the stream is open.
  image.resize(image.size() - 10);
  WriteBinaryFile(path, image);
  EXPECT_EQ(TbProbeValue(kKqk, 0, 3 * TB_BLOCK_BYTES), kTbNoResult);
  EXPECT_FALSE(TbSideHasFiles(kKqk, 0));
  EXPECT_EQ(TbAvailable(kKqk, 0), 0);
  // The open stream still serves the other blocks.
  EXPECT_EQ(TbProbeValue(kKqk, 0, TB_BLOCK_BYTES + 5), TbProbeValue(kKqk, 0, TB_BLOCK_BYTES + 5));
  EXPECT_NE(TbProbeValue(kKqk, 0, TB_BLOCK_BYTES + 5), kTbNoResult);
}

// A block that fails one of its two checksums gives no result for every
// entry, is said once however often it is asked for (one slot: it would be
// read anew after every other probe), and leaves the rest of the file in
// service: a flipped byte in a coded block and in a stored block, and a
// decoded-bytes checksum that disagrees (with the index's own checksum made
// to fit, as only the block is damaged).
TEST_F(BlockCacheTest, ADamagedCompressedBlockGivesNoResultAndIsSaidOnce) {
  const std::vector<uint8_t> bytes = MixedTableBytes(4 * TB_BLOCK_BYTES, 5);
  const std::vector<uint8_t> image = EncodeEmdFile(bytes);
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  int coded = -1;
  int stored = -1;
  for (uint32_t n = 0; n < 4; ++n) {
    const bool whole = BlockFileOffset(index, n + 1) - BlockFileOffset(index, n) == TB_BLOCK_BYTES;
    (whole ? stored : coded) = static_cast<int>(n);
  }
  ASSERT_TRUE(coded >= 0 && stored >= 0);
  const auto flip_data = [&](int block) {
    std::vector<uint8_t> damaged = image;
    damaged[BlockFileOffset(index, static_cast<uint32_t>(block)) + 1] ^= 0x10;
    return damaged;
  };
  const std::vector<uint8_t> bad_coded = flip_data(coded);
  const std::vector<uint8_t> bad_stored = flip_data(stored);
  TbFreeCompressedIndex(index);
  std::vector<uint8_t> bad_sum = image;
  bad_sum[kEmdHeaderBytes + kEmdBlockChecksumBytes * coded + 3] ^= 1;
  const uint32_t index_size = ReadBigEndian32(image.data() + kEmdIndexSizeOffset);
  const uint32_t sum = ChecksumBytes(bad_sum.data(), index_size - kEmdChecksumBytes);
  for (int i = 0; i < 4; ++i) bad_sum[index_size - kEmdChecksumBytes + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int block;
  };
  const std::vector<Case> cases = {
      {"coded block", bad_coded, coded}, {"stored block", bad_stored, stored}, {"decoded sum", bad_sum, coded}};
  for (const Case& c : cases) {
    ResetTablebaseFiles();
    ASSERT_TRUE(RegisterTestFile(kKqk, 0, 0, Put("kqk.nbw.emd", c.file))) << c.what;
    // The same bytes intact and uncompressed; in the one slot they take
    // turns with the damaged file's blocks.
    ASSERT_TRUE(RegisterTestFile(kKqk, 1, 0, Put("kqk.nbb", bytes)));
    InstalledCache cache(1);
    testing::internal::CaptureStdout();
    int wrong = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (uint64_t i = pass; i < bytes.size(); i += 61) {
        const int32_t intact = TbProbeValue(kKqk, 1, i);
        const bool damaged = static_cast<int>(i / TB_BLOCK_BYTES) == c.block;
        wrong += intact == kTbNoResult || TbProbeValue(kKqk, 0, i) != (damaged ? kTbNoResult : intact) ? 1 : 0;
      }
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_EQ(said, "*** Block " + std::to_string(c.block) + " of " + dir_.File("kqk.nbw.emd") +
                        " is damaged (checksum mismatch); its entries give no result\n")
        << c.what;
    EXPECT_EQ(TbAvailable(kKqk, 0), 1) << c.what;
  }
}

}  // namespace
