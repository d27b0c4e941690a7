// Capture and quiet move generation: the exact order of the generated moves
// on hand-checked positions of both sides, castling conditions, and a
// comparison with a slow square-by-square reference generator on fixed
// crafted positions (many queens included) and on random legal positions.
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/position.h"
#include "board/tables.h"
#include "board_fixture.h"
#include "records/search_record.h"
#include "test_support.h"

namespace {

constexpr int kPly = 1;


std::vector<std::string> Texts(const Move* begin, const Move* end) {
  std::vector<std::string> texts;
  for (const Move* m = begin; m < end; m++) texts.push_back(MoveText(*m));
  return texts;
}

std::vector<std::string> Texts(const std::string& blank_separated) { return SplitBlanks(blank_separated); }

struct Generated {
  std::vector<Move> captures;
  std::vector<Move> quiets;
  std::vector<Move> all;  // captures, then quiets
};

// Runs both generators one after the other into one buffer with a guard
// word behind the worst case, as the callers do.
Generated Generate(SearchRecord* record, int wtm, int ply = kPly) {
  static Move buffer[kMaxGeneratedMoves + 1];
  constexpr Move kGuard = 0xdeadbeef;
  buffer[kMaxGeneratedMoves] = kGuard;
  Move* captures_end = GenerateCaptureMoves(record, ply, wtm, buffer);
  Move* end = GenerateQuietMoves(record, ply, wtm, captures_end);
  EXPECT_LE(end - buffer, kMaxGeneratedMoves);
  EXPECT_EQ(buffer[kMaxGeneratedMoves], kGuard);
  return {std::vector<Move>(buffer, captures_end), std::vector<Move>(captures_end, end), std::vector<Move>(buffer, end)};
}

// ---------------------------------------------------------------------------
// A slow reference generator that walks the mailbox square by square.

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Does a man of `side` attack `square` on the mailbox `board`?
bool ReferenceAttacked(const int8_t* board, int square, int side) {
  const int sign = side == kWhite ? 1 : -1;
  const int file = File(square), rank = Rank(square);
  auto holds = [&](int f, int r, int type) { return OnBoard(f, r) && board[MakeSquare(r, f)] == sign * type; };
  const int pawn_rank = rank - (side == kWhite ? 1 : -1);
  if (holds(file - 1, pawn_rank, kPawn) || holds(file + 1, pawn_rank, kPawn)) return true;
  for (const auto& step : kKnightSteps) {
    if (holds(file + step[0], rank + step[1], kKnight)) return true;
  }
  for (const auto& step : kKingSteps) {
    if (holds(file + step[0], rank + step[1], kKing)) return true;
    const bool diagonal = step[0] != 0 && step[1] != 0;
    for (int f = file + step[0], r = rank + step[1]; OnBoard(f, r); f += step[0], r += step[1]) {
      const int code = board[MakeSquare(r, f)];
      if (code == 0) continue;
      if (code == sign * kQueen || code == sign * (diagonal ? kBishop : kRook)) return true;
      break;
    }
  }
  return false;
}

std::vector<Move> ReferenceMoves(const SearchRecord* record, int ply, int wtm) {
  const int8_t* board = record->pos.board;
  const int sign = wtm == kWhite ? 1 : -1;
  const int ep = record->ply_status[ply].ep_square;
  std::vector<Move> moves;
  auto enemy_type = [&](int sq) { return board[sq] * sign < 0 ? -board[sq] * sign : 0; };
  auto own = [&](int sq) { return board[sq] * sign > 0; };
  auto add_pawn_move = [&](int from, int to, int captured) {
    if (Rank(to) == 0 || Rank(to) == 7) {
      for (int promotion : {kQueen, kRook, kBishop, kKnight}) moves.push_back(MakeMove(from, to, kPawn, captured, promotion));
    } else {
      moves.push_back(MakeMove(from, to, kPawn, captured));
    }
  };
  for (int from = 0; from < 64; from++) {
    if (!own(from)) continue;
    const int type = board[from] * sign;
    const int file = File(from), rank = Rank(from);
    if (type == kPawn) {
      const int forward = wtm == kWhite ? 1 : -1;
      const int one = MakeSquare(rank + forward, file);
      if (board[one] == 0) {
        add_pawn_move(from, one, 0);
        const int home = wtm == kWhite ? 1 : 6;
        const int two = MakeSquare(rank + 2 * forward, file);
        if (rank == home && board[two] == 0) moves.push_back(MakeMove(from, two, kPawn));
      }
      for (int side_step : {-1, 1}) {
        if (!OnBoard(file + side_step, rank + forward)) continue;
        const int to = MakeSquare(rank + forward, file + side_step);
        if (enemy_type(to)) add_pawn_move(from, to, enemy_type(to));
        else if (ep != 0 && to == ep && board[to] == 0) moves.push_back(MakeMove(from, to, kPawn, kPawn));
      }
      continue;
    }
    auto try_square = [&](int f, int r) {
      if (!OnBoard(f, r)) return false;
      const int to = MakeSquare(r, f);
      if (own(to)) return false;
      moves.push_back(MakeMove(from, to, type, enemy_type(to)));
      return board[to] == 0;
    };
    if (type == kKnight || type == kKing) {
      for (const auto& step : type == kKnight ? kKnightSteps : kKingSteps) try_square(file + step[0], rank + step[1]);
    } else {
      for (const auto& step : kKingSteps) {
        const bool diagonal = step[0] != 0 && step[1] != 0;
        if (type == kBishop && !diagonal) continue;
        if (type == kRook && diagonal) continue;
        for (int f = file + step[0], r = rank + step[1]; try_square(f, r); f += step[0], r += step[1]) {
        }
      }
    }
  }
  const int castle = record->ply_status[ply].castle[wtm];
  const int home = wtm == kWhite ? Sq("e1") : Sq("e8");
  if (castle > 0 && board[home] == sign * kKing) {
    auto safe = [&](int sq) { return !ReferenceAttacked(board, sq, wtm ^ 1); };
    if ((castle & 1) && board[home + 3] == sign * kRook && board[home + 1] == 0 && board[home + 2] == 0 &&
        safe(home) && safe(home + 1) && safe(home + 2)) {
      moves.push_back(MakeMove(home, home + 2, kKing));
    }
    if ((castle & 2) && board[home - 4] == sign * kRook && board[home - 1] == 0 && board[home - 2] == 0 &&
        board[home - 3] == 0 && safe(home) && safe(home - 1) && safe(home - 2)) {
      moves.push_back(MakeMove(home, home - 2, kKing));
    }
  }
  return moves;
}

// The capture generator writes captures without promotion and every queen
// promotion; under-promotions, captures or not, belong to the quiet one.
bool IsCaptureListMove(Move move) {
  return Promote(move) == kQueen || (Captured(move) != 0 && Promote(move) == 0);
}

// Both generators together give the reference set, each move once, and the
// split between them is captures plus queen promotions against the rest.
void ExpectSameAsReference(SearchRecord* record, int wtm, const std::string& label, int ply = kPly) {
  const Generated generated = Generate(record, wtm, ply);
  for (Move m : generated.captures) EXPECT_TRUE(IsCaptureListMove(m)) << label << " " << MoveText(m);
  for (Move m : generated.quiets) EXPECT_FALSE(IsCaptureListMove(m)) << label << " " << MoveText(m);
  std::vector<Move> all = generated.all;
  std::vector<Move> expected = ReferenceMoves(record, ply, wtm);
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Texts(all.data(), all.data() + all.size()), Texts(expected.data(), expected.data() + expected.size()))
      << label;
}


class MoveGenerationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
  SearchRecord* record = RootRecord();
};

// ---------------------------------------------------------------------------
// Order.

struct OrderCase {
  const char* name;
  const char* fen;
  const char* captures;
  const char* quiets;
};

// Names the case in failure messages.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrderCases[] = {
    {"start, White", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "",
     "Ng1-h3 Ng1-f3 Nb1-c3 Nb1-a3 Ph2-h4 Pg2-g4 Pf2-f4 Pe2-e4 Pd2-d4 Pc2-c4 Pb2-b4 Pa2-a4 "
     "Ph2-h3 Pg2-g3 Pf2-f3 Pe2-e3 Pd2-d3 Pc2-c3 Pb2-b3 Pa2-a3"},
    {"start, Black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", "",
     "Nb8-a6 Nb8-c6 Ng8-f6 Ng8-h6 Pa7-a5 Pb7-b5 Pc7-c5 Pd7-d5 Pe7-e5 Pf7-f5 Pg7-g5 Ph7-h5 "
     "Pa7-a6 Pb7-b6 Pc7-c6 Pd7-d6 Pe7-e6 Pf7-f6 Pg7-g6 Ph7-h6"},
    // Queen promotions by a push go lowest first; capture promotions follow
    // toward the a-file, then toward the h-file; under-promotions R, B, N.
    {"promotions, White", "1r5k/P1P5/8/8/8/8/8/7K w - -", "Pa7-a8=Q Pc7-c8=Q Pc7xRb8=Q Pa7xRb8=Q",
     "Kh1-h2 Kh1-g2 Kh1-g1 Pc7-c8=R Pc7-c8=B Pc7-c8=N Pa7-a8=R Pa7-a8=B Pa7-a8=N "
     "Pc7xRb8=R Pc7xRb8=B Pc7xRb8=N Pa7xRb8=R Pa7xRb8=B Pa7xRb8=N"},
    {"promotions, Black", "7k/8/8/8/8/8/p1p5/1R5K b - -", "Pa2-a1=Q Pc2-c1=Q Pc2xRb1=Q Pa2xRb1=Q",
     "Kh8-g7 Kh8-h7 Kh8-g8 Pa2-a1=R Pa2-a1=B Pa2-a1=N Pc2-c1=R Pc2-c1=B Pc2-c1=N "
     "Pc2xRb1=R Pc2xRb1=B Pc2xRb1=N Pa2xRb1=R Pa2xRb1=B Pa2xRb1=N"},
    {"en passant, White", "4k3/8/8/3PpP2/8/8/8/4K3 w - e6", "Pf5xPe6 Pd5xPe6",
     "Ke1-f2 Ke1-e2 Ke1-d2 Ke1-f1 Ke1-d1 Pf5-f6 Pd5-d6"},
    {"no en-passant square", "4k3/8/8/3PpP2/8/8/8/4K3 w - -", "",
     "Ke1-f2 Ke1-e2 Ke1-d2 Ke1-f1 Ke1-d1 Pf5-f6 Pd5-d6"},
    {"en passant, Black", "4k3/8/8/8/3pPp2/8/8/4K3 b - e3", "Pf4xPe3 Pd4xPe3",
     "Ke8-d7 Ke8-e7 Ke8-f7 Ke8-d8 Ke8-f8 Pd4-d3 Pf4-f3"},
    // Every kind of man in turn, each with its targets in scan order;
    // castling comes first, double pushes before single ones.
    {"all kinds, White", "4k3/8/3p1p2/4N3/1PB5/1N3b2/6PP/4K2R w K -", "Ne5xBf3 Pg2xBf3",
     "Ke1-g1 Ne5-f7 Ne5-d7 Ne5-g6 Ne5-c6 Ne5-g4 Ne5-d3 Nb3-c5 Nb3-a5 Nb3-d4 Nb3-d2 Nb3-c1 Nb3-a1 "
     "Bc4-g8 Bc4-f7 Bc4-e6 Bc4-a6 Bc4-d5 Bc4-b5 Bc4-d3 Bc4-e2 Bc4-f1 Rh1-g1 Rh1-f1 "
     "Ke1-f2 Ke1-e2 Ke1-d2 Ke1-f1 Ke1-d1 Ph2-h4 Pg2-g4 Pb4-b5 Ph2-h3 Pg2-g3"},
    // The king on f1 stands en prise and its capture is written like any
    // other; b8 is attacked, which does not stop O-O-O.
    {"all kinds, Black", "r3k2r/8/8/3q4/8/2N5/1R1n4/5K1Q b kq -", "Nd2xKf1 Rh8xQh1 Qd5xQh1",
     "Ke8-g8 Ke8-c8 Nd2-b1 Nd2-b3 Nd2-f3 Nd2-c4 Nd2-e4 Ra8-a1 Ra8-a2 Ra8-a3 Ra8-a4 Ra8-a5 Ra8-a6 Ra8-a7 "
     "Ra8-b8 Ra8-c8 Ra8-d8 Rh8-h2 Rh8-h3 Rh8-h4 Rh8-h5 Rh8-h6 Rh8-h7 Rh8-f8 Rh8-g8 "
     "Qd5-a2 Qd5-g2 Qd5-b3 Qd5-d3 Qd5-f3 Qd5-c4 Qd5-d4 Qd5-e4 Qd5-a5 Qd5-b5 Qd5-c5 Qd5-e5 Qd5-f5 Qd5-g5 "
     "Qd5-h5 Qd5-c6 Qd5-d6 Qd5-e6 Qd5-b7 Qd5-d7 Qd5-f7 Qd5-d8 Qd5-g8 "
     "Ke8-d7 Ke8-e7 Ke8-f7 Ke8-d8 Ke8-f8"},
};

