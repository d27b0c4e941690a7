// The benchmark routine on small positions: its lines, its totals against
// the searches' own counts, the settings and books it gives back, and the
// new game it leaves; the rate when no time was measured.
#include "tools/bench.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "base/record_setup.h"
#include "control/iterate.h"
#include "search/search_test_support.h"

namespace {

// The first entry has no castling field and the second has one, so both forms of a position are
// run.
constexpr BenchPosition kSmall[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1", "w", nullptr, 3},
    {"r3k2r/8/8/8/8/8/8/R3K2R", "b", "kq", 2},
};

class BenchTest : public ::testing::Test {
 protected:
  // The environment is set up again after the shared defaults are written, so that its own
  // settings are the last to take effect.
  void SetUp() override {
    InitSearchTestEnvironment();
    SetSharedDefaults(shared);
    InitSearchTestEnvironment();
  }
  // Puts back the globals the tests change, so that a depth limit or an old principal variation
  // does not reach the next test.
  void TearDown() override {
    search_depth_limit = 0;
    exitcnt = 99;
    previous_pv = PvLine{};
    SetSharedDefaults(shared);
    shared->display_flags = 0;
  }
};

// The nodes of one search as the benchmark makes it.
uint64_t SearchNodes(const BenchPosition& entry) {
  const char* fields[3] = {entry.placement, entry.side, entry.castling};
  // With no castling text only two fields are passed, so the null third entry stays outside the
  // count.
  ParseFenPosition(RootRecord(), entry.castling != nullptr ? 3 : 2, fields, 0);
  search_depth_limit = entry.depth;
  WipeHashTables();
  previous_pv.depth = 0;
  shared->thinking = 1;
  RootRecord()->ply_status[1] = RootRecord()->ply_status[0];
  ::testing::internal::CaptureStdout();
  IterativeDeepening(game_wtm, SearchNormal, 0);
  ::testing::internal::GetCapturedStdout();
  shared->thinking = 0;
  return RootRecord()->node_count;
}

TEST_F(BenchTest, FiveLinesTotalsAndTheSettingsGivenBack) {
  // Counted before the settings below are made, because SearchNodes itself changes the depth
  // limit.
  const uint64_t expected_nodes = SearchNodes(kSmall[0]) + SearchNodes(kSmall[1]);
  FILE* book = std::tmpfile();
  FILE* books = std::tmpfile();
  // Two different streams tell the checks below which book ended up selected.
  book_file = book;
  books_file = books;
  start_book_file = books;
  search_depth_limit = 7;
  shared->search_time_limit = 500;
  shared->display_flags = 0xcff;
  exitcnt = 3;

  ::testing::internal::CaptureStdout();
  RunBenchmarkOn(kSmall);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out, match,
                               std::regex("Running benchmark\\. \\. \\.\n\\.\\.\nTotal nodes: ([0-9]+)\n"
                                          "Raw nodes per second: ([0-9]+\\.[0-9]{6})\n"
                                          "Total elapsed time: ([0-9]+\\.[0-9]{6})\n")))
      << out;
  EXPECT_EQ(std::stoull(match[1]), expected_nodes);
  // The printed seconds go back to hundredths, and adding 0.5 rounds before the cast cuts: 0.29 *
  // 100 may fall just under 29 but still gives 29.
  const double seconds = std::stod(match[3]);
  // The rate is printed with six decimals.
  EXPECT_NEAR(std::stod(match[2]), BenchNodeRate(expected_nodes, static_cast<int32_t>(seconds * 100 + 0.5)), 1e-6);

  EXPECT_EQ(search_depth_limit, 7);
  EXPECT_EQ(shared->search_time_limit, 500);
  EXPECT_EQ(shared->display_flags, 0xcff);
  // Unlike the settings above, this is not returned to the 3 set before the run.
  EXPECT_EQ(exitcnt, 99);
  EXPECT_EQ(book_file, book);
  EXPECT_EQ(start_book_file, books) << "the new game selects the start book";
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(RootRecord()->pos.TotalAllPieces, 32);
  // Cleared before closing, so that no global keeps a closed stream; the shared one is closed
  // once.
  book_file = books_file = start_book_file = nullptr;
  std::fclose(book);
  std::fclose(books);
}

TEST_F(BenchTest, RateIsDefinedWithoutMeasuredTime) {
  // No measured time counts as one hundredth of a second: 5000 * 100 / 1 = 500000.
  EXPECT_DOUBLE_EQ(BenchNodeRate(5000, 0), 500000.0);
  EXPECT_DOUBLE_EQ(BenchNodeRate(5000, 250), 2000.0);
  // 100 hundredths are one second, so the rate equals the node count, here one far beyond 32 bits.
  EXPECT_DOUBLE_EQ(BenchNodeRate(uint64_t{1} << 40, 100), static_cast<double>(uint64_t{1} << 40));
}

}  // namespace
