/*
 * Checks the text form of a position and the two board mirrorings, FlipPosition across the ranks
 * and FlopPosition across the files. Tests load a position with SetBoard, which fills the shared
 * root record and game_wtm, then call the code on that record and compare the text, a snapshot or
 * a leaf count. The next SetBoard or mirroring overwrites this state, so whatever is compared
 * later has to be copied out first. Leaf counts serve as an independent check, because a mirrored
 * position without castling rights must have as many move sequences as its twin.
 */
#include "board/fen_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/perft.h"
#include "board/validate.h"
#include "notation_test_support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

std::string CurrentFen() {
  // The extra byte holds the terminating zero of a text of full length.
  char text[kFenTextMax + 1];
  WriteFenText(RootRecord(), text);
  return text;
}

// The game position as a whole: the record's head, ply 0's status and the side to move.
struct GamePosition {
  PositionRecord pos;
  PlyStatus status;
  int side;
};

GamePosition Snapshot() { return {RootRecord()->pos, RootRecord()->ply_status[0], game_wtm}; }

// The byte comparison takes in everything stored in pos, such as hash_key and king_square beside
// the board, so a derived value that was not kept up to date counts as a difference.
bool SamePosition(const GamePosition& a, const GamePosition& b) {
  return std::memcmp(&a.pos, &b.pos, sizeof a.pos) == 0 && std::memcmp(&a.status, &b.status, sizeof a.status) == 0 &&
         a.side == b.side;
}

std::vector<std::string> AllDataPositions() {
  std::vector<std::string> all;
  for (const char* name : {"perft.epd", "tactics.epd", "mates.epd"})
    for (const std::string& fen : DataFilePositions(name)) all.push_back(fen);
  return all;
}

// Counting starts at ply 1, so ply 0's status is copied there and the end of ply 0's list is put
// at the start of the move buffer. The result comes back in the global leaf_count, which is zeroed
// so that an earlier run cannot add to it.
uint64_t Perft(int depth) {
  SearchRecord* root = RootRecord();
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_list;
  leaf_count = 0;
  CountLeafNodes(root, 1, depth, game_wtm);
  return leaf_count;
}

struct FenCase {
  const char* given;
  const char* written;
};

// The written form is not an echo of the input. Missing castling rights give a second blank and a
// dash, a missing en-passant square gives nothing, and move counters are dropped: "b - - 0 1"
// comes back as "b  -", while "w KQkq -" becomes "w KQkq".
const FenCase kFenCases[] = {
    {kStart, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
    {"8/8/8/4k3/8/8/8/4K3 b - - 0 1", "8/8/8/4k3/8/8/8/4K3 b  -"},
    {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w  - d6"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b k -", "r3k2r/8/8/8/8/8/8/R3K2R b k"},
    {"3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BQNNk w - -", "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BQNNk w  -"},
};

TEST(WriteFenText, WritesPlacementSideCastlingAndEnPassant) {
  for (const FenCase& c : kFenCases) {
    ASSERT_TRUE(SetBoard(c.given)) << c.given;
    EXPECT_EQ(CurrentFen(), c.written);
    EXPECT_LE(std::strlen(c.written), static_cast<size_t>(kFenTextMax));
  }
}

TEST(WriteFenText, WrittenTextReadsBackAsTheSamePosition) {
  int positions = 0;
  for (const std::string& fen : AllDataPositions()) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(SetBoard(fen));
    const GamePosition before = Snapshot();
    const std::string written = CurrentFen();
    // Loading the written text replaces the root record, which is why the snapshot and the text
    // are both taken before it.
    ASSERT_TRUE(SetBoard(written));
    EXPECT_TRUE(SamePosition(before, Snapshot())) << written;
    positions++;
  }
  // Without a lower bound the test would also pass if the data files gave no positions at all.
  EXPECT_GE(positions, 140);
}

TEST(FormatFenPosition, StandardOutputGetsTheSetboardLineWithoutExit) {
  ASSERT_TRUE(SetBoard(kStart));
  testing::internal::CaptureStdout();
  FormatFenPosition(RootRecord(), stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n");
}

TEST(FormatFenPosition, FileBecomesACommandFile) {
  ASSERT_TRUE(SetBoard("8/8/8/4k3/8/8/8/4K3 b - -"));
  const std::string path = testing::TempDir() + "fen_write_test.pos";
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  testing::internal::CaptureStdout();
  FormatFenPosition(RootRecord(), file);
  // Closing flushes the buffered text, so it has to come before the file is read back.
  std::fclose(file);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "setboard 8/8/8/4k3/8/8/8/4K3 b  -\nexit\n");
  std::remove(path.c_str());
}

