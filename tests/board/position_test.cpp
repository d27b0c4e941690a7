// RebuildPositionState on hand-set boards (every derived field against its
// definition and against known values) and the root-record reset.
#include "board/position.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/keys.h"
#include "board/tables.h"
#include "records/search_record.h"
#include "test_support.h"

namespace {

// Rank 8 first, files a to h; "PNBRQK" White, "pnbrqk" Black, '.' empty.
void PlaceBoard(SearchRecord* record, const char* rows, int castle_black, int castle_white, int ep) {
  std::memset(&record->pos, 0x5a, sizeof(record->pos));  // stale junk the rebuild must overwrite
  for (int i = 0; i < 64; i++) {
    // Text index 0 is a8 and square 0 is a1, so the rank is flipped while the file stays. For i =
    // 60, row 7 and file 4 give square 4, which is e1.
    const int square = (7 - i / 8) * 8 + i % 8;
    const char c = rows[i];
    const char* letters = "pnbrqk";
    // Setting bit 0x20 turns a capital into its small letter, so one lookup serves both colours.
    // The offset plus one is the type, from 1 for a pawn to 6 for a king.
    const char* found = c == '.' ? nullptr : std::strchr(letters, c | 0x20);
    const int type = found ? static_cast<int>(found - letters) + 1 : 0;
    // The sign carries the colour: 'Q' is stored as 5 and 'q' as -5. An empty square has type 0,
    // so the negated branch still stores 0.
    record->pos.board[square] = static_cast<int8_t>((c >= 'A' && c <= 'Z') ? type : -type);
  }
  // The castle array is indexed by side with Black at 0, hence Black's value comes first. The
  // rebuild takes the rights and the en passant square from this ply 0 entry, so it has to be
  // filled before the rebuild is called.
  record->ply_status[0] = PlyStatus{static_cast<uint8_t>(ep), {static_cast<int8_t>(castle_black),
                                                               static_cast<int8_t>(castle_white)},
                                    0};
  // Nonzero counts make the rebuild's reset visible, since ExpectConsistent requires both to be 0
  // afterwards.
  record->repetition_count[0] = 7;
  record->repetition_count[1] = 9;
}

constexpr const char* kStartRows =
    "rnbqkbnr"
    "pppppppp"
    "........"
    "........"
    "........"
    "........"
    "PPPPPPPP"
    "RNBQKBNR";

// Checks every invariant of the record against its definition from the board.
void ExpectConsistent(const SearchRecord& record) {
  // Recomputes everything from the board and the ply 0 status alone, without reading a derived
  // field, so an error in the rebuild cannot hide in the expected values.
  const PositionRecord& pos = record.pos;
  const int values[7] = {0, 100, 325, 325, 500, 970, 40000};
  // Pawns and kings weigh nothing here, unlike in piece_units. The start position therefore gives
  // 2*3 + 2*3 + 2*5 + 9 = 31 a side, expected in slot 0 of piece_count.
  const int units[7] = {0, 0, 3, 3, 5, 9, 0};
  Bitboard sets[2][7] = {};
  uint64_t key = 0, pawn_key = 0;
  int material = 0, men = 0;
  int counts[2][7] = {};
  for (int q = 0; q < 64; q++) {
    const int code = pos.board[q];
    if (!code) continue;
    const int side = code > 0 ? 1 : 0, type = std::abs(code);
    sets[side][type] |= 1ull << q;
    sets[side][0] |= 1ull << q;
    key ^= piece_keys[side][type][q];
    if (type == 1) pawn_key ^= piece_keys[side][1][q];
    // Material is White minus Black with the kings included. Their 40000 cancels only when both
    // sides have the same number of kings.
    material += side ? values[type] : -values[type];
    counts[side][type]++;
    counts[side][0] += units[type];
    men++;
  }
  const PlyStatus& status = record.ply_status[0];
  // Square 0 stands for no en passant square and adds no key.
  if (status.ep_square) key ^= ep_keys[status.ep_square];
  for (int side = 0; side < 2; side++) {
    // The sign must be tested before the bits: -5 has both low bits set in two's complement and
    // would otherwise pass for a side holding both rights. Bit 1 belongs to castle key 0 and bit 2
    // to castle key 1.
    const bool castled = status.castle[side] < 0;
    if (castled || !(status.castle[side] & 1)) key ^= castle_keys[side][0];
    if (castled || !(status.castle[side] & 2)) key ^= castle_keys[side][1];
  }
  for (int side = 0; side < 2; side++) {
    for (int type = 0; type < 7; type++) {
      EXPECT_EQ(pos.bitboards[side][type], sets[side][type]) << side << " " << type;
      EXPECT_EQ(pos.piece_count[side][type], counts[side][type]) << side << " " << type;
    }
    // The lowest set bit is the king's square when there are several kings. A side without one
    // gets 64, one past the last square.
    const int king = sets[side][6] ? std::countr_zero(sets[side][6]) : 64;
    EXPECT_EQ(pos.king_square[side], king);
  }
  EXPECT_EQ(pos.rooks_queens, sets[0][4] | sets[0][5] | sets[1][4] | sets[1][5]);
  EXPECT_EQ(pos.bishops_queens, sets[0][3] | sets[0][5] | sets[1][3] | sets[1][5]);
  EXPECT_EQ(pos.hash_key, key);
  EXPECT_EQ(pos.pawn_hash_key, pawn_key);
  EXPECT_EQ(pos.material_evaluation, material);
  EXPECT_EQ(pos.TotalAllPieces, men);
  EXPECT_EQ(record.repetition_count[0], 0);
  EXPECT_EQ(record.repetition_count[1], 0);
}

class PositionState : public ::testing::Test {
 protected:
  // The environment is set up once for the suite, while SetUp gives each test a new record, so no
  // board carries over between tests.
  static void SetUpTestSuite() { InitTestEnvironment(); }
  void SetUp() override { record_ = std::make_unique<SearchRecord>(); }
  std::unique_ptr<SearchRecord> record_;
};

TEST_F(PositionState, StartPositionFromHandSetBoard) {
  PlaceBoard(record_.get(), kStartRows, 3, 3, 0);
  RebuildPositionState(record_.get());
  ExpectConsistent(*record_);
  const PositionRecord& pos = record_->pos;
  EXPECT_EQ(pos.material_evaluation, 0);
  for (int side = 0; side < 2; side++) {
    EXPECT_EQ(pos.piece_count[side][0], 31);
    EXPECT_EQ(pos.piece_count[side][1], 8);
  }
  EXPECT_EQ(pos.TotalAllPieces, 32);
  EXPECT_EQ(pos.king_square[kBlack], 60);
  EXPECT_EQ(pos.king_square[kWhite], 4);
  EXPECT_EQ(pos.bitboards[kWhite][kPawn], 0x000000000000ff00ull);
  EXPECT_EQ(pos.bitboards[kBlack][0], 0xffff000000000000ull);
  // The low byte 0x89 has bits 0, 3 and 7, the rooks on a1 and h1 and the queen on d1. The queens
  // also appear in the bishops_queens set below.
  EXPECT_EQ(pos.rooks_queens, 0x8900000000000089ull);
  EXPECT_EQ(pos.bishops_queens, 0x2c0000000000002cull);
  // Both sides hold both rights: the key is the men's keys alone.
  EXPECT_EQ(pos.hash_key, 0xa2d19e4cee45ca9eull);
  EXPECT_EQ(pos.pawn_hash_key, 0x4c554e226a2efc24ull);
}

TEST_F(PositionState, BoardWithoutBlackKing) {
  PlaceBoard(record_.get(),
             "........"
             "...q...."
             "........"
             "........"
             "...p...."
             "........"
             "PP......"
             "R...K..R",
             0, 3, 0);
  RebuildPositionState(record_.get());
  ExpectConsistent(*record_);
  EXPECT_EQ(record_->pos.king_square[kBlack], 64);
  EXPECT_EQ(record_->pos.king_square[kWhite], 4);
  EXPECT_EQ(record_->pos.material_evaluation, 40000 + 2 * 100 + 2 * 500 - 970 - 100);
  // Only the queen's 9 units count; the black pawn adds nothing to slot 0.
  EXPECT_EQ(record_->pos.piece_count[kBlack][0], 9);
  EXPECT_EQ(record_->pos.piece_count[kBlack][kKing], 0);
}

// Every right not held puts its castle key in the key; held ones add nothing.
TEST_F(PositionState, CastleStatusAndEnPassantKeys) {
  PlaceBoard(record_.get(), kStartRows, 3, 3, 0);
  RebuildPositionState(record_.get());
  // With full rights and no en passant square the key holds the men alone. XORing a later key of
  // the same board with it cancels the men and leaves just the castle and en passant keys.
  const uint64_t men_only = record_->pos.hash_key;
  // For {1, 2} Black lacks bit 2 and White lacks bit 1, so the extra part is castle_keys[0][1] ^
  // castle_keys[1][0].
  struct Case {
    int black, white, ep;
    uint64_t extra;
  };
  const Case cases[] = {
      {3, 3, 0, 0},
      {0, 0, 0, castle_keys[0][0] ^ castle_keys[0][1] ^ castle_keys[1][0] ^ castle_keys[1][1]},
      {1, 2, 0, castle_keys[0][1] ^ castle_keys[1][0]},
      {2, 1, 0, castle_keys[0][0] ^ castle_keys[1][1]},
      // Castled: a negative value holds no right, whatever its bits.
      {-5, 3, 0, castle_keys[0][0] ^ castle_keys[0][1]},
      {3, -1, 0, castle_keys[1][0] ^ castle_keys[1][1]},
      {3, 3, 20, ep_keys[20]},
      {0, 3, 43, castle_keys[0][0] ^ castle_keys[0][1] ^ ep_keys[43]},
  };
  for (const Case& c : cases) {
    PlaceBoard(record_.get(), kStartRows, c.black, c.white, c.ep);
    RebuildPositionState(record_.get());
    ExpectConsistent(*record_);
    EXPECT_EQ(record_->pos.hash_key ^ men_only, c.extra) << c.black << " " << c.white << " " << c.ep;
    // The pawn key depends on pawns only, so it stays the same whatever the rights or the en
    // passant square.
    EXPECT_EQ(record_->pos.pawn_hash_key, 0x4c554e226a2efc24ull);
  }
}

TEST_F(PositionState, UnusualBoards) {
  // Adjacent literals join into one 64-character board, and a comma is what ends each board.
  const char* boards[] = {
      // Empty board.
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "........",
      // Promoted men: nine queens against two rooks and two of each minor.
      "QQQ....k"
      "QQQ....."
      "QQQ....."
      "........"
      "........"
      "........"
      "rrbbnn.."
      "K.......",
      // Two White kings: the lowest is reported.
      "....k..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "....K..."
      "....K...",
  };
  for (const char* rows : boards) {
    PlaceBoard(record_.get(), rows, 0, 0, 0);
    RebuildPositionState(record_.get());
    ExpectConsistent(*record_);
  }
  // This reads the result of the last board in the list, with kings on e2 (12) and e1 (4), so that
  // board has to stay last.
  EXPECT_EQ(record_->pos.king_square[kWhite], 4);
}

TEST_F(PositionState, ValueTables) {
  const int32_t values[7] = {0, 100, 325, 325, 500, 970, 40000};
  // These are the table's own units, with 1 for a pawn and 99 for a king; ExpectConsistent uses 0
  // for both because piece_count[side][0] leaves them out.
  const int32_t units[7] = {0, 1, 3, 3, 5, 9, 99};
  for (int t = 0; t < 7; t++) {
    EXPECT_EQ(piece_values[kWhite][t], values[t]);
    EXPECT_EQ(piece_values[kBlack][t], -values[t]);
    EXPECT_EQ(piece_units[t], units[t]);
  }
}

TEST_F(PositionState, ResetClearsRootKillersAndRepetitionKeysOnly) {
  // The reset takes no record and works on the shared root, so this test bypasses the fixture's
  // record and saves the counts it is about to overwrite.
  SearchRecord* root = RootRecord();
  const int32_t saved_counts[2] = {root->repetition_count[0], root->repetition_count[1]};
  for (int ply = 0; ply < 65; ply++) {
    // Each slot gets a nonzero value, so an entry the reset skipped would show up in the checks
    // below.
    root->killers[ply][0] = 0x1234u + ply;
    root->killers[ply][1] = 0x4321u + ply;
  }
  for (int side = 0; side < 2; side++) {
    for (int n = 0; n < kRepetitionCapacity; n++) root->repetition_list[side][n] = 0xdeadbeefull + n;
  }
  // Two different nonzero counts would reveal a reset that cleared or swapped them.
  root->repetition_count[0] = 3;
  root->repetition_count[1] = 4;
  ResetKillerAndRepetitionTables();
  for (int ply = 0; ply < 65; ply++) {
    EXPECT_EQ(root->killers[ply][0], 0u);
    EXPECT_EQ(root->killers[ply][1], 0u);
  }
  for (int side = 0; side < 2; side++) {
    for (int n = 0; n < kRepetitionCapacity; n++) EXPECT_EQ(root->repetition_list[side][n], 0u);
  }
  EXPECT_EQ(root->repetition_count[0], 3);
  EXPECT_EQ(root->repetition_count[1], 4);
  // EXPECT failures do not end the test, so the saved counts are put back even when a check above
  // fails. The killers and repetition keys stay cleared.
  root->repetition_count[0] = saved_counts[0];
  root->repetition_count[1] = saved_counts[1];
}

}  // namespace
