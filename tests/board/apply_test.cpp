// Making and taking back moves: single moves with every side effect checked
// by hand, the repetition list's capacity, and a walk over the move trees of
// several positions that checks every apply against a rebuild from the board
// and every retract bit for bit.
#include "board/apply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/keys.h"
#include "board/make_unmake.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board_fixture.h"
#include "records/search_record.h"
#include "test_support.h"

namespace {

// Every byte is cleared, padding included, because the tests compare parts of the record with
// memcmp. The cast to void* states that overwriting the object byte by byte is meant. Each record
// lives on the heap and belongs to the caller.
std::unique_ptr<SearchRecord> NewRecord() {
  auto record = std::make_unique<SearchRecord>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof(SearchRecord));
  return record;
}

// The record with its position copied and rebuilt from board and the status
// of `ply`, read as a game position (a castled side holds no rights).
void ExpectMatchesRebuild(SearchRecord* record, int ply, SearchRecord* scratch) {
  // Only the board and one status are copied. Keys, bitboards, counts and material are worked out
  // anew from them, so a value that ApplyMove updated wrongly cannot reach the other side of the
  // comparison.
  std::memcpy(scratch->pos.board, record->pos.board, sizeof(record->pos.board));
  PlyStatus status = record->ply_status[ply];
  // Castling during a search leaves a negative mark, such as -5 for ply 5. The rebuild must see 0
  // there, or the two hash keys could not be compared on equal terms.
  for (int side : {kBlack, kWhite}) {
    if (status.castle[side] < 0) status.castle[side] = 0;
  }
  // RebuildPositionState gets no ply, so the status goes to entry 0, where a game position keeps
  // it.
  scratch->ply_status[0] = status;
  RebuildPositionState(scratch);
  const PositionRecord& a = record->pos;
  const PositionRecord& b = scratch->pos;
  // A failed ASSERT leaves only this function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so
  // that their own loop stops as well.
  ASSERT_EQ(a.hash_key, b.hash_key);
  ASSERT_EQ(a.pawn_hash_key, b.pawn_hash_key);
  ASSERT_EQ(0, std::memcmp(a.bitboards, b.bitboards, sizeof(a.bitboards)));
  ASSERT_EQ(a.rooks_queens, b.rooks_queens);
  ASSERT_EQ(a.bishops_queens, b.bishops_queens);
  ASSERT_EQ(a.material_evaluation, b.material_evaluation);
  ASSERT_EQ(a.king_square[kBlack], b.king_square[kBlack]);
  ASSERT_EQ(a.king_square[kWhite], b.king_square[kWhite]);
  ASSERT_EQ(0, std::memcmp(a.piece_count, b.piece_count, sizeof(a.piece_count)));
  ASSERT_EQ(a.TotalAllPieces, b.TotalAllPieces);
}

// Everything an apply/retract pair must leave as it was.
struct Snapshot {
  // Copied and compared as raw bytes, so a field added to PositionRecord later is covered without
  // a change here.
  PositionRecord pos;
  int32_t repetition_count[2];
  // Only the newest key of each side is kept, not the whole list. With the count it shows whether
  // the key that a move added has gone again.
  uint64_t newest_key[2];
  PlyStatus status;

  Snapshot(const SearchRecord* record, int ply) {
    std::memcpy(&pos, &record->pos, sizeof(pos));
    for (int side : {kBlack, kWhite}) {
      repetition_count[side] = record->repetition_count[side];
      // An empty list has no newest key. Storing 0 then avoids reading the entry at index -1.
      newest_key[side] = repetition_count[side] ? record->repetition_list[side][repetition_count[side] - 1] : 0;
    }
    status = record->ply_status[ply];
  }

  bool operator==(const Snapshot& other) const {
    return std::memcmp(&pos, &other.pos, sizeof(pos)) == 0 &&
           std::memcmp(repetition_count, other.repetition_count, sizeof(repetition_count)) == 0 &&
           std::memcmp(newest_key, other.newest_key, sizeof(newest_key)) == 0 &&
           std::memcmp(&status, &other.status, sizeof(status)) == 0;
  }
};

