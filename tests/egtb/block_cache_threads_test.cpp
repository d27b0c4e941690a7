// Eight threads probing tables through small caches: every answer must
// equal the single-threaded one, with no race, deadlock or lost slot; a
// damaged block is said once, whichever threads meet it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "blackbox/blackbox_support.h"
#include "egtb/block_cache.h"
#include "egtb/probe_value.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"
#include "test_support.h"

namespace {

constexpr int kThreads = 8;
constexpr int kKrk = 4;

TEST(BlockCacheThreads, EightThreadsReadWhatOneThreadReads) {
  ResetTablebaseFiles();
  BlackBoxDir dir;
  const std::vector<uint8_t> bytes = MixedTableBytes(20 * TB_BLOCK_BYTES + 77, 23);
  WriteBinaryFile(dir.File("krk.nbw"), bytes);
  WriteBinaryFile(dir.File("krk.nbb.emd"), EncodeEmdFile(bytes));
  ASSERT_TRUE(RegisterTestFile(kKrk, 0, 0, dir.File("krk.nbw")));
  ASSERT_TRUE(RegisterTestFile(kKrk, 1, 0, dir.File("krk.nbb.emd")));

  // The expected answers, read one at a time through a roomy cache.
  std::vector<int32_t> expected(bytes.size());
  {
    InstalledCache cache(32);
    for (size_t i = 0; i < bytes.size(); ++i) expected[i] = TbProbeValue(kKrk, 0, i);
  }
  const int probes = RunningSanitized() ? 1500 : 10000;
  for (uint32_t slots = 1; slots <= 8; ++slots) {
    InstalledCache cache(slots);
    std::atomic<int> mismatches{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        uint32_t state = 1234567u * (t + 1) + slots;
        for (int p = 0; p < probes; ++p) {
          state = state * 1664525u + 1013904223u;
          const uint64_t index = (state >> 4) % bytes.size();
          const int side = (state >> 30) & 1;
          const int32_t value = TbProbeValue(kKrk, side, index);
          // With fewer slots than threads a probe may find every slot busy.
          if (value == kTbNoResult) continue;
          ++answered;
          if (value != expected[index]) ++mismatches;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0) << slots << " slots";
    // With fewer slots than threads many probes find every slot busy; how
    // many depends on the machine's load, but some always get through.
    EXPECT_GT(answered.load(), 0) << slots << " slots";
    // Nothing was taken out of service, and the cache still answers alone.
    EXPECT_TRUE(TbSideHasFiles(kKrk, 0));
    EXPECT_TRUE(TbSideHasFiles(kKrk, 1));
    for (uint64_t i = 0; i < bytes.size(); i += 4099) EXPECT_EQ(TbProbeValue(kKrk, 1, i), expected[i]);
  }
  ResetTablebaseFiles();
}

TEST(BlockCacheThreads, EightThreadsMeetADamagedBlockAndItIsSaidOnce) {
  ResetTablebaseFiles();
  BlackBoxDir dir;
  const std::vector<uint8_t> bytes = MixedTableBytes(8 * TB_BLOCK_BYTES + 77, 29);
  std::vector<uint8_t> image = EncodeEmdFile(bytes);
  constexpr uint32_t kDamaged = 3;
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  image[BlockFileOffset(index, kDamaged) + 2] ^= 0x40;
  TbFreeCompressedIndex(index);
  WriteBinaryFile(dir.File("krk.nbw"), bytes);
  WriteBinaryFile(dir.File("krk.nbb.emd"), image);
  ASSERT_TRUE(RegisterTestFile(kKrk, 0, 0, dir.File("krk.nbw")));
  ASSERT_TRUE(RegisterTestFile(kKrk, 1, 0, dir.File("krk.nbb.emd")));
  std::vector<int32_t> expected(bytes.size());
  {
    InstalledCache cache(32);
    for (size_t i = 0; i < bytes.size(); ++i) expected[i] = TbProbeValue(kKrk, 0, i);
  }

  InstalledCache cache(4);
  std::atomic<int> mismatches{0};
  std::atomic<int> damaged_asked{0};
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      uint32_t state = 7654321u * (t + 1);
      for (int p = 0; p < (RunningSanitized() ? 1000 : 5000); ++p) {
        state = state * 1664525u + 1013904223u;
        const uint64_t i = (state >> 4) % bytes.size();
        const int32_t value = TbProbeValue(kKrk, 1, i);
        if (i / TB_BLOCK_BYTES == kDamaged) {
          ++damaged_asked;
          if (value != kTbNoResult) ++mismatches;
        } else if (value != kTbNoResult && value != expected[i]) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(damaged_asked.load(), kThreads);
  EXPECT_EQ(said, "*** Block 3 of " + dir.File("krk.nbb.emd") +
                      " is damaged (checksum mismatch); its entries give no result\n");
  ResetTablebaseFiles();
}

}  // namespace
