// Leaf counts of the published perft positions, and exhaustive checks of the
// board core over the same trees: incremental state equal to the state
// rebuilt from the board, apply/retract leaving the record bit for bit as it
// was, and the check-evasion generator equal to the legal moves in check.
#include "board/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/evasions.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/position.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

struct PerftLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] is the count at depth d
};

std::vector<PerftLine> ReadPerftFile() {
  std::vector<PerftLine> lines;
  std::ifstream in(TestDataPath("perft.epd"));
  std::string text;
  while (std::getline(in, text)) {
    if (text.find(';') == std::string::npos) continue;
    std::stringstream parts(text);
    PerftLine line;
    std::getline(parts, line.fen, ';');
    std::string item;
    while (std::getline(parts, item, ';')) {
      std::stringstream words(item);
      std::string depth;
      uint64_t count = 0;
      words >> depth >> count;
      line.counts.push_back(count);
    }
    lines.push_back(line);
  }
  return lines;
}

// Sets up a FEN on the root record the way the "perft" command prepares a
// count: ply 1 is the game position and its moves start the move list.
SearchRecord* SetPosition(const std::string& fen) {
  std::stringstream words(fen);
  std::vector<std::string> fields;
  std::string word;
  while (words >> word) fields.push_back(word);
  std::vector<const char*> pointers;
  for (const std::string& f : fields) pointers.push_back(f.c_str());
  SearchRecord* record = RootRecord();
  testing::internal::CaptureStdout();
  ParseFenPosition(record, static_cast<int>(pointers.size()), pointers.data(), 0);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "") << fen;
  record->ply_status[1] = record->ply_status[0];
  record->move_list_end[0] = record->move_list;
  return record;
}

uint64_t Perft(SearchRecord* record, int depth) {
  leaf_count = 0;
  leaf_count_incomplete = 0;
  CountLeafNodes(record, 1, depth, game_wtm);
  EXPECT_EQ(leaf_count_incomplete, 0);
  return leaf_count;
}

// The largest depth of a line whose count stays within the budget.
int DepthWithin(const PerftLine& line, uint64_t budget) {
  int depth = 1;
  for (size_t d = 1; d <= line.counts.size(); d++)
    if (line.counts[d - 1] <= budget) depth = static_cast<int>(d);
  return depth;
}

class PerftTest : public testing::Test {
 protected:
  void SetUp() override { InitTestEnvironment(); }
  void TearDown() override {
    leaf_count = 0;
    leaf_count_incomplete = 0;
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
    RootRecord()->move_list_end[0] = RootRecord()->move_list;
  }
};

TEST_F(PerftTest, PublishedCountsOfEveryPosition) {
  const std::vector<PerftLine> lines = ReadPerftFile();
  ASSERT_EQ(lines.size(), 7u);
  const uint64_t budget = RunningSanitized() ? 1000000 : 100000000;
  for (const PerftLine& line : lines) {
    SearchRecord* record = SetPosition(line.fen);
    const int deepest = DepthWithin(line, budget);
    for (int depth = 1; depth <= deepest; depth++)
      EXPECT_EQ(Perft(record, depth), line.counts[depth - 1]) << line.fen << " depth " << depth;
  }
}

TEST_F(PerftTest, CountsAddUpWithoutReset) {
  SearchRecord* record = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  leaf_count = 0;
  CountLeafNodes(record, 1, 2, game_wtm);
  CountLeafNodes(record, 1, 3, game_wtm);
  EXPECT_EQ(leaf_count, 400u + 8902u);
}

TEST_F(PerftTest, InCheckDepthOneCountsTheEvasions) {
  const char* fens[] = {
      "4k3/4Q3/8/8/8/8/8/4K3 b - -",     // the king takes the queen or steps aside
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",   // checked by the pawn that can be taken en passant
      "4k3/8/8/8/1b6/8/2P5/4K2R w K -",  // interposition, no castling out of check
      "4k3/8/8/8/8/5n2/8/r3K3 w - -",    // double check: only king moves
  };
  for (const char* fen : fens) {
    SearchRecord* record = SetPosition(fen);
    ASSERT_TRUE(IsSquareAttackedBy(record, record->pos.king_square[game_wtm], game_wtm ^ 1)) << fen;
    Move evasions[kMaxEvasionMoves];
    const Move* end = GenerateEvasionMoves(record, 1, game_wtm, evasions);
    EXPECT_EQ(Perft(record, 1), static_cast<uint64_t>(end - evasions)) << fen;
  }
}

