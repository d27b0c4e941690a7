// The variation text: move numbers for either side to begin, with numbers on
// and off, check, mate, castling and promotion marks, the long form, a line
// of 64 moves (its text and the record unchanged), a null move passing the
// turn, an illegal move ending the text, and a second call replacing the
// first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/board_fixture.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"
#include "tools/variation_text.h"

namespace {

class VariationTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    saved_flags_ = shared->display_flags;
    saved_number_ = shared->move_number;
    shared->display_flags = DISPLAY_MOVENUM;
    long_output = 0;
  }
  void TearDown() override {
    shared->display_flags = saved_flags_;
    shared->move_number = saved_number_;
    long_output = 0;
  }

  // Sets up `fen` at plies 0 and 1; returns the side to move.
  int Position(const std::string& fen) { return SetUpFen(RootRecord(), fen); }

  PvLine Line(int side, const std::vector<std::string>& moves) { return LineOfMoves(RootRecord(), side, moves); }

  // The text, and a check that the record is as it was.
  std::string Text(int side, const PvLine& line) {
    SearchRecord* r = RootRecord();
    const PositionRecord before = r->pos;
    const PlyStatus status = r->ply_status[1];
    const int repetitions[2] = {r->repetition_count[0], r->repetition_count[1]};
    std::string text = FormatVariationText(r, side, line);
    EXPECT_EQ(std::memcmp(&before, &r->pos, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&status, &r->ply_status[1], sizeof status), 0);
    EXPECT_EQ(r->repetition_count[0], repetitions[0]);
    EXPECT_EQ(r->repetition_count[1], repetitions[1]);
    return text;
  }

  int saved_flags_ = 0;
  int saved_number_ = 1;
};

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST_F(VariationTextTest, MoveNumbersForEitherSideAndWithoutNumbers) {
  struct Case {
    const char* fen;
    int move_number;
    std::vector<std::string> moves;
    bool numbers;
    const char* expected;
  };
  const Case cases[] = {
      {kStart, 12, {}, true, " 12."},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 12, {}, true, " 12. ..."},
      {kStart, 12, {}, false, ""},
      {kStart, 12, {"e4"}, true, " 12. e4"},
      {kStart, 12, {"Nf3", "Nc6", "e4"}, true, " 12. Nf3 Nc6 13. e4"},
      {kStart, 12, {"Nf3", "Nc6", "e4"}, false, " Nf3 Nc6 e4"},
      {"6k1/5ppp/8/8/8/8/5PPP/3Q2K1 b - -", 30, {"Kf8", "Qd8#"}, true, " 30. ... Kf8 31. Qd8#"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 5, {"O-O", "O-O-O", "Rf7"}, true, " 5. O-O O-O-O 6. Rf7"},
      {"4k3/P7/8/8/8/8/8/4K2R w K -", 40, {"a8=Q+", "Ke7", "Rh7+"}, true, " 40. a8=Q+ Ke7 41. Rh7+"},
  };
  for (const Case& c : cases) {
    const int side = Position(c.fen);
    shared->move_number = c.move_number;
    shared->display_flags = c.numbers ? DISPLAY_MOVENUM : 0;
    EXPECT_EQ(Text(side, Line(side, c.moves)), c.expected) << c.fen;
  }
}

TEST_F(VariationTextTest, LongFormFollowsTheOutputSetting) {
  const int side = Position(kStart);
  shared->move_number = 1;
  long_output = 1;
  EXPECT_EQ(Text(side, Line(side, {"Nf3", "d5"})), " 1. Ng1f3 d7d5");
}

TEST_F(VariationTextTest, SixtyFourMovesAreWrittenInFullAndTheRecordIsUnchanged) {
  // Knights out and back, 16 rounds of four moves; in the long form with
  // five-digit move numbers the text passes 600 characters.
  struct Case {
    int long_form;
    int move_number;
    const char* moves[4];
    const char* written[4];
  };
  const Case cases[] = {
      {0, 100, {"Nf3", "Nf6", "Ng1", "Ng8"}, {"Nf3", "Nf6", "Ng1", "Ng8"}},
      {1, 99990, {"Nc3", "Nc6", "Nb1", "Nb8"}, {"Nb1c3", "Nb8c6", "Nc3b1", "Nc6b8"}},
  };
  for (const Case& c : cases) {
    const int side = Position(kStart);
    shared->move_number = c.move_number;
    long_output = c.long_form;
    std::vector<std::string> moves;
    std::string expected;
    for (int i = 0; i < 64; i++) {
      moves.push_back(c.moves[i % 4]);
      if (i % 2 == 0) {
        expected += ' ';
        expected += std::to_string(c.move_number + i / 2);
        expected += '.';
      }
      expected += ' ';
      expected += c.written[i % 4];
    }
    EXPECT_EQ(Text(side, Line(side, moves)), expected);
  }
  EXPECT_GT(variation_text.size(), 600u);
}

TEST_F(VariationTextTest, ANullMovePassesTheTurnAndAnIllegalMoveEndsTheText) {
  // Each case: the words of a legal line, and the line written from them by
  // index into those words, -1 for the null move (0).
  struct Case {
    const char* fen;
    std::vector<std::string> moves;
    std::vector<int> path;
    const char* expected;
  };
  const Case cases[] = {
      {kStart, {"e4", "e5", "Nf3"}, {0, -1, 2}, " 3. e4 null 4. Nf3"},
      {kStart, {"e4", "e5"}, {-1, 1}, " 3. null e5"},
      {kStart, {"Nf3"}, {-1, -1, 0}, " 3. null null 4. Nf3"},
      // Passing lets the en-passant chance lapse: the capture after two
      // passes is no legal move.
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - -", {"d5", "exd6"}, {0, -1, -1, 1}, " 3. ... d5 4. null null"},
      // e2-e4 again: no pawn stands on e2.
      {kStart, {"e4", "e5"}, {0, 1, 0}, " 3. e4 e5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const int side = Position(c.fen);
    shared->move_number = 3;
    const PvLine words = Line(side, c.moves);
    PvLine line{};
    for (int index : c.path) line.path[++line.pathl] = index < 0 ? 0 : words.path[index + 1];
    EXPECT_EQ(Text(side, line), c.expected);
  }
}

TEST_F(VariationTextTest, ASecondCallReplacesTheFirst) {
  const int side = Position(kStart);
  shared->move_number = 7;
  FormatVariationText(RootRecord(), side, Line(side, {"e4", "e5", "Nf3"}));
  EXPECT_EQ(std::string(FormatVariationText(RootRecord(), side, Line(side, {"d4"}))), " 7. d4");
  EXPECT_EQ(variation_text, " 7. d4");
}

}  // namespace