class MoveOrderTest : public MoveGenerationTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MoveOrderTest, WritesMovesInFixedOrder) {
  const OrderCase& c = GetParam();
  const int wtm = SetUpFen(record, c.fen);
  const Generated generated = Generate(record, wtm);
  EXPECT_EQ(Texts(generated.captures.data(), generated.captures.data() + generated.captures.size()),
            Texts(c.captures));
  EXPECT_EQ(Texts(generated.quiets.data(), generated.quiets.data() + generated.quiets.size()), Texts(c.quiets));
}

INSTANTIATE_TEST_SUITE_P(Positions, MoveOrderTest, ::testing::ValuesIn(kOrderCases),
                         CaseName<OrderCase>);

// ---------------------------------------------------------------------------
// Castling.

struct CastlingCase {
  const char* name;
  const char* fen;
  int castle;  // status of the side to move, overriding the FEN's
  const char* expected;
};

// Names the case in failure messages.
void PrintTo(const CastlingCase& c, std::ostream* os) { *os << c.name; }

const CastlingCase kCastlingCases[] = {
    {"both free", "4k3/8/8/8/8/8/8/R3K2R w - -", 3, "Ke1-g1 Ke1-c1"},
    {"king side right only", "4k3/8/8/8/8/8/8/R3K2R w - -", 1, "Ke1-g1"},
    {"queen side right only", "4k3/8/8/8/8/8/8/R3K2R w - -", 2, "Ke1-c1"},
    {"castled inside the search", "4k3/8/8/8/8/8/8/R3K2R w - -", -3, ""},
    {"no rights", "4k3/8/8/8/8/8/8/R3K2R w - -", 0, ""},
    {"king in check", "4k3/8/8/8/8/8/4r3/R3K2R w - -", 3, ""},
    {"f1 attacked", "4k3/8/8/8/8/8/5r2/R3K2R w - -", 3, "Ke1-c1"},
    {"g1 attacked", "4k3/8/8/8/8/7b/8/R3K2R w - -", 3, "Ke1-c1"},
    {"d1 attacked", "4k3/8/8/8/8/8/3r4/R3K2R w - -", 3, "Ke1-g1"},
    {"c1 attacked", "4k3/8/8/8/8/b7/8/R3K2R w - -", 3, "Ke1-g1"},
    {"c1 attacked by a knight", "4k3/8/8/8/8/8/n7/R3K2R w - -", 3, "Ke1-g1"},
    {"b1 attacked only", "4k3/8/8/8/8/8/1r6/R3K2R w - -", 3, "Ke1-g1 Ke1-c1"},
    {"rook attacked only", "4k3/8/8/8/8/8/7r/R3K2R w - -", 3, "Ke1-g1 Ke1-c1"},
    {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w - -", 3, "Ke1-g1"},
    {"g1 occupied by an enemy", "4k3/8/8/8/8/8/8/R3K1nR w - -", 3, "Ke1-c1"},
    {"right without its rook", "4k3/8/8/8/8/8/8/4K2R w - -", 3, "Ke1-g1"},
    {"rights without the king at home", "4k3/8/8/8/8/8/8/R2K3R w - -", 3, ""},
    {"Black, both free", "r3k2r/8/8/8/8/8/8/4K3 b - -", 3, "Ke8-g8 Ke8-c8"},
    {"Black, f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b - -", 3, "Ke8-c8"},
    {"Black, c8 attacked", "r3k2r/8/8/8/8/8/8/2R1K3 b - -", 3, "Ke8-g8"},
    {"Black, b8 occupied", "rn2k2r/8/8/8/8/8/8/4K3 b - -", 3, "Ke8-g8"},
    {"Black, queen side right, f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b - -", 2, "Ke8-c8"},
    {"Black, in check", "r3k2r/8/8/8/B7/8/8/4K3 b - -", 3, ""},
    {"Black, d8 attacked", "r3k2r/8/8/8/8/8/8/3RK3 b - -", 3, "Ke8-g8"},
};

class CastlingTest : public MoveGenerationTest, public ::testing::WithParamInterface<CastlingCase> {};

TEST_P(CastlingTest, TestsEmptyAndUnattackedSquares) {
  const CastlingCase& c = GetParam();
  const int wtm = SetUpFen(record, c.fen);
  record->ply_status[kPly].castle[wtm] = static_cast<int8_t>(c.castle);
  const Generated generated = Generate(record, wtm);
  std::vector<std::string> castlings;
  for (Move m : generated.quiets) {
    if (Piece(m) == kKing && (From(m) - To(m) == 2 || To(m) - From(m) == 2)) castlings.push_back(MoveText(m));
  }
  EXPECT_EQ(castlings, Texts(c.expected));
  // Castling is the first thing the quiet generator writes.
  if (!castlings.empty()) {
    EXPECT_EQ(MoveText(generated.quiets[0]), castlings[0]);
  }
  ExpectSameAsReference(record, wtm, c.name);
}

INSTANTIATE_TEST_SUITE_P(Positions, CastlingTest, ::testing::ValuesIn(kCastlingCases),
                         CaseName<CastlingCase>);

// ---------------------------------------------------------------------------
// Every move once, the same set as the reference.

// Crafted positions that pass the set-up's legality test, with as many moves
// as a search for the most moves found (ten queens and five rooks), and a few
// with every special move at once.
const char* const kCraftedPositions[] = {
    "2Q2R2/R3Q3/1Q4Q1/3Q4/Q4Q2/2Q3R1/R3QK1k/1Q4R1 w - -",
    "R3QK1k/1Q4R1/3Q1Q2/Q4Q2/2Q5/4Q3/1R4Q1/R2Q1R2 w - -",
    "1q4r1/r3q3/2q4q/q4q2/k2q4/1r4q1/K7/2q1rq1r b - -",
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6",
    "r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3",
    "n1n1n1n1/1P1P1P1P/8/8/8/8/1p1p1p1p/N1N1N1NK w - -",
    "4k3/8/8/8/8/8/8/4K3 w - -",
};

// The room figure rests on the empty-board target counts: ten queens on the
// best squares, five rooks, the king with both castlings.
TEST_F(MoveGenerationTest, RoomCoversTheMostMovesASideCanHave) {
  std::vector<int> queen_targets;
  for (int sq = 0; sq < 64; sq++) queen_targets.push_back(CountBits(QueenAttacks(sq, 0)));
  std::sort(queen_targets.rbegin(), queen_targets.rend());
  int bound = 0;
  for (int i = 0; i < 10; i++) bound += queen_targets[i];
  int most_rook = 0, most_bishop = 0;
  for (int sq = 0; sq < 64; sq++) {
    most_rook = std::max(most_rook, CountBits(RookAttacks(sq, 0)));
    most_bishop = std::max(most_bishop, CountBits(BishopAttacks(sq, 0)));
  }
  EXPECT_GE(most_rook, most_bishop);
  bound += 5 * most_rook + 8 + 2;
  EXPECT_EQ(bound, kMaxGeneratedMoves);
}

TEST_F(MoveGenerationTest, CraftedPositionsMatchReference) {
  for (const char* fen : kCraftedPositions) {
    const int wtm = SetUpFen(record, fen);
    ExpectSameAsReference(record, wtm, fen);
    ExpectSameAsReference(record, wtm ^ 1, std::string(fen) + " (other side)");
  }
}

// Walks the legal move trees of the perft positions a few plies deep and
// compares with the reference at every node, in check or not.
void WalkAndCompare(SearchRecord* record, int ply, int depth, int wtm, const std::string& label) {
  ExpectSameAsReference(record, wtm, label, ply);
  if (depth == 0 || ::testing::Test::HasFailure()) return;
  const Generated generated = Generate(record, wtm, ply);
  for (Move m : generated.all) {
    ApplyMove(record, ply, m, wtm);
    if (!IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1)) {
      WalkAndCompare(record, ply + 1, depth - 1, wtm ^ 1, label + " " + MoveText(m));
    }
    RetractMove(record, ply, m, wtm);
  }
}