TEST_F(PerftTest, EnPassantThatExposesTheKingIsGeneratedButNotCounted) {
  // exd6 would clear the fifth rank between the king on a5 and the queen on
  // h5. Legal: Ka4, Ka6, Kb4, Kb5, Kb6 and e6.
  SearchRecord* record = SetPosition("8/8/8/K2pP2q/8/8/8/7k w - d6");
  ASSERT_EQ(record->ply_status[1].ep_square, 43);
  Move list[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, 1, game_wtm, list);
  EXPECT_NE(std::find(list, end, MakeMove(36, 43, kPawn, kPawn)), end);
  EXPECT_EQ(Perft(record, 1), 6u);
}

TEST_F(PerftTest, CastlingThroughAnAttackedSquareIsNotCounted) {
  struct Case {
    const char* with_right;
    const char* without_right;
    uint64_t castlings;  // castling moves the right adds
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/5r2/4K2R w K -", "4k3/8/8/8/8/8/5r2/4K2R w - -", 0},  // f1 attacked
      {"4k3/8/8/8/8/8/6r1/4K2R w K -", "4k3/8/8/8/8/8/6r1/4K2R w - -", 0},  // g1 attacked
      {"4k3/8/8/8/8/8/7r/4K2R w K -", "4k3/8/8/8/8/8/7r/4K2R w - -", 1},    // only h1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K3 w Q -", "4k3/8/8/8/8/8/1r6/R3K3 w - -", 1},  // only b1 attacked
      {"4k3/8/8/8/8/8/2r5/R3K3 w Q -", "4k3/8/8/8/8/8/2r5/R3K3 w - -", 0},  // c1 attacked
  };
  for (const Case& c : cases) {
    const uint64_t with_right = Perft(SetPosition(c.with_right), 1);
    const uint64_t without_right = Perft(SetPosition(c.without_right), 1);
    EXPECT_EQ(with_right, without_right + c.castlings) << c.with_right;
  }
}

TEST_F(PerftTest, RefusesDepthsBeyondThePerPlyArrays) {
  EXPECT_TRUE(LeafCountDepthFits(1, 1));
  EXPECT_TRUE(LeafCountDepthFits(1, 64));
  EXPECT_TRUE(LeafCountDepthFits(64, 1));
  EXPECT_FALSE(LeafCountDepthFits(1, 65));
  EXPECT_FALSE(LeafCountDepthFits(2, 64));
  EXPECT_FALSE(LeafCountDepthFits(1, 0));
  EXPECT_FALSE(LeafCountDepthFits(1, -3));
  EXPECT_FALSE(LeafCountDepthFits(0, 1));

  SearchRecord* record = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const PlyStatus guard = record->ply_status[67];
  for (int depth : {0, -1, 65, 1000}) {
    leaf_count = 7;
    leaf_count_incomplete = 0;
    CountLeafNodes(record, 1, depth, game_wtm);
    EXPECT_EQ(leaf_count, 7u) << depth;
    EXPECT_EQ(leaf_count_incomplete, 1) << depth;
  }
  EXPECT_EQ(std::memcmp(&guard, &record->ply_status[67], sizeof guard), 0);
}

TEST_F(PerftTest, StopsWhenTheMoveListHasNoRoomForANode) {
  SearchRecord* record = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  record->move_list_end[0] = record->move_list + kMoveListSize - kMaxGeneratedMoves;
  EXPECT_EQ(Perft(record, 1), 20u);

  record->move_list_end[0] = record->move_list + kMoveListSize - kMaxGeneratedMoves + 1;
  leaf_count = 0;
  leaf_count_incomplete = 0;
  CountLeafNodes(record, 1, 1, game_wtm);
  EXPECT_EQ(leaf_count, 0u);
  EXPECT_EQ(leaf_count_incomplete, 1);

  // From ply 1 a depth of 15 always fits: 15 lists of the largest size.
  EXPECT_GE(kMoveListSize, 15 * kMaxGeneratedMoves);
}

