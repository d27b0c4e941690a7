// Resignation and draw offers: the streaks, the clock gate, the material
// rule, the lines of each mode and one resignation per game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "game/resign.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// ConsiderResignOrDrawOffer works on globals, so SetUp gives each test the same start: the engine
// is White, both streaks need five values, the counters are empty and the opponent's clock stands
// exactly at the gate. The threshold of 9 means that values below -900 count as hopeless. TearDown
// restores what other tests share.
struct ResignFixture : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
    SetupStartPosition(RootRecord());
    game_wtm = 1;
    shared->engine_side = 1;
    shared->clock_increment = 0;
    shared->opponent_clock = 3000;
    shared->draw_score[0] = -1;
    shared->draw_score[1] = 1;
    shared->moves_since_book = 10;
    resign_threshold = 9;
    resign_streak = 5;
    draw_streak = 5;
    resign_counter = 0;
    draw_counter = 0;
    offer_draws = 1;
    draw_offered = 0;
    alarm_char = 0;
    std::strcpy(pgn_result, "*");
  }
  void TearDown() override {
    xboard_mode = 0;
    ics_mode = 0;
    resign_threshold = 9;
    alarm_char = 7;
    shared->draw_score[0] = 0;
    shared->draw_score[1] = 0;
    shared->opponent_clock = 180000;
    std::strcpy(pgn_result, "*");
  }
  // Runs the values in order; returns what each call printed.
  std::vector<std::string> Run(std::initializer_list<int> values) {
    std::vector<std::string> lines;
    for (int value : values) {
      testing::internal::CaptureStdout();
      ConsiderResignOrDrawOffer(RootRecord(), value);
      lines.push_back(testing::internal::GetCapturedStdout());
    }
    return lines;
  }
};

TEST_F(ResignFixture, ResignsOnTheFifthHopelessValueOnlyOncePerGame) {
  auto out = Run({-950, -950, -950, -950, -950, -950, -950});
  for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], "") << i;
  EXPECT_EQ(out[4], "0-1 {White resigns}\n");
  EXPECT_EQ(std::string(pgn_result), "0-1");
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], "");
}

TEST_F(ResignFixture, StreakBreaksAtTheThresholdAndCountsNearMatesOnly) {
  // Four values count, then -900 is not below the limit and clears the streak. The last four, with
  // -32760 among them as a near mate, bring the counter to 4, one short of resigning.
  auto out = Run({-950, -950, -950, -950, -900, -950, -32760, -950, -950});
  EXPECT_EQ(resign_counter, 4);
  for (const std::string& line : out) EXPECT_EQ(line, "");
  Run({-32700});  // a mate far away is no reason to resign
  EXPECT_EQ(resign_counter, 0);
  // A threshold of 0 turns resigning off, however bad the values are.
  resign_threshold = 0;
  auto never = Run({-2000, -2000, -2000, -2000, -2000, -2000});
  for (const std::string& line : never) EXPECT_EQ(line, "");
}

TEST_F(ResignFixture, ClockGateFreezesBothStreaks) {
  // The two values of 1 clear the resign streak and start the draw streak at 2. With the clock at
  // 2999 the next ten values would complete either streak, but both counters stay at 0 and 2.
  Run({-950, -950, 1, 1});
  shared->opponent_clock = 2999;
  shared->clock_increment = 200;
  Run({-950, -950, -950, -950, -950, 1, 1, 1, 1, 1});
  EXPECT_EQ(resign_counter, 0);
  EXPECT_EQ(draw_counter, 2);
}

TEST_F(ResignFixture, DrawOffersByModeAndTheDrawStreakBeatsResigning) {
  struct Case {
    int xboard, ics;
    const char* line;
  };
  const Case cases[] = {{1, 1, "offer draw\n"}, {0, 1, "\n*draw\n"}, {1, 0, "offer draw\n"},
                        {0, 0, "\nI offer a draw.\n\n"}};
  for (const Case& c : cases) {
    xboard_mode = c.xboard;
    ics_mode = c.ics;
    draw_counter = 0;
    // The draw score is 1, and values a few points to either side of it still count, so the fifth
    // one brings the offer. xboard_mode decides the wording before ics_mode does.
    auto out = Run({2, -1, 0, 1, -2});
    EXPECT_EQ(out[4], c.line);
    EXPECT_EQ(draw_offered, 1);
  }
  xboard_mode = 0;
  ics_mode = 0;
  // Both streaks complete together: the offer wins.
  resign_threshold = 9;
  resign_counter = 4;
  draw_counter = 4;
  // With this draw score, -1000 is both a draw value and hopeless, so one call takes both counters
  // from 4 to 5.
  shared->draw_score[1] = -1000;
  auto out = Run({-1000});
  EXPECT_EQ(out[0], "\nI offer a draw.\n\n");
  // Too early after the book: no offer, the streak restarts.
  shared->draw_score[1] = 1;
  shared->moves_since_book = 3;
  Run({1, 1, 1, 1, 1});
  EXPECT_EQ(draw_counter, 0);
  EXPECT_EQ(draw_offered, 0);
}

TEST_F(ResignFixture, TwoMinorsEachOffersAtOnceUnlessOffersAreOff) {
  const char* fields[] = {"2b1kb2/8/8/8/8/8/8/3BKN2", "w", "-", "-"};
  ParseFenPosition(RootRecord(), 4, fields, 0);
  shared->opponent_clock = 100;  // the clock gate does not matter here
  // One value is enough although the draw counter is empty and the clock is far below 3000: two
  // minor pieces on each side skip the streak. With offer_draws at 0 the same call prints nothing
  // and clears draw_offered.
  auto out = Run({1});
  EXPECT_EQ(out[0], "\nI offer a draw.\n\n");
  offer_draws = 0;
  out = Run({1});
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(draw_offered, 0);
}

TEST_F(ResignFixture, ResignationLinesInGuiModeForBlack) {
  xboard_mode = 1;
  shared->engine_side = 0;
  game_wtm = 0;
  // One more value completes the streak. The value is seen from the engine's side, so -5000 is
  // lost for Black here, and xboard_mode adds the tellics line before the result.
  resign_counter = 4;
  auto out = Run({-5000});
  EXPECT_EQ(out[0], "tellics resign\n1-0 {Black resigns}\n");
  EXPECT_EQ(std::string(pgn_result), "1-0");
  EXPECT_EQ(draw_offered, 0);
  game_wtm = 1;
}

}  // namespace