TEST_F(MoveGenerationTest, PerftTreesMatchReference) {
  std::ifstream file(TestDataPath("perft.epd"));
  ASSERT_TRUE(file.good());
  const int depth = RunningSanitized() ? 2 : 3;
  std::string line;
  int positions = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    const std::string fen = line.substr(0, line.find(';'));
    const int wtm = SetUpFen(record, fen);
    WalkAndCompare(record, kPly, depth, wtm, fen);
    positions++;
  }
  EXPECT_EQ(positions, 7);
}

// Random positions that pass the set-up's legality test: piece counts within
// its limits, no pawn on the first or last rank, the side not to move not in
// check; en-passant squares only behind a pawn that may just have stepped
// twice with a capturer beside it, castling rights only with king and rook
// at home.
bool RandomPosition(std::mt19937& rng, SearchRecord* record, int* wtm) {
  int8_t* board = record->pos.board;
  std::memset(board, 0, 64);
  auto empty_square = [&](bool pawn) {
    for (;;) {
      const int sq = static_cast<int>(rng() % 64);
      if (board[sq] == 0 && (!pawn || (Rank(sq) != 0 && Rank(sq) != 7))) return sq;
    }
  };
  for (int side : {kBlack, kWhite}) {
    const int sign = side == kWhite ? 1 : -1;
    board[empty_square(false)] = static_cast<int8_t>(sign * kKing);
    const int men = static_cast<int>(rng() % 16);
    int counts[7] = {};
    for (int i = 0; i < men; i++) {
      const int type = 1 + static_cast<int>(rng() % 5);
      if (counts[kPawn] + counts[type] + (type == kPawn ? 0 : 1) > (type == kPawn ? 8 : 10)) continue;
      if (type == kPawn && counts[kPawn] == 8) continue;
      counts[type]++;
      board[empty_square(type == kPawn)] = static_cast<int8_t>(sign * type);
    }
  }
  *wtm = static_cast<int>(rng() % 2);
  PlyStatus status{};
  const int sign = *wtm == kWhite ? 1 : -1;
  std::vector<int> ep_candidates;
  for (int file = 0; file < 8; file++) {
    const int behind = MakeSquare(*wtm == kWhite ? 5 : 2, file);
    const int pawn = behind - 8 * sign, start = behind + 8 * sign;
    const bool capturer = (file > 0 && board[pawn - 1] == sign * kPawn) || (file < 7 && board[pawn + 1] == sign * kPawn);
    if (board[pawn] == -sign * kPawn && board[behind] == 0 && board[start] == 0 && capturer) ep_candidates.push_back(behind);
  }
  if (!ep_candidates.empty() && rng() % 4 != 0) status.ep_square = static_cast<uint8_t>(ep_candidates[rng() % ep_candidates.size()]);
  for (int side : {kBlack, kWhite}) {
    const int s = side == kWhite ? 1 : -1;
    const int home = side == kWhite ? 4 : 60;
    if (board[home] != s * kKing) continue;
    int rights = 0;
    if (board[home + 3] == s * kRook) rights |= 1;
    if (board[home - 4] == s * kRook) rights |= 2;
    status.castle[side] = static_cast<int8_t>(rights & static_cast<int>(rng() % 4));
  }
  record->ply_status[0] = status;
  RebuildPositionState(record);
  record->ply_status[kPly] = status;
  return !ReferenceAttacked(board, record->pos.king_square[*wtm ^ 1], *wtm);
}

TEST_F(MoveGenerationTest, RandomPositionsMatchReference) {
  std::mt19937 rng(20240611);
  const int wanted = RunningSanitized() ? 2000 : 20000;
  int tested = 0;
  while (tested < wanted && !HasFailure()) {
    int wtm = 0;
    if (!RandomPosition(rng, record, &wtm)) continue;
    ExpectSameAsReference(record, wtm, "random position " + std::to_string(tested));
    tested++;
  }
}

}  // namespace