// The usual course of a test is SetUpAndApply, checks on the record, then RetractAndCheck with the
// same ply, move and side. `before_` holds one snapshot, replaced by the next SetUpAndApply, so
// any further moves made in between must be retracted first, the newest one first.
class ApplyMoveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
  void SetUp() override {
    // New cleared records for every test keep repetition lists, counts and marker values of one
    // test out of the next.
    record_ = NewRecord();
    scratch_ = NewRecord();
  }

  // Sets up a FEN, copies its status to `ply` and applies `move` there.
  int SetUpAndApply(const char* fen, int ply, Move move) {
    // SetUpFen leaves the status in entry 0, while a search line starts at ply 1 or deeper, so the
    // status is copied to where ApplyMove will read it. The snapshot must come after this copy and
    // before the move, or the comparison after the retract would fail for a correct pair.
    const int side = SetUpFen(record_.get(), fen);
    record_->ply_status[ply] = record_->ply_status[0];
    before_key_ = record_->pos.hash_key;
    before_pawn_key_ = record_->pos.pawn_hash_key;
    before_ = std::make_unique<Snapshot>(record_.get(), ply);
    ApplyMove(record_.get(), ply, move, side);
    return side;
  }

  // Retracts and checks that the record is back to what it was.
  void RetractAndCheck(int ply, Move move, int side) {
    RetractMove(record_.get(), ply, move, side);
    EXPECT_TRUE(Snapshot(record_.get(), ply) == *before_);
  }

  // ApplyMove writes the new status one entry above its ply and leaves the entry at the ply alone,
  // which is what lets a retract get the old status back.
  const PlyStatus& Next(int ply) const { return record_->ply_status[ply + 1]; }

  std::unique_ptr<SearchRecord> record_;
  std::unique_ptr<SearchRecord> scratch_;
  std::unique_ptr<Snapshot> before_;
  uint64_t before_key_ = 0;
  uint64_t before_pawn_key_ = 0;
};

TEST_F(ApplyMoveTest, DoubleStepSetsTargetOnlyBesideAnEnemyPawn) {
  const Move e2e4 = MakeMove(Sq("e2"), Sq("e4"), kPawn);
  // An expected value of 0 means no target. That is unambiguous, since square 0 is a1 and a double
  // step can only pass over the third or the sixth rank.
  struct Case {
    const char* fen;
    int expected_ep;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", Sq("e3")},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - -", Sq("e3")},
      // A pawn two files away, a White pawn beside, a Black piece beside: none.
      {"4k3/8/8/8/2p5/8/4P3/4K3 w - -", 0},
      {"4k3/8/8/8/3P4/8/4P3/4K3 w - -", 0},
      {"4k3/8/8/8/3n4/8/4P3/4K3 w - -", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int side = SetUpAndApply(c.fen, 1, e2e4);
    EXPECT_EQ(Next(1).ep_square, c.expected_ep);
    // The status check covers the target square; the rebuild also covers its part of the hash key.
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 2, scratch_.get()));
    RetractAndCheck(1, e2e4, side);
  }
  // Across the a/h edge: no wrap to the other side of the board.
  const Move h2h4 = MakeMove(Sq("h2"), Sq("h4"), kPawn);
  // Squares are numbered along the ranks, so h4 is 31 and a5 is 32. A test of the neighbouring
  // numbers without a look at the rank would take the pawn on a5 for a neighbour of h4. The second
  // case meets the same edge from the other side, and the last one shows that a real neighbour on
  // b5 still sets a6.
  SetUpAndApply("4k3/8/8/p7/8/8/7P/4K3 w - -", 1, h2h4);
  EXPECT_EQ(Next(1).ep_square, 0);
  const Move a7a5 = MakeMove(Sq("a7"), Sq("a5"), kPawn);
  SetUpAndApply("4k3/p7/8/8/7P/8/8/4K3 b - -", 1, a7a5);
  EXPECT_EQ(Next(1).ep_square, 0);
  SetUpAndApply("4k3/p7/8/1P6/8/8/8/4K3 b - -", 1, a7a5);
  EXPECT_EQ(Next(1).ep_square, Sq("a6"));
}

TEST_F(ApplyMoveTest, TargetLastsOnePly) {
  const Move e2e4 = MakeMove(Sq("e2"), Sq("e4"), kPawn);
  SetUpAndApply("4k3/8/8/8/3p4/8/4P3/4K3 w - -", 1, e2e4);
  ASSERT_EQ(Next(1).ep_square, Sq("e3"));
  // The XOR of two keys leaves just what changed between them: the pawn's two squares and the
  // target. No term for the side to move appears, so the hash key does not tell whose turn it is.
  EXPECT_EQ(record_->pos.hash_key ^ before_key_,
            ep_keys[Sq("e3")] ^ piece_keys[kWhite][kPawn][Sq("e2")] ^ piece_keys[kWhite][kPawn][Sq("e4")]);
  // Black does not take: the key and the target go whatever is played.
  const Move king_move = MakeMove(Sq("e8"), Sq("d8"), kKing);
  const uint64_t key_after_e4 = record_->pos.hash_key;
  ApplyMove(record_.get(), 2, king_move, kBlack);
  EXPECT_EQ(Next(2).ep_square, 0);
  // The target's key is the same term that the double step put in, so a second XOR takes it out,
  // although the king move has nothing to do with the pawns.
  EXPECT_EQ(record_->pos.hash_key ^ key_after_e4,
            ep_keys[Sq("e3")] ^ piece_keys[kBlack][kKing][Sq("e8")] ^ piece_keys[kBlack][kKing][Sq("d8")]);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 3, scratch_.get()));
  // Moves come back in reverse order. After the first retract the target must be there again,
  // because the status for ply 2 was not overwritten by Black's move.
  RetractMove(record_.get(), 2, king_move, kBlack);
  EXPECT_EQ(record_->pos.hash_key, key_after_e4);
  EXPECT_EQ(Next(1).ep_square, Sq("e3"));
  RetractAndCheck(1, e2e4, kWhite);
}

