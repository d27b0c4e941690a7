// Index functions called from eight threads at once over tables built and
// published before the threads start.
#include <atomic>
#include <thread>
#include <vector>

#include "egtb/tb_class_fixture.h"

namespace {

// A sampled position with the index computed for it on one thread before the others start, which
// the threads compare against.
struct Probe {
  int class_number;
  int side;
  TbPos pos;
  uint64_t expected;
};

using TbIndexThreads = TbIndexTest;

TEST_F(TbIndexThreads, ConcurrentCallsAgree) {
  std::vector<Probe> probes;
  for (int c : {1, 4, 6, 12, 21, 25, 35}) {
    for (int side = 0; side < 2; ++side) {
      std::vector<int> kings = {TbClassHasPawns(c) ? Sq("c2") : Sq("b1")};
      int n = 0;
      TbEnumerate(c, side, &kings, [&](const TbPos& pos) {
        if (++n % 997 == 0) probes.push_back({c, side, pos, TbIndexOf(c, pos, side)});
      });
    }
  }
  // Keeps the test from passing with next to nothing compared, since an empty list would yield no
  // mismatch.
  ASSERT_GT(probes.size(), 100u);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&probes, &mismatches, t] {
      for (int round = 0; round < 20; ++round) {
        // Starts 0 to 7 with stride three overlap on purpose-sized shares: threads 0, 3 and 6 all
        // visit probe 6, so one position can be indexed by several threads at once.
        for (size_t i = t; i < probes.size(); i += 3) {
          const Probe& p = probes[i];
          if (TbIndexOf(p.class_number, p.pos, p.side) != p.expected) mismatches.fetch_add(1);
          if (!TbAvailable(p.class_number, p.side)) mismatches.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
