// Check evasions: the generated replies equal the legal subset of the
// pseudo-legal moves (each made and the own king tested) on a table of
// in-check positions - double and triple checks, contact checks, pinned
// defenders, en-passant replies including those that uncover the own king,
// promotions - and on random in-check positions that pass the set-up's
// legality test; the order of the replies is pinned on two positions.
#include "board/evasions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board_fixture.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

constexpr int kPly = 1;


std::vector<std::string> Texts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (Move m : moves) texts.push_back(MoveText(m));
  return texts;
}

bool InCheck(const SearchRecord* record, int wtm) {
  return IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1);
}

// The evasion list, written with a guard word behind the worst case.
std::vector<Move> Evasions(SearchRecord* record, int wtm) {
  static Move buffer[kMaxEvasionMoves + 1];
  constexpr Move kGuard = 0xdeadbeef;
  buffer[kMaxEvasionMoves] = kGuard;
  Move* end = GenerateEvasionMoves(record, kPly, wtm, buffer);
  EXPECT_LE(end - buffer, kMaxEvasionMoves);
  EXPECT_EQ(buffer[kMaxEvasionMoves], kGuard);
  return std::vector<Move>(buffer, end);
}

// The pseudo-legal moves that do not leave the own king attacked.
std::vector<Move> LegalMoves(SearchRecord* record, int wtm) {
  static Move buffer[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, kPly, wtm, buffer);
  end = GenerateQuietMoves(record, kPly, wtm, end);
  std::vector<Move> legal;
  for (Move* m = buffer; m < end; m++) {
    ApplyMove(record, kPly, *m, wtm);
    if (!InCheck(record, wtm)) legal.push_back(*m);
    RetractMove(record, kPly, *m, wtm);
  }
  return legal;
}

std::vector<std::string> SortedTexts(std::vector<Move> moves) {
  std::sort(moves.begin(), moves.end());
  return Texts(moves);
}

void ExpectEvasionsAreLegalMoves(SearchRecord* record, int wtm, const std::string& label) {
  const std::vector<Move> evasions = Evasions(record, wtm);
  EXPECT_EQ(SortedTexts(evasions), SortedTexts(LegalMoves(record, wtm))) << label;
}

bool Contains(const std::vector<Move>& moves, const std::string& text) {
  const std::vector<std::string> texts = Texts(moves);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}


class EvasionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
  SearchRecord* record = RootRecord();
};

// ---------------------------------------------------------------------------
// In-check positions, with moves that must or must not be among the replies.

struct EvasionCase {
  const char* name;
  const char* fen;
  const char* present;  // blank-separated moves that must be written
  const char* absent;   // moves that must not be written
};

// Names the case in failure messages.
void PrintTo(const EvasionCase& c, std::ostream* os) { *os << c.name; }