TEST_F(ApplyMoveTest, EnPassantCaptureAndRetract) {
  // The captured man is named in the move although d6 is empty. The pawn it stands for is on d5,
  // one rank behind the target, and the checks below look there.
  const Move e5d6 = MakeMove(Sq("e5"), Sq("d6"), kPawn, kPawn);
  const int side = SetUpAndApply("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 1, e5d6);
  EXPECT_EQ(record_->pos.board[Sq("d5")], 0);
  EXPECT_EQ(record_->pos.board[Sq("d6")], kPawn);
  // Four men stood on the board, and the capture leaves three.
  EXPECT_EQ(record_->pos.TotalAllPieces, 3);
  EXPECT_EQ(record_->pos.piece_count[kBlack][kPawn], 0);
  EXPECT_EQ(Next(1).fifty_count, 0);
  EXPECT_EQ(Next(1).ep_square, 0);
  // Three terms change: the taken pawn on d5, and the capturing pawn on e5 and on d6. A capture
  // keyed on d6 like an ordinary one would fail here.
  EXPECT_EQ(record_->pos.pawn_hash_key ^ before_pawn_key_, piece_keys[kBlack][kPawn][Sq("d5")] ^
                                                              piece_keys[kWhite][kPawn][Sq("e5")] ^
                                                              piece_keys[kWhite][kPawn][Sq("d6")]);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 2, scratch_.get()));
  RetractAndCheck(1, e5d6, side);
  // Black men are negative on the board, so the sign shows that the pawn came back with its own
  // colour.
  EXPECT_EQ(record_->pos.board[Sq("d5")], -kPawn);
  EXPECT_EQ(record_->pos.board[Sq("d6")], 0);

  // Black takes en passant toward the h-file.
  const Move d4e3 = MakeMove(Sq("d4"), Sq("e3"), kPawn, kPawn);
  SetUpAndApply("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 1, d4e3);
  EXPECT_EQ(record_->pos.board[Sq("e4")], 0);
  EXPECT_EQ(record_->pos.board[Sq("e3")], -kPawn);
  ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 2, scratch_.get()));
  RetractAndCheck(1, d4e3, kBlack);
}

// Rights lost by rook moves, rook captures and king moves, each with its key.
TEST_F(ApplyMoveTest, CastlingRightsAndKeys) {
  // Castling rights are two bits, 1 for the king side and 2 for the queen side, with keys 0 and 1
  // in that order. With both rights a side holds 3. When the a1 rook moves, bit 2 goes, 1 is left,
  // and the key changes by castle_keys[kWhite][1].
  struct Case {
    const char* fen;
    Move move;
    // The side whose rights are checked, which is not the mover when a rook is captured in its
    // corner.
    int side_changed;
    int expected_castle;
    // The keys of the rights that were lost, combined by XOR. It is 0 when no right was held to
    // lose, which catches a key toggled for a right that was already gone.
    uint64_t castle_key_change;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", MakeMove(Sq("a1"), Sq("a3"), kRook), kWhite, 1, castle_keys[kWhite][1]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", MakeMove(Sq("h1"), Sq("h3"), kRook), kWhite, 0, castle_keys[kWhite][0]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", MakeMove(Sq("h1"), Sq("h3"), kRook), kWhite, 2, castle_keys[kWhite][0]},
      // A rook away from home changes nothing; neither does one without rights.
      {"r3k2r/8/8/8/8/8/R7/4K2R w Kkq -", MakeMove(Sq("a2"), Sq("a3"), kRook), kWhite, 1, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", MakeMove(Sq("a1"), Sq("a3"), kRook), kWhite, 0, 0},
      // A capture on h8 takes Black's king-side right, whatever captures.
      {"r3k2r/8/6N1/8/8/8/8/4K3 w kq -", MakeMove(Sq("g6"), Sq("h8"), kKnight, kRook), kBlack, 2,
       castle_keys[kBlack][0]},
      {"r3k2r/8/8/8/8/8/8/4K2R w kq -", MakeMove(Sq("h1"), Sq("h8"), kRook, kRook), kBlack, 2,
       castle_keys[kBlack][0]},
      {"r3k2r/8/8/8/8/8/8/B3K3 w kq -", MakeMove(Sq("a1"), Sq("h8"), kBishop, kRook), kBlack, 2,
       castle_keys[kBlack][0]},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq -", MakeMove(Sq("a8"), Sq("a1"), kRook), kBlack, 1, castle_keys[kBlack][1]},
      // Black captures on a1 with White holding both rights.
      {"r3k3/8/8/8/8/8/8/R3K2R b KQ -", MakeMove(Sq("a8"), Sq("a1"), kRook, kRook), kWhite, 1,
       castle_keys[kWhite][1]},
      // A king step gives up every right still held.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", MakeMove(Sq("e1"), Sq("f1"), kKing), kWhite, 0,
       castle_keys[kWhite][0] ^ castle_keys[kWhite][1]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", MakeMove(Sq("e1"), Sq("d2"), kKing), kWhite, 0, castle_keys[kWhite][1]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", MakeMove(Sq("e1"), Sq("d2"), kKing), kWhite, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int side = SetUpAndApply(c.fen, 1, c.move);
    EXPECT_EQ(Next(1).castle[c.side_changed], c.expected_castle);
    // The status at the old ply still holds the values from before the move, so it serves as the
    // reference for the side that must not change.
    EXPECT_EQ(Next(1).castle[c.side_changed ^ 1], record_->ply_status[1].castle[c.side_changed ^ 1]);
    // Works out the part of the key change that comes from the men: the mover leaves one square
    // and enters another, and a captured man leaves the target square. With that removed by XOR,
    // only the castling part is left. This works because none of these moves is a promotion or an
    // en passant capture.
    uint64_t men_change = piece_keys[side][Piece(c.move)][From(c.move)] ^ piece_keys[side][Piece(c.move)][To(c.move)];
    if (Captured(c.move)) men_change ^= piece_keys[side ^ 1][Captured(c.move)][To(c.move)];
    EXPECT_EQ(record_->pos.hash_key ^ before_key_ ^ men_change, c.castle_key_change);
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 2, scratch_.get()));
    RetractAndCheck(1, c.move, side);
  }
}

