// Tablebase probes per second through the block cache, on a table of 4 MiB
// written to a temporary directory, uncompressed and compressed: "warm" with
// every block cached (hits only), "cold" with 16 slots for 512 blocks
// (nearly every probe reads or decodes a block), on 1 and 8 threads.
//   egtb_cache_bench [seconds per figure, default 1]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/egtb_test_support.h"
#include "egtb/emd_encoder.h"
#include "egtb/probe_value.h"

namespace {

constexpr int kKrk = 4;
// At 512 blocks the table fits whole in the warm cache of 600 slots, while the cold cache of 16
// holds at most 1/32 of it.
constexpr size_t kTableBytes = 512 * TB_BLOCK_BYTES;

// Each worker draws its own index sequence and counts privately, adding to `total` once as it
// ends, so the counting itself causes no contention between threads during the run.
double ProbesPerSecond(int side, int threads, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> total{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Seeds differ by thread (977, 1954, ...), so the threads do not walk through the same
      // indices in step.
      uint32_t state = 977u * (t + 1);
      uint64_t done = 0;
      int64_t sum = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        // The stop flag is read once per 256 probes, which keeps its cost out of the figure; a
        // thread finishes its current batch before it ends.
        for (int i = 0; i < 256; ++i) {
          state = state * 1664525u + 1013904223u;
          // The shift drops the lowest bits, which repeat after short periods in a generator
          // modulo 2^32.
          sum += TbProbeValue(kKrk, side, (state >> 5) % kTableBytes);
        }
        done += 256;
      }
      // Using `sum` keeps the probes from being optimised away; it changes the count by at most
      // one per thread.
      total += done + (sum == 1 ? 1 : 0);
    });
  }
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& worker : workers) worker.join();
  // Time is taken after the joins, so batches finished after the stop count in both probes and
  // seconds.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(total.load()) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolvar-egtb-bench";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> bytes = MixedTableBytes(kTableBytes, 5);
  const std::string raw = (dir / "krk.nbw").string();
  const std::string emd = (dir / "krk.nbb.emd").string();
  WriteBinaryFile(raw, bytes);
  WriteBinaryFile(emd, EncodeEmdFile(bytes));
  ResetTablebaseFiles();
  // Side 0 reads the raw file and side 1 the compressed one, both made from the same bytes, so
  // `side` selects the format below.
  if (!RegisterTestFile(kKrk, 0, 0, raw) || !RegisterTestFile(kKrk, 1, 0, emd)) {
    std::printf("cannot register the bench tables in %s\n", dir.string().c_str());
    return 1;
  }
  std::printf("%-14s %-6s %8s %16s\n", "file", "cache", "threads", "probes/second");
  for (int side = 0; side < 2; ++side) {
    for (const char* kind : {"warm", "cold"}) {
      for (int threads : {1, 8}) {
        const bool warm = kind[0] == 'w';
        InstalledCache cache(warm ? 600 : 16);
        if (warm) {
          // One probe at the start of each block loads the whole table before timing begins.
          for (size_t i = 0; i < kTableBytes; i += TB_BLOCK_BYTES) TbProbeValue(kKrk, side, i);
        }
        std::printf("%-14s %-6s %8d %16.0f\n", side == 0 ? "uncompressed" : "compressed", kind, threads,
                    ProbesPerSecond(side, threads, seconds));
      }
    }
  }
  ResetTablebaseFiles();
  std::filesystem::remove_all(dir);
  return 0;
}