TEST_F(PerftTest, CrowdedPositionsStayWithinTheNodeBound) {
  const char* fens[] = {
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -",  // 218 legal moves
      "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - -",
      "k7/pp6/8/3QQQ2/2QQ1QQ1/3QQQ2/8/R3K2R w KQ -",  // ten queens and both castlings
  };
  for (const char* fen : fens) {
    SearchRecord* record = SetPosition(fen);
    Move list[kMaxGeneratedMoves + 256];
    Move* end = GenerateCaptureMoves(record, 1, game_wtm, list);
    end = GenerateQuietMoves(record, 1, game_wtm, end);
    EXPECT_LE(end - list, kMaxGeneratedMoves) << fen;
    EXPECT_GT(end - list, 100) << fen;
  }
  EXPECT_EQ(Perft(SetPosition(fens[0]), 1), 218u);
}

// ---------------------------------------------------------------------------
// Exhaustive checks over the perft trees.

class TreeChecker {
 public:
  explicit TreeChecker(SearchRecord* record) : record_(record), rebuilt_(new SearchRecord()) {}

  // Walks the tree to `depth` and returns the leaf count; every failed check
  // is reported (a few of each kind, so a broken build does not flood).
  uint64_t Walk(int ply, int depth, int side) {
    CheckKeys(ply);
    const int opp = side ^ 1;
    const bool in_check = IsSquareAttackedBy(record_, record_->pos.king_square[side], opp);
    if (depth == 0 && !in_check) return 1;

    Move* const first = record_->move_list_end[ply - 1];
    Move* end = GenerateCaptureMoves(record_, ply, side, first);
    end = GenerateQuietMoves(record_, ply, side, end);
    record_->move_list_end[ply] = end;

    std::vector<Move> legal;
    uint64_t leaves = 0;
    for (Move* m = first; m < end; m++) {
      const Move move = *m;
      PositionRecord before;
      std::memcpy(&before, &record_->pos, sizeof before);
      const int32_t repetitions[2] = {record_->repetition_count[0], record_->repetition_count[1]};
      const PlyStatus status = record_->ply_status[ply];

      ApplyMove(record_, ply, move, side);
      if (!IsSquareAttackedBy(record_, record_->pos.king_square[side], opp)) {
        legal.push_back(move);
        if (depth > 0) leaves += Walk(ply + 1, depth - 1, opp);
      }
      RetractMove(record_, ply, move, side);

      const bool same = std::memcmp(&before, &record_->pos, sizeof before) == 0 &&
                        repetitions[0] == record_->repetition_count[0] &&
                        repetitions[1] == record_->repetition_count[1] &&
                        std::memcmp(&status, &record_->ply_status[ply], sizeof status) == 0;
      if (!same && restore_failures_++ < 5)
        ADD_FAILURE() << "apply/retract changed the record: move " << std::hex << move;
      record_->move_list_end[ply] = end;
    }
    if (in_check) CheckEvasions(ply, side, legal);
    return depth == 0 ? 1 : leaves;
  }

  uint64_t in_check_nodes() const { return in_check_nodes_; }

 private:
  // The incrementally kept head equals the head rebuilt from the board and
  // the ply's status. The rebuild reads ply_status[0], and a castled side
  // (negative value) holds no rights, as the driver folds it.
  void CheckKeys(int ply) {
    std::memcpy(&rebuilt_->pos, &record_->pos, sizeof rebuilt_->pos);
    PlyStatus status = record_->ply_status[ply];
    for (int8_t& castle : status.castle)
      if (castle < 0) castle = 0;
    rebuilt_->ply_status[0] = status;
    RebuildPositionState(rebuilt_.get());
    const PositionRecord& a = record_->pos;
    const PositionRecord& b = rebuilt_->pos;
    const bool same = a.hash_key == b.hash_key && a.pawn_hash_key == b.pawn_hash_key &&
                      std::memcmp(a.bitboards, b.bitboards, sizeof a.bitboards) == 0 &&
                      a.rooks_queens == b.rooks_queens && a.bishops_queens == b.bishops_queens &&
                      a.material_evaluation == b.material_evaluation &&
                      a.king_square[0] == b.king_square[0] && a.king_square[1] == b.king_square[1] &&
                      std::memcmp(a.piece_count, b.piece_count, sizeof a.piece_count) == 0 &&
                      a.TotalAllPieces == b.TotalAllPieces;
    if (!same && key_failures_++ < 5)
      ADD_FAILURE() << "incremental state differs from the rebuilt one at ply " << ply
                    << (a.hash_key != b.hash_key ? " (hash_key)" : "")
                    << (a.pawn_hash_key != b.pawn_hash_key ? " (pawn_hash_key)" : "");
  }

