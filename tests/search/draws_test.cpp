// Draws by rule inside the search: the fifty-move count and repetitions of
// the same side's positions since the last capture or pawn move.
#include <gtest/gtest.h>

#include "search/draws.h"
#include "search_test_support.h"

namespace {

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    SetRootPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    record_ = RootRecord();
  }

  // Plays "g1f3"-style moves from ply 1 on, White first.
  int Play(std::initializer_list<const char*> moves) {
    int ply = 1;
    int side = kWhite;
    for (const char* text : moves) {
      const Move move = FindMoveByCoords(record_, ply, side, text);
      EXPECT_NE(move, 0u) << text;
      ApplyMove(record_, ply, move, side);
      ++ply;
      side ^= 1;
    }
    return ply;
  }

  SearchRecord* record_ = nullptr;
};

TEST_F(DrawTest, KnightsOutAndBackRepeatAtTheSecondOccurrence) {
  const int ply = Play({"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(record_->ply_status[ply].fifty_count, 4);
  EXPECT_EQ(DetectRepetitionDraw(record_, ply, kWhite), 1);
  // The same placement with the other side to move is not a repetition.
  EXPECT_EQ(DetectRepetitionDraw(record_, ply, kBlack), 0);
}

TEST_F(DrawTest, NoRepetitionBeforeThePositionComesBack) {
  const int ply = Play({"g1f3", "g8f6", "f3g1", "b8c6"});
  EXPECT_EQ(DetectRepetitionDraw(record_, ply, kWhite), 0);
  EXPECT_EQ(DetectRepetitionDraw(record_, ply - 1, kBlack), 0);
}

TEST_F(DrawTest, ARepetitionBeforeTheLastPawnMoveIsNotSeen) {
  // Out and back, a pawn move each, out and back again: the start placement
  // is not repeated, and a repeat of the pre-pawn-move positions is beyond
  // the fifty-move window.
  const int ply = Play({"g1f3", "g8f6", "f3g1", "f6g8", "e2e3", "e7e6", "g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(record_->ply_status[ply].fifty_count, 4);
  EXPECT_EQ(DetectRepetitionDraw(record_, ply, kWhite), 1);  // the position after e3 e6
  // Forge the key of the start position: it lies before the pawn moves.
  const uint64_t current = record_->pos.hash_key;
  record_->pos.hash_key = record_->repetition_list[kWhite][0];
  EXPECT_EQ(DetectRepetitionDraw(record_, ply, kWhite), 0);
  record_->pos.hash_key = current;
}

TEST_F(DrawTest, FiftyMoveCountDecides) {
  record_->ply_status[1].fifty_count = 100;
  EXPECT_EQ(DetectRepetitionDraw(record_, 1, kWhite), 1);
  record_->ply_status[1].fifty_count = 99;
  EXPECT_EQ(DetectRepetitionDraw(record_, 1, kWhite), 0);
  // Also a checkmated side scores the draw at 100 plies.
  SetRootPosition("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
  record_->ply_status[1].fifty_count = 100;
  EXPECT_EQ(DetectRepetitionDraw(record_, 1, kBlack), 1);
}

TEST_F(DrawTest, ScanCoversOnlyTheWindowAndStopsAtTheFirstKey) {
  const uint64_t key = record_->pos.hash_key;
  record_->repetition_count[kWhite] = 3;
  record_->repetition_list[kWhite][0] = key;
  record_->repetition_list[kWhite][1] = 11;
  record_->repetition_list[kWhite][2] = 12;
  struct Case {
    int fifty;
    int expected;
  };
  // (f + 1) / 2 keys from the newest back: key 0 is the third from the end.
  const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {40, 1}};
  for (const Case& c : cases) {
    record_->ply_status[1].fifty_count = static_cast<uint8_t>(c.fifty);
    EXPECT_EQ(DetectRepetitionDraw(record_, 1, kWhite), c.expected) << c.fifty;
  }
  record_->repetition_count[kWhite] = 0;
  record_->ply_status[1].fifty_count = 40;
  EXPECT_EQ(DetectRepetitionDraw(record_, 1, kWhite), 0);
}

}  // namespace