TEST_F(ApplyMoveTest, CastlingMovesTheRookAndMarksThePly) {
  struct Case {
    const char* fen;
    const char* king_from;
    const char* king_to;
    const char* rook_from;
    const char* rook_to;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "g1", "h1", "f1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "c1", "a1", "d1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "g8", "h8", "f8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQq -", "e8", "c8", "a8", "d8"},
  };
  // A ply other than 0 or 1 makes the mark -5 easy to tell from "no rights" and from a fixed -1.
  const int ply = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.king_to);
    const Move castle = MakeMove(Sq(c.king_from), Sq(c.king_to), kKing);
    const int side = SetUpAndApply(c.fen, ply, castle);
    // The board holds White men as positive and Black men as negative numbers, and `side` is 1 for
    // White.
    const int8_t rook = static_cast<int8_t>(side ? kRook : -kRook);
    EXPECT_EQ(Next(ply).castle[side], -ply);
    EXPECT_EQ(record_->pos.board[Sq(c.rook_from)], 0);
    EXPECT_EQ(record_->pos.board[Sq(c.rook_to)], rook);
    EXPECT_EQ(record_->pos.king_square[side], Sq(c.king_to));
    // The slider set is kept apart from the board and the bitboards, so the rook's move has to be
    // made there as well.
    EXPECT_TRUE(record_->pos.rooks_queens & set_mask[Sq(c.rook_to)]);
    EXPECT_FALSE(record_->pos.rooks_queens & set_mask[Sq(c.rook_from)]);
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), ply + 1, scratch_.get()));

    // A later king move in the same line leaves the castle value and key alone.
    const int opp = side ^ 1;
    // The other side plays a rook up or down the a-file, so that the castled side can move twice
    // in one line as in a real search.
    const Move reply = MakeMove(Sq(side ? "a8" : "a1"), Sq(side ? "a7" : "a2"), kRook);
    ApplyMove(record_.get(), ply + 1, reply, opp);
    // One rank is 8 squares: White's king goes from g1 to g2 or c1 to c2, Black's from g8 to g7 or
    // c8 to c7.
    const Move king_step = MakeMove(Sq(c.king_to), Sq(c.king_to) + (side ? 8 : -8), kKing);
    const uint64_t key_before_step = record_->pos.hash_key;
    ApplyMove(record_.get(), ply + 2, king_step, side);
    // The value must still be -5, the ply of castling, and not the -7 of this king move or 0.
    EXPECT_EQ(Next(ply + 2).castle[side], -ply);
    EXPECT_EQ(record_->pos.hash_key ^ key_before_step,
              piece_keys[side][kKing][From(king_step)] ^ piece_keys[side][kKing][To(king_step)]);
    RetractMove(record_.get(), ply + 2, king_step, side);
    RetractMove(record_.get(), ply + 1, reply, opp);
    RetractAndCheck(ply, castle, side);
  }
  // Castling in the game itself (ply 0) leaves 0, not a mark.
  const Move e1g1 = MakeMove(Sq("e1"), Sq("g1"), kKing);
  // Minus the ply is 0 here, the same value as for a side without rights, so later searches see
  // nothing special.
  SetUpAndApply("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 0, e1g1);
  EXPECT_EQ(Next(0).castle[kWhite], 0);
}

