// Helpers of the parallel-search tests: a fixture that configures the thread
// count and always ends and joins the helper threads afterwards, and the
// mate positions of the test data.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "records/globals.h"
#include "records/shared.h"
#include "search/helpers.h"
#include "search/search_test_support.h"
#include "search/smp.h"

class ParallelSearchFixture : public testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    ponder = 0;
    shared->smpnice = 1;
    shared->smpmin = 40;
    shared->smpgroup = 4;
    shared->smproot = 1;
    shared->previous_root_best = -32769;
  }
  void TearDown() override {
    StopAllHelperThreads();
    shared->max_threads = 0;
    shared->thread_work[0] = kNoWork;
    shared->smpnice = 1;
    ponder = 1;
  }

  // Starts the helpers for `threads` threads; thread 0 searches the root record.
  void UseThreads(int threads) {
    shared->max_threads = threads;
    shared->smp_splits = 0;
    shared->smp_aborts = 0;
    shared->max_blocks_used = 0;
    StartHelperThreads();
    shared->thread_work[0] = RootRecord();
  }
};

struct MatePosition {
  std::string fen;
  int mate_in;  // moves
};

// The positions of mates.epd with their announced mate lengths.
inline std::vector<MatePosition> ReadMatePositions() {
  std::vector<MatePosition> positions;
  std::ifstream in(TestDataPath("mates.epd"));
  for (std::string line; std::getline(in, line);) {
    const size_t dm = line.find("dm ");
    if (dm == std::string::npos) continue;
    std::string fen;
    int fields = 0;
    size_t at = 0;
    while (fields < 4 && at < line.size()) {
      const size_t end = line.find(' ', at);
      fen.append(fields ? " " : "").append(line.substr(at, end - at));
      ++fields;
      at = end == std::string::npos ? line.size() : end + 1;
    }
    positions.push_back({fen, std::atoi(line.c_str() + dm + 3)});
  }
  return positions;
}
