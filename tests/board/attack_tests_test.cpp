// Attack tests, the static exchange evaluator and the move legality test, on
// small hand-made positions.
#include "board/attack_tests.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/move_candidates.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board_fixture.h"
#include "records/search_record.h"
#include "test_support.h"

namespace {

Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* name : names) set |= Bitboard{1} << Sq(name);
  return set;
}

class AttackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
  void SetUp() override {
    record_ = std::make_unique<SearchRecord>();
    std::memset(static_cast<void*>(record_.get()), 0, sizeof(SearchRecord));
  }
  SearchRecord* record() { return record_.get(); }
  std::unique_ptr<SearchRecord> record_;
};

TEST_F(AttackTest, IsSquareAttackedBy) {
  struct Case {
    const char* fen;
    const char* square;
    int side;
    int expected;
  } cases[] = {
      // A man on the line shields the square behind it, the own king too.
      {"4r2k/8/8/8/8/8/4B3/4K3 w", "e1", kBlack, 0},
      {"4r2k/8/8/8/8/8/8/4K3 w", "e1", kBlack, 1},
      {"4r2k/8/8/8/4K3/8/8/8 w", "e3", kBlack, 0},
      {"4r2k/8/8/8/4K3/8/8/8 w", "e5", kBlack, 1},
      // Pawns attack diagonally forward only, and never around the edge.
      {"7k/8/8/3p4/8/8/8/K7 w", "c4", kBlack, 1},
      {"7k/8/8/3p4/8/8/8/K7 w", "e4", kBlack, 1},
      {"7k/8/8/3p4/8/8/8/K7 w", "d4", kBlack, 0},
      {"7k/8/8/3p4/8/8/8/K7 w", "e6", kBlack, 0},
      {"7k/8/8/p7/8/8/8/K7 w", "h4", kBlack, 0},
      {"7k/8/8/8/4P3/8/8/K7 w", "f5", kWhite, 1},
      {"7k/8/8/8/4P3/8/8/K7 w", "d3", kWhite, 0},
      {"7k/8/8/8/7P/8/8/K7 w", "a6", kWhite, 0},
      // Knights, sliders of each kind, kings.
      {"7k/8/8/8/8/8/8/KN6 w", "c3", kWhite, 1},
      {"7k/8/8/8/8/8/8/KN6 w", "b3", kWhite, 0},
      {"7k/8/8/8/8/8/8/K1B5 w", "h6", kWhite, 1},
      {"7k/8/8/8/8/8/8/K1B5 w", "c5", kWhite, 0},
      {"7k/8/8/8/8/8/3p4/K1B5 w", "e3", kWhite, 0},
      {"7k/8/8/8/8/8/8/K1R5 w", "c8", kWhite, 1},
      {"7k/8/8/8/8/8/8/K1R5 w", "d2", kWhite, 0},
      {"7k/8/8/8/8/8/8/K1Q5 w", "h6", kWhite, 1},
      {"7k/8/8/8/8/8/8/K1Q5 w", "c7", kWhite, 1},
      {"7k/8/8/8/8/8/8/K1Q5 w", "d3", kWhite, 0},
      {"7k/8/8/8/8/8/8/K7 w", "b2", kWhite, 1},
      {"7k/8/8/8/8/8/8/K7 w", "c2", kWhite, 0},
      // The other side's sliders do not count for this side.
      {"7k/8/8/8/8/8/8/K1r5 w", "c8", kWhite, 0},
  };
  for (const Case& c : cases) {
    SetUpFen(record(), c.fen);
    EXPECT_EQ(IsSquareAttackedBy(record(), Sq(c.square), c.side), c.expected) << c.fen << " " << c.square;
  }
}

TEST_F(AttackTest, AttackersOfSquareFindsBothSides) {
  // d5 is attacked by a White pawn, knight, bishop (through c4) and rook
  // (through d2-d4), and by Black's king, queen and knight; Black's rook on
  // h5 is blocked by the pawn on f5.
  SetUpFen(record(), "3q4/8/1nk5/5P1r/4PN2/1B6/8/3RK3 w");
  EXPECT_EQ(AttackersOfSquare(record(), Sq("d5")), Squares({"e4", "f4", "b3", "d1", "c6", "d8", "b6"}));
  EXPECT_EQ(AttackersOfSquare(record(), Sq("g5")), Squares({"h5", "d8"}));
  EXPECT_EQ(AttackersOfSquare(record(), Sq("e6")), Squares({"f5", "f4", "b3"}));
}