TEST_F(ApplyMoveTest, PromotionsWithAndWithoutCapture) {
  struct Case {
    const char* fen;
    Move move;
    // Pawn 100, knight and bishop 325, rook 500 and queen 970 explain the sums. A queen in place
    // of a pawn gives 970 - 100 = 870, and a captured rook adds 500. When Black promotes, both
    // parts are negative.
    int material_change;  // White's view
    // Change of entry 0 of the mover's piece counts, which holds a sum of weights: 3 for a knight
    // or bishop, 5 for a rook, 9 for a queen. A new queen adds 9 and not 8, since the pawn it
    // replaces does not count there.
    int own_units_change;
    int enemy_units_change;
  } cases[] = {
      // b7xa8=Q taking a rook, Black holding the queen-side right.
      {"r3k3/1P6/8/8/8/8/8/4K3 w q -", MakeMove(Sq("b7"), Sq("a8"), kPawn, kRook, kQueen), -100 + 970 + 500, 9, -5},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("b8"), kPawn, 0, kQueen), 870, 9, 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("b8"), kPawn, 0, kRook), 400, 5, 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("b8"), kPawn, 0, kBishop), 225, 3, 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("b8"), kPawn, 0, kKnight), 225, 3, 0},
      // Slider sets where the taken man and the new man differ in kind.
      {"2b1k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("c8"), kPawn, kBishop, kRook), 400 + 325, 5, -3},
      {"2q1k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("c8"), kPawn, kQueen, kBishop), 225 + 970, 3, -9},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("c8"), kPawn, kRook, kKnight), 225 + 500, 3, -5},
      {"2n1k3/1P6/8/8/8/8/8/4K3 w - -", MakeMove(Sq("b7"), Sq("c8"), kPawn, kKnight, kQueen), 870 + 325, 9, -3},
      // Black promotes on the first rank, taking a queen.
      {"4k3/8/8/8/8/8/6p1/4K2Q b - -", MakeMove(Sq("g2"), Sq("h1"), kPawn, kQueen, kQueen), -870 - 970, 9, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int side = SetUpAndApply(c.fen, 1, c.move);
    const PositionRecord& start = before_->pos;
    const int to = To(c.move);
    // The new man has the mover's sign, so a queen made by Black is stored as a negative number.
    EXPECT_EQ(record_->pos.board[to], side ? Promote(c.move) : -Promote(c.move));
    EXPECT_EQ(record_->pos.material_evaluation - start.material_evaluation, c.material_change);
    EXPECT_EQ(record_->pos.piece_count[side][0] - start.piece_count[side][0], c.own_units_change);
    EXPECT_EQ(record_->pos.piece_count[side ^ 1][0] - start.piece_count[side ^ 1][0], c.enemy_units_change);
    // The pawn leaves the board for good, also in the cases where the promoted man is one of the
    // kind just captured.
    EXPECT_EQ(record_->pos.piece_count[side][kPawn], start.piece_count[side][kPawn] - 1);
    EXPECT_EQ(Next(1).fifty_count, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record_.get(), 2, scratch_.get()));
    RetractAndCheck(1, c.move, side);
  }
  // The first case again, with the right dropped and its key.
  SetUpAndApply("r3k3/1P6/8/8/8/8/8/4K3 w q -", 1, MakeMove(Sq("b7"), Sq("a8"), kPawn, kRook, kQueen));
  EXPECT_EQ(Next(1).castle[kBlack], 0);
  // The captured rook was in only one of the two slider sets, and the queen that replaces it must
  // be in both. Removing the rook after adding the queen would lose her from this one.
  EXPECT_TRUE(record_->pos.rooks_queens & set_mask[Sq("a8")]);
  EXPECT_TRUE(record_->pos.bishops_queens & set_mask[Sq("a8")]);
}

TEST_F(ApplyMoveTest, FiftyMoveCount) {
  const char* fen = "4k3/8/8/8/8/8/4P3/4K1N1 w - -";
  const Move knight = MakeMove(Sq("g1"), Sq("f3"), kKnight);
  const Move pawn = MakeMove(Sq("e2"), Sq("e3"), kPawn);
  // The count is a byte and stops at 255. From 254 it goes to 255 and then stays; without the
  // stop, 256 would wrap to 0 and look like a fresh count. A pawn move sets 200 back to 0.
  struct Case {
    int before;
    Move move;
    int after;
  } cases[] = {{0, knight, 1}, {98, knight, 99}, {254, knight, 255}, {255, knight, 255}, {200, pawn, 0}};
  for (const Case& c : cases) {
    SetUpFen(record_.get(), fen);
    record_->ply_status[1] = record_->ply_status[0];
    // The count is set by hand, which reaches the limit without playing hundreds of moves.
    record_->ply_status[1].fifty_count = static_cast<uint8_t>(c.before);
    ApplyMove(record_.get(), 1, c.move, kWhite);
    EXPECT_EQ(Next(1).fifty_count, c.after) << c.before;
    RetractMove(record_.get(), 1, c.move, kWhite);
    // The old count is not worked out backwards, which would be impossible from 0 or 255. It is
    // still in the entry of its own ply.
    EXPECT_EQ(record_->ply_status[1].fifty_count, c.before);
  }
}