const EvasionCase kEvasionCases[] = {
    // The king does not step along the rook's line, although the rook does
    // not reach e3 while the king still stands on e4.
    {"rook check on the file", "4r2k/8/8/8/4K3/8/8/8 w - -", "Ke4-d3 Ke4-f3 Ke4-d4 Ke4-f4 Ke4-d5 Ke4-f5",
     "Ke4-e3 Ke4-e5"},
    {"double check", "4k3/8/8/8/1b6/3n4/8/3RK3 w - -", "Ke1-e2 Ke1-f1", "Rd1xNd3 Ke1-d2"},
    {"knight check", "4k3/8/8/8/8/5n2/8/R3K2B w - -", "Bh1xNf3 Ke1-d1", ""},
    {"pawn check, diagonal flight", "7k/8/8/3p4/4K3/8/8/8 w - -", "Ke4-f3 Ke4xPd5", ""},
    {"contact check by a free queen", "4k3/8/8/8/8/8/3q4/4K3 w - -", "Ke1xQd2", ""},
    {"contact check by a defended queen", "4k3/8/8/8/8/1n6/3q4/4K3 w - -", "", "Ke1xQd2"},
    {"mate by a queen backed by a rook", "3rk3/8/8/8/8/8/3q4/3K4 w - -", "", "Kd1xQd2 Kd1-e2 Kd1-c2"},
    {"rook pinned on the file", "4r2k/8/8/8/8/8/2n1R3/4K3 w - -", "Ke1-d1", "Re2xNc2"},
    {"bishop pinned on the diagonal", "4r2k/8/8/q7/8/8/3B4/4K3 w - -", "Ke1-d1", "Bd2-e3"},
    {"pawn blocks by a single and a double step", "4k3/8/8/b7/8/8/1PP5/4K3 w - -", "Pb2-b4 Pc2-c3", "Pb2-b3"},
    {"pinned pawn does not block", "4k3/8/8/1b6/8/8/r2PK3/8 w - -", "Ke2-e1", "Pd2-d3 Ke2-f1"},
    {"promotions by a push block", "K6r/1P6/8/8/8/8/8/k7 w - -", "Pb7-b8=Q Pb7-b8=R Pb7-b8=B Pb7-b8=N", "Ka8-b8"},
    {"promotions by capturing the checker", "K6r/6P1/8/8/8/8/8/k7 w - -",
     "Pg7xRh8=Q Pg7xRh8=R Pg7xRh8=B Pg7xRh8=N Pg7-g8=Q Pg7-g8=N", ""},
    {"Black promotes to block", "K7/8/8/8/8/8/6p1/R6k b - -", "Pg2-g1=Q Pg2-g1=N", ""},
    // Three checkers: the king may not step along the line of any of them.
    {"triple check", "4r2k/7b/8/8/r3K3/8/8/8 w - -", "Ke4-d5 Ke4-f3", "Ke4-e3 Ke4-d3 Ke4-f4"},
    // En passant: the victim is the checker.
    {"en passant takes the checker", "7k/8/8/3pP3/4K3/8/8/8 w - d6", "Pe5xPd6", ""},
    {"Black en passant takes the checker", "8/8/8/4k3/3Pp3/8/8/7K b - d3", "Pe4xPd3", ""},
    {"en passant answers nothing against a knight", "7k/8/8/3pP3/8/5n2/8/4K3 w - d6", "Ke1-d1", "Pe5xPd6"},
    {"en passant is not legal without the square", "7k/8/8/3pP3/4K3/8/8/8 w - -", "Ke4xPd5", "Pe5xPd6"},
    // En passant lands on the checking line.
    {"en passant blocks", "4b2k/8/8/1KpP4/8/8/8/8 w - c6", "Pd5xPc6", ""},
    // The two pawns leave the king's rank together: a rook behind them.
    {"en passant uncovers the rank", "4b2k/8/8/1KpP3r/8/8/8/8 w - c6", "Kb5-a6", "Pd5xPc6"},
    // The victim alone stood between the king and a bishop.
    {"en passant uncovers the victim's diagonal", "7k/1b6/8/3pP3/4K3/8/8/8 w - d6", "Ke4-e3", "Pe5xPd6"},
    {"Black en passant uncovers the victim's diagonal", "8/8/8/4k3/3Pp3/8/1B6/7K b - d3", "Ke5-e6", "Pe4xPd3"},
    {"Black en passant uncovers the rank", "8/8/8/8/R2pPk2/8/8/2B4K b - e3", "Kf4-g4 Kf4xPe4", "Pd4xPe3 Kf4-g5"},
};

class EvasionCaseTest : public EvasionTest, public ::testing::WithParamInterface<EvasionCase> {};

TEST_P(EvasionCaseTest, WritesExactlyTheLegalReplies) {
  const EvasionCase& c = GetParam();
  const int wtm = SetUpFen(record, c.fen);
  ASSERT_TRUE(InCheck(record, wtm));
  ASSERT_FALSE(InCheck(record, wtm ^ 1));
  const std::vector<Move> evasions = Evasions(record, wtm);
  for (const std::string& text : SplitBlanks(c.present)) EXPECT_TRUE(Contains(evasions, text)) << text;
  for (const std::string& text : SplitBlanks(c.absent)) EXPECT_FALSE(Contains(evasions, text)) << text;
  ExpectEvasionsAreLegalMoves(record, wtm, c.name);
}

INSTANTIATE_TEST_SUITE_P(Positions, EvasionCaseTest, ::testing::ValuesIn(kEvasionCases),
                         CaseName<EvasionCase>);

// The en-passant positions that uncover the own king cannot arise in a game,
// but they come through the FEN reader and its legality test untouched, so
// the generator has to answer them legally.
TEST_F(EvasionTest, UncoveringEnPassantPositionsPassTheSetUp) {
  const char* const fens[][4] = {
      {"4b2k/8/8/1KpP3r/8/8/8/8", "w", "-", "c6"},
      {"7k/1b6/8/3pP3/4K3/8/8/8", "w", "-", "d6"},
      {"8/8/8/4k3/3Pp3/8/1B6/7K", "b", "-", "d3"},
      {"8/8/8/8/R2pPk2/8/8/2B4K", "b", "-", "e3"},
  };
  for (const auto& fields : fens) {
    ParseFenPosition(record, 4, fields, 0);
    EXPECT_EQ(CheckPositionLegal(record), 0) << fields[0];
    EXPECT_EQ(record->ply_status[0].ep_square, Sq(fields[3])) << fields[0];
    record->ply_status[kPly] = record->ply_status[0];
    const int side = fields[1][0] == 'w' ? kWhite : kBlack;
    ASSERT_TRUE(InCheck(record, side)) << fields[0];
    const std::vector<Move> evasions = Evasions(record, side);
    EXPECT_TRUE(std::none_of(evasions.begin(), evasions.end(),
                             [](Move m) { return Piece(m) == kPawn && Captured(m) == kPawn; }))
        << fields[0];
    ExpectEvasionsAreLegalMoves(record, side, fields[0]);
  }
  SetupStartPosition(record);
}