TEST(FormatFenPosition, InitialPositionGetsTheBareFenSilently) {
  ASSERT_TRUE(SetBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6"));
  char text[kInitialPositionSize];
  // The old text has 62 characters and the FEN only 30, so the comparison succeeds only if the new
  // text starts at the first byte and brings its own terminating zero.
  std::strcpy(text, "something long that was there before and must go away entirely");
  testing::internal::CaptureStdout();
  FormatFenPosition(RootRecord(), text);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(text, "4k3/8/8/3pP3/8/8/8/4K3 w  - d6");
}

TEST(FlipPosition, TwiceIsTheIdentity) {
  for (const std::string& fen : AllDataPositions()) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(SetBoard(fen));
    const GamePosition before = Snapshot();
    FlipPosition(RootRecord());
    // A flip that did nothing would pass the identity check below; the changed side alone makes
    // the two snapshots differ.
    EXPECT_FALSE(SamePosition(before, Snapshot()));
    CheckPositionConsistency(RootRecord(), "flip", 0);
    FlipPosition(RootRecord());
    EXPECT_TRUE(SamePosition(before, Snapshot()));
  }
}

TEST(FlipPosition, ExchangesColoursSideAndRights) {
  ASSERT_TRUE(SetBoard(kStart));
  const uint64_t key = RootRecord()->pos.hash_key;
  FlipPosition(RootRecord());
  EXPECT_EQ(CurrentFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq");
  // The starting position is its own mirror image, so only the side to move has changed. The equal
  // key shows that hash_key does not include the side.
  EXPECT_EQ(RootRecord()->pos.hash_key, key);

  // Position 4 of the perft file flipped is its colour-mirrored twin.
  ASSERT_TRUE(SetBoard("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"));
  FlipPosition(RootRecord());
  EXPECT_EQ(CurrentFen(), "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ");
  // Exchanging colours along with the ranks keeps every legal move, so the known three-ply count
  // of position 4 holds for its twin.
  EXPECT_EQ(Perft(3), 9467u);
}

// The en-passant square moves with the board, so the capture stays possible.
TEST(FlipPosition, MirrorsTheEnPassantSquare) {
  ASSERT_TRUE(SetBoard("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"));
  const uint64_t before = Perft(2);
  FlipPosition(RootRecord());
  EXPECT_EQ(CurrentFen(), "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6");
  EXPECT_EQ(Perft(2), before);
  // Square e3 (20) has become e6 (44), and the black pawn on d4 is now a white pawn on d5, so this
  // capture has to be found.
  EXPECT_NE(FindMove(RootRecord(), 0, game_wtm, "d5e6"), 0u);
  CheckPositionConsistency(RootRecord(), "flip", 0);
}

TEST(FlopPosition, MirrorsFilesAndDropsRightsThatNoLongerFit) {
  ASSERT_TRUE(SetBoard(kStart));
  FlopPosition(RootRecord());
  EXPECT_EQ(CurrentFen(), "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w  -");
  // A file f becomes 7 - f: the kings go from 4 to 3 and from 60 to 59, off the e-file that
  // castling needs.
  EXPECT_EQ(RootRecord()->pos.king_square[kWhite], 3);
  EXPECT_EQ(RootRecord()->pos.king_square[kBlack], 59);
  CheckPositionConsistency(RootRecord(), "flop", 0);
  // With the rights dropped no move treats a queen as a castling king.
  EXPECT_EQ(Perft(4), 197281u);
}

TEST(FlopPosition, TwiceIsTheIdentityWithoutCastlingRights) {
  int tested = 0;
  for (const std::string& fen : AllDataPositions()) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(SetBoard(fen));
    PlyStatus& status = RootRecord()->ply_status[0];
    // Read before the flop, because status refers to the live record, whose rights are then
    // cleared.
    const bool had_rights = status.castle[kWhite] > 0 || status.castle[kBlack] > 0;
    const GamePosition before = Snapshot();
    FlopPosition(RootRecord());
    CheckPositionConsistency(RootRecord(), "flop", 0);
    EXPECT_EQ(RootRecord()->ply_status[0].castle[kWhite], 0);
    EXPECT_EQ(RootRecord()->ply_status[0].castle[kBlack], 0);
    FlopPosition(RootRecord());
    if (had_rights) {
      // The first flop cleared the rights and the second cannot bring them back, so the whole
      // snapshot would differ. Only the 64 board bytes, the en-passant square and the side are
      // compared.
      EXPECT_EQ(std::memcmp(before.pos.board, RootRecord()->pos.board, 64), 0);
      EXPECT_EQ(before.status.ep_square, RootRecord()->ply_status[0].ep_square);
      EXPECT_EQ(before.side, game_wtm);
    } else {
      EXPECT_TRUE(SamePosition(before, Snapshot()));
      tested++;
    }
  }
  EXPECT_GE(tested, 100);
}

TEST(FlopPosition, MirroredPositionHasTheSameLeafCounts) {
  ASSERT_TRUE(SetBoard("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"));
  FlopPosition(RootRecord());
  EXPECT_EQ(CurrentFen(), "8/5p2/4p3/r5PK/k1p3R1/8/1P1P4/8 w  -");
  // The known four-ply count of the unmirrored position, which has no castling rights to lose.
  EXPECT_EQ(Perft(4), 43238u);

  ASSERT_TRUE(SetBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6"));
  const uint64_t before = Perft(3);
  FlopPosition(RootRecord());
  // The en-passant square follows its file, from d6 (43) to e6 (44).
  EXPECT_EQ(CurrentFen(), "3k4/8/8/3Pp3/8/8/8/3K4 w  - e6");
  EXPECT_EQ(Perft(3), before);
}

}  // namespace