TEST_F(ApplyMoveTest, RepetitionListKeepsTheMoverKeys) {
  const Move g1f3 = MakeMove(Sq("g1"), Sq("f3"), kKnight);
  const Move g8f6 = MakeMove(Sq("g8"), Sq("f6"), kKnight);
  SetUpFen(record_.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  record_->ply_status[1] = record_->ply_status[0];
  const uint64_t start_key = record_->pos.hash_key;
  ApplyMove(record_.get(), 1, g1f3, kWhite);
  const uint64_t after_white = record_->pos.hash_key;
  ApplyMove(record_.get(), 2, g8f6, kBlack);
  EXPECT_EQ(record_->repetition_count[kWhite], 1);
  EXPECT_EQ(record_->repetition_count[kBlack], 1);
  // Each side's list holds the keys of the positions in which that side was to move, stored before
  // its move changes the key. White's entry is thus the starting position and Black's the one
  // after Nf3.
  EXPECT_EQ(record_->repetition_list[kWhite][0], start_key);
  EXPECT_EQ(record_->repetition_list[kBlack][0], after_white);
  RetractMove(record_.get(), 2, g8f6, kBlack);
  RetractMove(record_.get(), 1, g1f3, kWhite);
  EXPECT_EQ(record_->repetition_count[kWhite], 0);
  EXPECT_EQ(record_->repetition_count[kBlack], 0);
  EXPECT_EQ(record_->pos.hash_key, start_key);
}

// A full list drops its oldest keys instead of growing past its end.
TEST_F(ApplyMoveTest, FullRepetitionListDropsOldestKeys) {
  const Move g1f3 = MakeMove(Sq("g1"), Sq("f3"), kKnight);
  SetUpFen(record_.get(), "4k3/8/8/8/8/8/8/4K1N1 w - -");
  record_->ply_status[1] = record_->ply_status[0];
  // Every slot gets a number that tells its list and its place, so the checks below can see
  // exactly which keys were kept and where they went.
  for (int i = 0; i < kRepetitionCapacity; i++) {
    record_->repetition_list[kWhite][i] = 1000 + i;
    record_->repetition_list[kBlack][i] = 5000 + i;
  }
  record_->repetition_count[kWhite] = kRepetitionCapacity;
  record_->repetition_count[kBlack] = 7;
  // A marker in a field outside the lists, to show a write that ran past their end.
  record_->pawn_set_both = 0x5a5a5a5a;
  const uint64_t key = record_->pos.hash_key;

  ApplyMove(record_.get(), 1, g1f3, kWhite);
  // Dropping happens before the new key goes in, so the list ends with the kept keys and one more.
  ASSERT_EQ(record_->repetition_count[kWhite], kRepetitionKeysKept + 1);
  for (int i = 0; i < kRepetitionKeysKept; i++) {
    // Slot 0 must hold the oldest key kept, the one that stood kRepetitionKeysKept places before
    // the end, and the last kept slot the old last key. The order stays from old to new.
    ASSERT_EQ(record_->repetition_list[kWhite][i], 1000u + kRepetitionCapacity - kRepetitionKeysKept + i);
  }
  EXPECT_EQ(record_->repetition_list[kWhite][kRepetitionKeysKept], key);
  // The other side's list and what lies behind the lists are untouched.
  EXPECT_EQ(record_->repetition_count[kBlack], 7);
  for (int i = 0; i < kRepetitionCapacity; i++) EXPECT_EQ(record_->repetition_list[kBlack][i], 5000u + i);
  EXPECT_EQ(record_->pawn_set_both, 0x5a5a5a5au);

  // The retract takes back only its own key, and the dropped ones do not return. The count is
  // therefore smaller than before the move, and RetractAndCheck, which compares counts, cannot be
  // used here.
  RetractMove(record_.get(), 1, g1f3, kWhite);
  EXPECT_EQ(record_->repetition_count[kWhite], kRepetitionKeysKept);
  EXPECT_EQ(record_->repetition_list[kWhite][kRepetitionKeysKept - 1], 1000u + kRepetitionCapacity - 1);
  EXPECT_EQ(record_->pos.hash_key, key);
}

// A game of knight moves far beyond the list's capacity, played the way the
// driver plays game moves, then a deep line of the search on top of it: the
// lists always hold the newest keys, in order, and never run past their end.
TEST_F(ApplyMoveTest, LongReversibleGameStaysInsideTheLists) {
  SetUpFen(record_.get(), "1n2k1n1/8/8/8/8/8/8/1N2K1N1 w - -");
  // Eight half-moves bring all four knights home, so the tour can be repeated without end, with no
  // capture and no pawn move to reset anything.
  const char* tour[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"},
                           {"b1", "c3"}, {"b8", "c6"}, {"c3", "b1"}, {"c6", "b8"}};
  // The full record of keys for each side, kept by the test without a limit, against which the
  // shortened lists are compared.
  std::vector<uint64_t> history[2];
  record_->pawn_set_both = 0x77;
  int side = kWhite;
  for (int n = 0; n < 700; n++) {
    const auto& step = tour[n % 8];
    const Move move = MakeMove(Sq(step[0]), Sq(step[1]), kKnight);
    history[side].push_back(record_->pos.hash_key);
    // A game move is applied at ply 0 and writes its result to entry 1. Copying that back to entry
    // 0 makes it the current status for the next move; without the copy the fifty-move count would
    // not grow.
    ApplyMove(record_.get(), 0, move, side);
    record_->ply_status[0] = record_->ply_status[1];
    side ^= 1;
    for (int s : {kBlack, kWhite}) {
      const int count = record_->repetition_count[s];
      ASSERT_LE(count, static_cast<int>(history[s].size()));
      // As long as a side has played fewer moves than the number of keys kept, all its keys must
      // be there. After that at least the kept number must remain, however often the list has been
      // cut.
      ASSERT_GE(count, std::min<int>(history[s].size(), kRepetitionKeysKept));
      ASSERT_LE(count, kRepetitionCapacity);
      // Compares from the newest key backwards, since the place of a key in the list shifts when
      // old ones are dropped.
      for (int k = 1; k <= count; k++) {
        ASSERT_EQ(record_->repetition_list[s][count - k], history[s][history[s].size() - k]);
      }
    }
  }
  // Seven hundred moves without a capture or a pawn move are far more than the count can hold, so
  // it stands at its limit.
  EXPECT_EQ(record_->ply_status[0].fifty_count, 255);
  EXPECT_EQ(record_->pawn_set_both, 0x77u);

  // A 66-ply line on top, then back: every retract drops its own key and the
  // newest keys of the game come back unchanged.
  Snapshot before(record_.get(), 1);
  record_->ply_status[1] = record_->ply_status[0];
  std::vector<Move> line;
  int line_side = side;
  for (int ply = 1; ply <= 66; ply++) {
    // The tour goes on where the game stopped: 700 leaves a remainder of 4 when divided by 8, so
    // ply 1 plays b1 to c3. The number of game moves is even, which makes it White's turn, as that
    // step needs.
    const auto& step = tour[(700 + ply - 1) % 8];
    const Move move = MakeMove(Sq(step[0]), Sq(step[1]), kKnight);
    const uint64_t key = record_->pos.hash_key;
    ApplyMove(record_.get(), ply, move, line_side);
    const int count = record_->repetition_count[line_side];
    ASSERT_LE(count, kRepetitionCapacity);
    ASSERT_EQ(record_->repetition_list[line_side][count - 1], key);
    line.push_back(move);
    line_side ^= 1;
  }
  for (int ply = 66; ply >= 1; ply--) {
    // After the loop above, `line_side` is the side that would move next, so it is flipped before
    // each retract to name the side that made the move.
    line_side ^= 1;
    RetractMove(record_.get(), ply, line[ply - 1], line_side);
  }
  EXPECT_EQ(record_->pos.hash_key, before.pos.hash_key);
  for (int s : {kBlack, kWhite}) {
    const int count = record_->repetition_count[s];
    // The line adds 33 keys to each list and may cause a cut on the way, which the retracts do not
    // undo. At least 50 keys of the game must still be left for each side.
    ASSERT_GE(count, 50);
    for (int k = 1; k <= count; k++) {
      ASSERT_EQ(record_->repetition_list[s][count - k], history[s][history[s].size() - k]);
    }
  }
}

// ---------------------------------------------------------------------------
// Walks over whole move trees.

// The next ply's status by the plain rules, from the position before the
// move: the target of a double step beside an enemy pawn, the fifty-move
// count, and the castling values (rights lost by a king move, a rook leaving
// its home or a rook taken there; castling marks the ply; a side that has
// castled or lost its rights keeps its value).
PlyStatus ExpectedStatus(const SearchRecord* before, int ply, Move move, int side) {
  const int opp = side ^ 1;
  const int from = From(move);
  const int to = To(move);
  const PlyStatus now = before->ply_status[ply];
  PlyStatus next = now;
  next.ep_square = 0;
  // A difference of 16 is two ranks, which only a double step can give for a pawn.
  if (Piece(move) == kPawn && std::abs(to - from) == 16) {
    for (int beside : {to - 1, to + 1}) {
      // The rank check drops a neighbour across the edge: for a5, square 32, the number 31 is h4
      // and lies on another rank. The target is the middle of the step, so e2 to e4, 12 to 28,
      // gives 20, which is e3.
      if (beside / 8 == to / 8 && before->pos.board[beside] == (side ? -kPawn : kPawn))
        next.ep_square = static_cast<uint8_t>((from + to) / 2);
    }
  }
  const bool resets = Piece(move) == kPawn || Captured(move) != 0;
  // The sum is made as an int and cut to 255 before it goes back into a byte, so it cannot wrap.
  next.fifty_count = resets ? 0 : static_cast<uint8_t>(std::min(now.fifty_count + 1, 255));
  // Despite its name this is the square of the a-file corner, 0 for a1 or 56 for a8. Adding 7
  // gives the h-file corner.
  const int home_rank = side ? 0 : 56;
  const int opp_home_rank = side ? 56 : 0;
  // Only a positive value holds rights. Zero and the negative castling marks pass through
  // unchanged, whatever moves.
  if (now.castle[side] > 0) {
    if (Piece(move) == kKing) {
      // A king that moves two files has castled and gets minus the ply; any other king move gives
      // 0.
      next.castle[side] = static_cast<int8_t>(std::abs(to - from) == 2 ? -ply : 0);
    } else if (Piece(move) == kRook && from == home_rank) {
      next.castle[side] &= ~2;
    } else if (Piece(move) == kRook && from == home_rank + 7) {
      next.castle[side] &= ~1;
    }
  }
  // Stands apart from the mover's own rights because one move can change both: a rook going from
  // a1 to a8 and taking a rook there ends the queen-side right of each side. It also covers a pawn
  // that promotes by taking in the corner.
  if (now.castle[opp] > 0 && Captured(move) == kRook) {
    if (to == opp_home_rank) next.castle[opp] &= ~2;
    if (to == opp_home_rank + 7) next.castle[opp] &= ~1;
  }
  return next;
}

// Holds the records and the move lists for one recursive walk. The lists are large, so the object
// belongs on the heap.
struct TreeWalk {
  SearchRecord* record;
  SearchRecord* scratch;
  uint64_t leaves = 0;
  // One row for each ply. A deeper call fills its own row and leaves the list that its caller is
  // still going through alone.
  Move moves[67][2048];

  // Goes through every generated move at this ply: predict the status, apply, check, go deeper
  // while `depth` is above 1, retract, and compare with the snapshot. The record is therefore the
  // same at the end of a call as at its start, which the caller's own comparison relies on.
  void Walk(int ply, int depth, int side) {
    const Snapshot before(record, ply);
    Move* end = GenerateCaptureMoves(record, ply, side, moves[ply]);
    // The quiet moves are written directly behind the captures, so one loop covers both.
    end = GenerateQuietMoves(record, ply, side, end);
    for (Move* m = moves[ply]; m < end; m++) {
      const PlyStatus expected = ExpectedStatus(record, ply, *m, side);
      ApplyMove(record, ply, *m, side);
      const PlyStatus& next = record->ply_status[ply + 1];
      // This check comes before the king is tested, so the status must be right also for moves
      // that turn out to be illegal.
      ASSERT_TRUE(next.ep_square == expected.ep_square && next.fifty_count == expected.fifty_count &&
                  next.castle[kBlack] == expected.castle[kBlack] && next.castle[kWhite] == expected.castle[kWhite])
          << "status after move " << std::hex << *m << std::dec << ": ep " << int{next.ep_square} << " castle "
          << int{next.castle[kBlack]} << "/" << int{next.castle[kWhite]} << " fifty " << int{next.fifty_count}
          << ", expected ep " << int{expected.ep_square} << " castle " << int{expected.castle[kBlack]} << "/"
          << int{expected.castle[kWhite]} << " fifty " << int{expected.fifty_count};
      // The generators may give moves that leave the own king attacked. Such a move is not
      // rebuilt, followed or counted, but it is still retracted below and must leave no trace.
      if (!IsSquareAttackedBy(record, record->pos.king_square[side], side ^ 1)) {
        ASSERT_NO_FATAL_FAILURE(ExpectMatchesRebuild(record, ply + 1, scratch)) << "move " << std::hex << *m;
        // Exact growth by one holds because these lines are short and do not fill the list.
        ASSERT_EQ(record->repetition_count[side], before.repetition_count[side] + 1);
        ASSERT_EQ(record->repetition_list[side][record->repetition_count[side] - 1], before.pos.hash_key);
        ASSERT_EQ(record->saved_hash_key[ply], before.pos.hash_key);
        if (depth > 1) {
          ASSERT_NO_FATAL_FAILURE(Walk(ply + 1, depth - 1, side ^ 1));
        } else {
          // Only legal moves at the last ply count, which makes the total comparable with the
          // known number for the position.
          leaves++;
        }
      }
      // Runs for legal and illegal moves alike. The snapshot taken at the top serves for all of
      // them, so the first move that is not undone fully is the one reported.
      RetractMove(record, ply, *m, side);
      ASSERT_TRUE(Snapshot(record, ply) == before) << "move " << std::hex << *m;
    }
  }
};

TEST_F(ApplyMoveTest, EveryMoveOfSeveralTreesRoundTrips) {
  // The numbers are the well-known counts of legal move sequences of the given depth. They show
  // that the walk skipped no move and added none. The two positions with 9467 are the same one
  // with colours exchanged, so White's and Black's code must agree.
  struct Case {
    const char* fen;
    int depth;
    uint64_t leaves;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
  };
  auto walk = std::make_unique<TreeWalk>();
  walk->record = record_.get();
  walk->scratch = scratch_.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const int side = SetUpFen(record_.get(), c.fen);
    // The walk starts at ply 1, as a search does, so a castling move is marked with a value other
    // than 0.
    record_->ply_status[1] = record_->ply_status[0];
    // Under a sanitizer the walk is one ply shorter to save time. All checks inside it still run,
    // but the leaf count belongs to the full depth and is then not compared.
    const int depth = RunningSanitized() ? c.depth - 1 : c.depth;
    walk->leaves = 0;
    ASSERT_NO_FATAL_FAILURE(walk->Walk(1, depth, side));
    if (depth == c.depth) {
      EXPECT_EQ(walk->leaves, c.leaves);
    }
  }
}

}  // namespace