  // The evasion generator's list, as a set, equals the legal moves, and it
  // holds no move twice.
  void CheckEvasions(int ply, int side, std::vector<Move> legal) {
    in_check_nodes_++;
    Move buffer[kMaxEvasionMoves];
    const Move* end = GenerateEvasionMoves(record_, ply, side, buffer);
    std::vector<Move> evasions(static_cast<const Move*>(buffer), end);
    std::sort(evasions.begin(), evasions.end());
    std::sort(legal.begin(), legal.end());
    const bool duplicates = std::adjacent_find(evasions.begin(), evasions.end()) != evasions.end();
    if ((duplicates || evasions != legal) && evasion_failures_++ < 5)
      ADD_FAILURE() << "evasions differ from the legal moves at ply " << ply << ": "
                    << evasions.size() << " generated, " << legal.size() << " legal"
                    << (duplicates ? ", with duplicates" : "");
  }

  SearchRecord* record_;
  std::unique_ptr<SearchRecord> rebuilt_;
  uint64_t in_check_nodes_ = 0;
  int key_failures_ = 0;
  int restore_failures_ = 0;
  int evasion_failures_ = 0;
};

TEST_F(PerftTest, IncrementalStateRestoreAndEvasionsOverThePerftTrees) {
  const uint64_t budget = RunningSanitized() ? 100000 : 5000000;
  uint64_t in_check_nodes = 0;
  for (const PerftLine& line : ReadPerftFile()) {
    SCOPED_TRACE(line.fen);
    SearchRecord* record = SetPosition(line.fen);
    const int depth = DepthWithin(line, budget);
    TreeChecker checker(record);
    EXPECT_EQ(checker.Walk(1, depth, game_wtm), line.counts[depth - 1]) << line.fen;
    in_check_nodes += checker.in_check_nodes();
  }
  // The trees are rich in checks; a walk that found none checked nothing.
  EXPECT_GT(in_check_nodes, 1000u) << in_check_nodes;
}

// Positions beyond the published trees for the evasion generator: checks by
// every kind of man, double checks, en passant out of check (also one that
// uncovers the king), and pinned defenders.
TEST_F(PerftTest, EvasionsInCraftedCheckPositions) {
  const char* fens[] = {
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",        // the checking pawn taken en passant
      "8/8/8/8/k2Pp2Q/8/8/4K3 b - d3",        // en passant would uncover the queen on h4
      "8/8/8/2k5/3Pp3/8/5B2/4K3 b - d3",      // taking the checker en passant uncovers f2
      "8/8/8/1k6/3Pp3/8/8/4KB2 b - d3",       // en passant interposes against a bishop
      "4k3/8/8/8/8/8/4r3/R3K2R w KQ -",       // check on the file, castling not allowed
      "4k3/8/8/8/1b6/8/2P5/R3K2R w KQ -",     // bishop check, the c-pawn interposes
      "4k3/8/5n2/8/8/8/8/r3K2R w K -",        // rook check on the first rank, no castling
      "4k3/8/8/8/8/5n2/8/r3K3 w - -",         // double check: rook and knight
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",     // no check
      "4k3/8/8/8/1b6/8/3N4/r3K3 w - -",       // the knight that could interpose is pinned
      "4k3/8/8/4q3/N7/8/8/K7 w - -",          // queen check, knight interposes on c3 or b2
      "1r2k3/P7/8/8/8/8/8/1K6 w - -",         // the checker taken by promoting captures
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    SearchRecord* record = SetPosition(fen);
    TreeChecker checker(record);
    checker.Walk(1, RunningSanitized() ? 2 : 3, game_wtm);
  }
}

}  // namespace