TEST_F(AttackTest, StaticExchangeValues) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int expected;
  } cases[] = {
      // Pawn takes a knight defended by a pawn.
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w", "e4", "d5", 200},
      // Queen takes a pawn defended by a pawn.
      {"4k3/8/4p3/3p4/8/8/8/3QK3 w", "d1", "d5", -800},
      // Rook takes an undefended pawn.
      {"4k3/8/8/3p4/8/8/8/3RK3 w", "d1", "d5", 100},
      // Rook takes a pawn defended by a rook, the second rook x-rays behind.
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w", "d2", "d5", 100},
      {"3rk3/8/8/3p4/8/8/3R4/4K3 w", "d2", "d5", -400},
      // A quiet move onto a square an enemy pawn attacks loses the man.
      {"4k3/8/8/2p5/8/8/2N5/4K3 w", "c2", "d4", -300},
      {"4k3/8/8/8/8/8/2N5/4K3 w", "c2", "d4", 0},
      // A bishop behind the capturing pawn joins in (300, not 200).
      {"3rk3/8/8/3n4/4P3/5B2/8/4K3 w", "e4", "d5", 300},
      // A queen behind the capturing bishop (300, not 0).
      {"3rk3/8/8/3n4/8/1B6/Q7/4K3 w", "b3", "d5", 300},
      // A rook behind the capturing queen (-100, not -600).
      {"4k3/3r4/8/3n4/8/8/3Q4/3RK3 w", "d2", "d5", -100},
      // A pushing pawn uncovers the rook on its file.
      {"3rk3/8/8/8/8/3P4/8/3RK3 w", "d3", "d4", 0},
      // The least valuable defender recaptures first (the pawn, not the queen).
      {"3qk3/8/2p5/3n4/8/5B2/3R4/4K3 w", "d2", "d5", -200},
      // A king recaptures as the last man; into a defended square it loses.
      {"8/8/4k3/3p4/8/8/8/3RK3 w", "d1", "d5", -400},
      {"8/8/4k3/3p4/8/5B2/8/3RK3 w", "d1", "d5", 100},
      // Black's view.
      {"4k3/8/8/4p3/3N4/8/8/4K3 b", "e5", "d4", 300},
      {"4k3/8/8/4p3/3N4/2P5/8/4K3 b", "e5", "d4", 200},
      // Exchanges stop when going on loses: queen takes a defended rook.
      {"4k3/8/5n2/3r4/8/8/8/3QK3 w", "d1", "d5", -400},
  };
  for (const Case& c : cases) {
    const int side = SetUpFen(record(), c.fen);
    EXPECT_EQ(StaticExchangeEval(record(), Sq(c.from), Sq(c.to), side), c.expected)
        << c.fen << " " << c.from << c.to;
  }
}

// Everything VerifyMoveLegal may not change.
bool SamePosition(const PositionRecord& a, const PositionRecord& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(AttackTest, VerifyMoveLegalRejectsWhatCannotBePlayed) {
  struct Case {
    const char* fen;
    Move move;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w", 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w", MakeMove(Sq("e1"), Sq("d1"), kKing), 1},
      // A pinned bishop may not leave the line.
      {"4r2k/8/8/8/8/8/4B3/4K3 w", MakeMove(Sq("e2"), Sq("d3"), kBishop), 0},
      {"4r2k/8/8/8/8/8/4B3/4K3 w", MakeMove(Sq("e1"), Sq("d1"), kKing), 1},
      // Castling through an attacked square is never generated.
      {"r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq", MakeMove(Sq("e1"), Sq("g1"), kKing), 0},
      {"r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq", MakeMove(Sq("e1"), Sq("c1"), kKing), 1},
      // The whole word is compared: captured and promotion fields included.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", MakeMove(Sq("e4"), Sq("d5"), kPawn, kPawn), 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", MakeMove(Sq("e4"), Sq("d5"), kPawn, kKnight), 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", MakeMove(Sq("e4"), Sq("d5"), kPawn), 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w", MakeMove(Sq("b7"), Sq("b8"), kPawn, 0, kKnight), 1},
      {"4k3/1P6/8/8/8/8/8/4K3 w", MakeMove(Sq("b7"), Sq("b8"), kPawn), 0},
      // In check, a move that ignores it; the one that answers it.
      {"4k3/8/8/8/8/8/4r3/R3K3 w", MakeMove(Sq("a1"), Sq("a8"), kRook), 0},
      {"4k3/8/8/8/8/8/4r3/R3K3 w", MakeMove(Sq("e1"), Sq("e2"), kKing, kRook), 1},
      // En passant only with the target set at this ply.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", MakeMove(Sq("e5"), Sq("d6"), kPawn, kPawn), 1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", MakeMove(Sq("e5"), Sq("d6"), kPawn, kPawn), 0},
      // A move of the other side's man.
      {"4k3/8/8/8/8/8/8/4K3 w", MakeMove(Sq("e8"), Sq("d8"), kKing), 0},
  };
  for (const Case& c : cases) {
    const int side = SetUpFen(record(), c.fen);
    const int ply = 3;
    record()->ply_status[ply] = record()->ply_status[0];
    const PositionRecord before = record()->pos;
    EXPECT_EQ(VerifyMoveLegal(record(), ply, side, c.move), c.expected) << c.fen << " " << std::hex << c.move;
    EXPECT_TRUE(SamePosition(before, record()->pos)) << c.fen;
    EXPECT_EQ(record()->repetition_count[side], 0);
  }
}

// Over every generated move of a few positions: legal ones pass, the rest
// fail, and the record, its ply status and its repetition list stay as they
// were.
TEST_F(AttackTest, VerifyMoveLegalAgreesWithTheKingTest) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
  };
  for (const char* fen : fens) {
    const int side = SetUpFen(record(), fen);
    const int ply = 2;
    record()->ply_status[ply] = record()->ply_status[0];
    record()->repetition_count[side] = 3;
    Move list[kMaxGeneratedMoves];
    Move* end = GenerateCaptureMoves(record(), ply, side, list);
    end = GenerateQuietMoves(record(), ply, side, end);
    ASSERT_GT(end - list, 5) << fen;
    int legal_count = 0;
    for (Move* m = list; m < end; m++) {
      ApplyMove(record(), ply, *m, side);
      const int legal = !IsSquareAttackedBy(record(), record()->pos.king_square[side], side ^ 1);
      RetractMove(record(), ply, *m, side);
      legal_count += legal;
      const PositionRecord before = record()->pos;
      const PlyStatus status = record()->ply_status[ply];
      EXPECT_EQ(VerifyMoveLegal(record(), ply, side, *m), legal) << fen << " " << std::hex << *m;
      EXPECT_TRUE(SamePosition(before, record()->pos));
      EXPECT_EQ(std::memcmp(&status, &record()->ply_status[ply], sizeof(status)), 0);
      EXPECT_EQ(record()->repetition_count[side], 3);
    }
    EXPECT_GT(legal_count, 0);
  }
}

}  // namespace