// ---------------------------------------------------------------------------
// Order: king moves, knights, bishops, rooks, queens, pawn pushes (double
// steps first), pawn captures toward the a-file, then the h-file; White from
// the highest square down, Black from the lowest up.

TEST_F(EvasionTest, WritesRepliesInFixedOrder) {
  struct {
    const char* fen;
    const char* expected;
  } const cases[] = {
      {"4r3/3P3Q/R7/1B4N1/8/2N5/8/4K1k1 w - -",
       "Ke1-d2 Ke1-d1 Ng5-e6 Ng5-e4 Nc3-e4 Nc3-e2 Bb5-e2 Ra6-e6 Qh7-e7 Qh7-e4 "
       "Pd7xRe8=Q Pd7xRe8=R Pd7xRe8=B Pd7xRe8=N"},
      {"1n2k3/1pp4r/8/8/B7/5q2/8/4K3 b - -",
       "Ke8-e7 Ke8-f7 Ke8-d8 Ke8-f8 Nb8-c6 Nb8-d7 Rh7-d7 Qf3-c6 Pb7-b5 Pc7-c6"},
      {"K6r/1P4P1/8/8/8/8/8/k7 w - -",
       "Ka8-a7 Pg7-g8=Q Pg7-g8=R Pg7-g8=B Pg7-g8=N Pb7-b8=Q Pb7-b8=R Pb7-b8=B Pb7-b8=N "
       "Pg7xRh8=Q Pg7xRh8=R Pg7xRh8=B Pg7xRh8=N"},
  };
  for (const auto& c : cases) {
    const int wtm = SetUpFen(record, c.fen);
    ASSERT_TRUE(InCheck(record, wtm)) << c.fen;
    EXPECT_EQ(Texts(Evasions(record, wtm)), SplitBlanks(c.expected)) << c.fen;
  }
}

// ---------------------------------------------------------------------------
// Random in-check positions within the set-up's limits: many sliders, so
// double and triple checks, pins and en-passant replies all come up.

bool RandomCheckPosition(std::mt19937& rng, SearchRecord* record, int* wtm) {
  int8_t* board = record->pos.board;
  std::memset(board, 0, 64);
  auto empty_square = [&](bool pawn) {
    for (;;) {
      const int sq = static_cast<int>(rng() % 64);
      if (board[sq] == 0 && (!pawn || (Rank(sq) != 0 && Rank(sq) != 7))) return sq;
    }
  };
  *wtm = static_cast<int>(rng() % 2);
  const int mover = *wtm == kWhite ? 1 : -1;
  // A few pawns stepped twice beside pawns of the side to move first, so
  // that en-passant replies come up often.
  int ep = 0;
  if (rng() % 2) {
    const int file = static_cast<int>(rng() % 8);
    const int pawn = MakeSquare(*wtm == kWhite ? 4 : 3, file);
    const int beside = file == 0 ? pawn + 1 : file == 7 ? pawn - 1 : pawn + (rng() % 2 ? 1 : -1);
    board[pawn] = static_cast<int8_t>(-mover * kPawn);
    board[beside] = static_cast<int8_t>(mover * kPawn);
    ep = pawn + 8 * mover;
  }
  for (int side : {kBlack, kWhite}) {
    const int sign = side == kWhite ? 1 : -1;
    board[empty_square(false)] = static_cast<int8_t>(sign * kKing);
    const int men = static_cast<int>(rng() % 8);
    for (int i = 0; i < men; i++) {
      const int type = 1 + static_cast<int>(rng() % 5);
      board[empty_square(type == kPawn)] = static_cast<int8_t>(sign * type);
    }
  }
  if (ep && (board[ep] != 0 || board[ep + 8 * mover] != 0)) ep = 0;
  PlyStatus status{};
  status.ep_square = static_cast<uint8_t>(ep);
  record->ply_status[0] = status;
  RebuildPositionState(record);
  record->ply_status[kPly] = status;
  return InCheck(record, *wtm) && !InCheck(record, *wtm ^ 1);
}

TEST_F(EvasionTest, RandomCheckPositionsGiveTheLegalReplies) {
  std::mt19937 rng(7031);
  const int wanted = RunningSanitized() ? 3000 : 30000;
  int tested = 0, with_en_passant = 0, multiple_checks = 0;
  while (tested < wanted && !HasFailure()) {
    int wtm = 0;
    if (!RandomCheckPosition(rng, record, &wtm)) continue;
    ExpectEvasionsAreLegalMoves(record, wtm, "random position " + std::to_string(tested));
    const Bitboard checkers =
        AttackersOfSquare(record, record->pos.king_square[wtm]) & record->pos.bitboards[wtm ^ 1][0];
    if (CountBits(checkers) > 1) multiple_checks++;
    if (record->ply_status[kPly].ep_square) with_en_passant++;
    tested++;
  }
  // The sample must reach the cases it is meant for.
  EXPECT_GT(with_en_passant, wanted / 20);
  EXPECT_GT(multiple_checks, wanted / 20);
  SetupStartPosition(record);
}

}  // namespace
