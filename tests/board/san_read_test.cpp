/*
 * Checks how typed move text becomes a move word: the accepted spellings, the refusals with their
 * messages, and the effects on the caller's buffer and the search record. A test sets up a
 * position with SetBoard, which also decides the side to move in game_wtm, then hands the reader a
 * writable copy of the text and compares the result with coordinates or with a move from FindMove.
 * The result 0 stands for no move. The ponder list and its count are globals, so the tests that
 * fill the list put the count back to 0 at their end.
 */
#include "board/san_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/coord_read.h"
#include "board/move_candidates.h"
#include "notation_test_support.h"

namespace {

// One reading: a position, the text typed in it, and the result and console output it must give.
// The FEN strings carry four fields, without move counters.
struct ReadCase {
  const char* fen;
  const char* text;
  const char* expected;  // coordinates of the move, "" for none
  const char* message;   // what is printed, "" for nothing
};

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kCastles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
// The same board with Black to move, so the same castling text has to give e8g8 or e8c8.
constexpr const char* kCastlesBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
// The king on a8 shares rank 8 with e8, so a queen promoted there gives check while a knight does
// not.
constexpr const char* kPromotion = "k7/4P3/8/8/8/8/8/4K3 w - -";
// The a7 pawn can step to a8 or take the rook on b8, and both moves are promotions.
constexpr const char* kAxb = "1r5k/P7/8/8/8/8/8/4K3 w - -";
// The last field names d6, so the e5 pawn may capture the d5 pawn by moving to the empty square
// d6.
constexpr const char* kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
// Knights on g1 and g5 both reach f3 (and e4 is reached by g5 only).
constexpr const char* kTwoKnights = "4k3/8/8/6N1/8/8/8/K5N1 w - -";
// Knights on b1 and e2 both reach c3, but e2 is pinned by the rook on e7.
constexpr const char* kPinned = "4k3/4r3/8/8/8/8/4N3/1N2K3 w - -";
// The queen on d1 can check the king on e8 from h5 or a4, but not from d2.
constexpr const char* kQueen = "4k3/8/8/8/8/8/8/3QK3 w - -";

// A text is refused as ambiguous when several legal moves fit, as "e8" does with its four
// promotion pieces. A check mark on an ordinary SAN move must be true: "Nf3+" fails, while '#'
// passes for a plain check, as in "Qh5#". Castling text may carry a mark although neither castling
// here gives check. Coordinate text takes no mark and needs its promotion letter. In "axb" from a7
// the final b yields a bishop promotion, hence a7b8b.
const ReadCase kReadCases[] = {
    {kStart, "", "", ""},
    {kStart, "e4", "e2e4", ""},
    {kStart, "e2e4", "e2e4", ""},
    {kStart, "e2e4 ", "e2e4", ""},
    {kStart, "e2-e4", "e2e4", ""},
    {kStart, "Nf3", "g1f3", ""},
    {kStart, "nf3", "g1f3", ""},
    {kStart, "Ng1f3", "g1f3", ""},
    {kStart, "Ng1-f3", "g1f3", ""},
    {kStart, "N1f3", "g1f3", ""},
    {kStart, "Ngf3", "g1f3", ""},
    {kStart, "b4", "b2b4", ""},
    {kStart, "e4!?", "e2e4", ""},
    {kStart, "e4??", "e2e4", ""},
    {kStart, "Nc3!", "b1c3", ""},
    {kStart, "bb5", "", "Illegal move: bb5\n"},
    {kStart, "4", "", "Illegal move (ambiguous): 4\n"},
    {kStart, "e5", "", "Illegal move: e5\n"},
    {kStart, "Nf3+", "", "Illegal move: Nf3+\n"},
    {kStart, "Zf3", "", "Illegal move (unrecognizable): Zf3\n"},
    {kStart, "xyz", "", "Illegal move (unrecognizable): xyz\n"},
    {kStart, "Kingside", "", "Illegal move (unrecognizable): Kingside\n"},
    {kStart, "e2e5", "", "Illegal move: e2e5\n"},
    {kStart, "e3e4", "", "Illegal move: e3e4\n"},
    {kStart, "e2e4+", "", "Illegal move: e2e4+\n"},
    {kCastles, "O-O", "e1g1", ""},
    {kCastles, "O-O+", "e1g1", ""},
    {kCastles, "O-O#", "e1g1", ""},
    {kCastles, "0-0", "e1g1", ""},
    {kCastles, "o-o", "e1g1", ""},
    {kCastles, "O-O-O", "e1c1", ""},
    {kCastles, "0-0-0+", "e1c1", ""},
    {kCastles, "Kg1", "e1g1", ""},
    {kCastles, "e1g1", "e1g1", ""},
    {kCastles, "e1c1", "e1c1", ""},
    {kCastles, "O-O-O-O", "", "Illegal move (unrecognizable): O-O-O-O\n"},
    {kCastlesBlack, "O-O", "e8g8", ""},
    {kCastlesBlack, "O-O-O", "e8c8", ""},
    {kCastlesBlack, "e8c8", "e8c8", ""},
    {kPromotion, "e8", "", "Illegal move (ambiguous): e8\n"},
    {kPromotion, "e8=Q", "e7e8q", ""},
    {kPromotion, "e8=q", "e7e8q", ""},
    {kPromotion, "e8Q", "e7e8q", ""},
    {kPromotion, "e8q", "e7e8q", ""},
    {kPromotion, "e8n", "e7e8n", ""},
    {kPromotion, "e8=R", "e7e8r", ""},
    {kPromotion, "e8=Q+", "e7e8q", ""},
    {kPromotion, "e8=N+", "", "Illegal move: e8=N+\n"},
    {kPromotion, "e8=", "", "Illegal move: e8=\n"},
    {kPromotion, "e8=Z", "", "Illegal move: e8=Z\n"},
    {kPromotion, "e7e8", "", "Illegal move: e7e8\n"},
    {kPromotion, "e7e8q", "e7e8q", ""},
    {kPromotion, "e7e8Q", "e7e8q", ""},
    {kPromotion, "e7e8=q", "e7e8q", ""},
    {kPromotion, "e7e8n", "e7e8n", ""},
    {kPromotion, "e7e8=", "", "Illegal move: e7e8=\n"},
    {kPromotion, "e7e8+", "", "Illegal move: e7e8+\n"},
    {kAxb, "axb", "a7b8b", ""},
    {kAxb, "axb8=Q", "a7b8q", ""},
    {kAxb, "axb8", "", "Illegal move (ambiguous): axb8\n"},
    {kEnPassant, "exd6", "e5d6", ""},
    {kEnPassant, "exd", "e5d6", ""},
    {kEnPassant, "xd6", "e5d6", ""},
    {kEnPassant, "e5d6", "e5d6", ""},
    {kEnPassant, "e6", "e5e6", ""},
    {kTwoKnights, "Nf3", "", "Illegal move (ambiguous): Nf3\n"},
    {kTwoKnights, "Ngf3", "", "Illegal move (ambiguous): Ngf3\n"},
    {kTwoKnights, "N1f3", "g1f3", ""},
    {kTwoKnights, "N5f3", "g5f3", ""},
    {kTwoKnights, "Ng5f3", "g5f3", ""},
    {kTwoKnights, "Ng5xf3", "", "Illegal move: Ng5xf3\n"},
    {kTwoKnights, "Ne4", "g5e4", ""},
    {kPinned, "Nc3", "b1c3", ""},
    {kPinned, "Ng3", "", "Illegal move: Ng3\n"},
    {kQueen, "Qh5#", "d1h5", ""},
    {kQueen, "Qh5+", "d1h5", ""},
    {kQueen, "Qa4+", "d1a4", ""},
    {kQueen, "Qd2+", "", "Illegal move: Qd2+\n"},
    {kQueen, "Qxd7", "", "Illegal move: Qxd7\n"},
};

// Runs each row through the reader with messages on, and checks the move, the printed text and the
// position bytes. SCOPED_TRACE names the position and text of a failing row.
TEST(ParseSanMove, ReadsEveryAcceptedFormAndReportsTheRest) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    ASSERT_TRUE(SetBoard(c.fen));
    SearchRecord* root = RootRecord();
    const PositionRecord before = root->pos;
    char text[128];
    // The reader may shorten the text it is given, so it gets a writable copy and not the string
    // literal of the table.
    std::strcpy(text, c.text);
    testing::internal::CaptureStdout();
    const Move move = ParseSanMove(root, text, 0, game_wtm, 0, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // A zero move is turned into an empty string by hand, which matches the "" that the table
    // holds for refused text.
    EXPECT_EQ(move == 0 ? std::string() : MoveCoords(move), c.expected);
    if (move != 0) {
      // Equal coordinates are not enough: the word must also equal the one FindMove returns, so a
      // wrong field outside the coordinates fails here.
      EXPECT_EQ(move, FindMove(root, 0, game_wtm, c.expected)) << "move word with every field set";
    }
    EXPECT_EQ(printed, c.message);
    EXPECT_EQ(std::memcmp(&before, &root->pos, sizeof before), 0) << "the position is unchanged";
  }
}

// With the fifth argument set to 1 the same refusals give 0 without output. The four texts cover
// an unrecognizable, an illegal and an ambiguous SAN move and an illegal coordinate move.
TEST(ParseSanMove, SilentReadingPrintsNothing) {
  ASSERT_TRUE(SetBoard(kStart));
  for (const char* text : {"Zf3", "e5", "4", "e2e5"}) {
    char buffer[128];
    std::strcpy(buffer, text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseSanMove(RootRecord(), buffer, 0, game_wtm, 1, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// Outside text longer than the work buffer, and a ponder count beyond the
// list, are cut to the room there is.
TEST(ParseSanMove, OverlongInputStaysInsideItsBuffers) {
  ASSERT_TRUE(SetBoard(kStart));
  std::string text(300, 'N');
  text += "f3";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  // The text has 302 characters and has to come back as no move, without a write past the work
  // buffer.
  EXPECT_EQ(ParseSanMove(RootRecord(), buffer.data(), 0, game_wtm, 1, 0), 0u);
  std::fill(std::begin(ponder_legal_moves), std::end(ponder_legal_moves), 0u);
  // Squares count from a1 = 0, so 12 is e2 and 28 is e4. This is the one entry that is not 0.
  ponder_legal_moves[0] = MakeMove(12, 28, kPawn);
  // The count claims about a million entries, far past the end of the array, yet the first entry
  // must still be found.
  ponder_legal_count = 1 << 20;
  char e4[128] = "e4";
  EXPECT_EQ(ParseSanMove(RootRecord(), e4, 0, game_wtm, 1, 1), ponder_legal_moves[0]);
  ponder_legal_count = 0;
}

// The annotation marks are removed in the caller's own buffer, for SAN and coordinate text alike.
// Callers therefore have to pass writable memory and must not expect the text back unchanged.
TEST(ParseSanMove, CutsAnnotationMarksOffTheCallersText) {
  ASSERT_TRUE(SetBoard(kStart));
  char text[128] = "e4!?";
  EXPECT_NE(ParseSanMove(RootRecord(), text, 0, game_wtm, 1, 0), 0u);
  EXPECT_STREQ(text, "e4");
  char other[128] = "Nf3?!";
  EXPECT_NE(ParseSanMove(RootRecord(), other, 0, game_wtm, 1, 0), 0u);
  EXPECT_STREQ(other, "Nf3");
  char coordinates[128] = "e2e4!";
  EXPECT_NE(ParseSanMove(RootRecord(), coordinates, 0, game_wtm, 1, 0), 0u);
  EXPECT_STREQ(coordinates, "e2e4");
}

TEST(ParseSanMove, LeavesScratchPlyWithThePlysStatus) {
  ASSERT_TRUE(SetBoard(kCastles));
  SearchRecord* root = RootRecord();
  // Clearing the scratch ply first means that the values of 3 below must have been written by the
  // read itself.
  root->ply_status[kScratchPly] = PlyStatus{0, {0, 0}, 0};
  char text[128] = "O-O";
  EXPECT_NE(ParseSanMove(root, text, 0, game_wtm, 1, 0), 0u);
  EXPECT_EQ(root->ply_status[kScratchPly].castle[kWhite], 3);
  EXPECT_EQ(root->ply_status[kScratchPly].castle[kBlack], 3);
}

// Reading at a deeper ply uses that ply's castling rights and en-passant square.
TEST(ParseSanMove, ReadsThePositionOfTheGivenPly) {
  ASSERT_TRUE(SetBoard("4k3/3p4/8/4P3/8/8/8/4K3 b - -"));
  SearchRecord* root = RootRecord();
  const Move double_step = FindMove(root, 0, kBlack, "d7d5");
  ASSERT_NE(double_step, 0u);
  // Playing d7d5 at ply 0 fills the status of ply 1, whose en-passant square then allows exd6. The
  // board is shared by both plies, so the second read sees the same pawns and fails for lack of
  // that square.
  ApplyMove(root, 0, double_step, kBlack);
  char text[128] = "exd6";
  EXPECT_EQ(MoveCoords(ParseSanMove(root, text, 1, kWhite, 1, 0)), "e5d6");
  char at_root[128] = "exd6";
  EXPECT_EQ(ParseSanMove(root, at_root, 0, kWhite, 1, 0), 0u) << "ply 0 has no en-passant square";
  RetractMove(root, 0, double_step, kBlack);
}

// With the last argument set to 1 the reader matches against ponder_legal_moves and not against
// moves generated from the board.
TEST(ParseSanMove, ListModeTakesTheListedMovesAsLegal) {
  ASSERT_TRUE(SetBoard(kStart));
  SearchRecord* root = RootRecord();
  // The list belongs to another position: a Black reply and an illegal entry (0).
  ponder_legal_moves[0] = MakeMove(52, 36, kPawn);  // e7e5
  ponder_legal_moves[1] = 0;
  ponder_legal_moves[2] = MakeMove(62, 45, kKnight);  // g8f6
  ponder_legal_count = 3;
  root->ply_status[kScratchPly] = PlyStatus{0, {0, 0}, 0};
  const PositionRecord before = root->pos;

  // The pawn move e5 gives no check here, yet the mark is accepted, unlike "Nf3+" when reading
  // from the board.
  char san[128] = "e5+";
  EXPECT_EQ(ParseSanMove(root, san, 0, kBlack, 1, 1), ponder_legal_moves[0]) << "no check test";
  char coordinates[128] = "g8f6";
  EXPECT_EQ(ParseSanMove(root, coordinates, 0, kBlack, 1, 1), ponder_legal_moves[2]);
  // Square a1 is number 0, so "a1a1" is the text that an empty entry could be mistaken for. The
  // result must still be 0.
  char empty_entry[128] = "a1a1";
  EXPECT_EQ(ParseSanMove(root, empty_entry, 0, kBlack, 1, 1), 0u);
  // The knight on b8 could go to c6 on this board, but the list does not hold that move, so it is
  // refused.
  char not_listed[128] = "Nc6";
  EXPECT_EQ(ParseSanMove(root, not_listed, 0, kBlack, 1, 1), 0u);
  EXPECT_EQ(root->ply_status[kScratchPly].castle[kWhite], 3) << "list mode still writes ply 65";
  EXPECT_EQ(std::memcmp(&before, &root->pos, sizeof before), 0);
  ponder_legal_count = 0;
}

// More pseudo-legal moves than the 220 the readers were once given room for
// (ten queens, two rooks, a bishop and two knights): every move reads back.
TEST(ParseSanMove, PositionWithMoreThan220MovesFitsTheCandidateList) {
  ASSERT_TRUE(SetBoard("3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BQNNk w - -"));
  SearchRecord* root = RootRecord();
  root->ply_status[kScratchPly] = root->ply_status[0];
  Move list[kMaxGeneratedMoves + 16];
  // The capture generator returns the end of what it wrote and the quiet generator goes on from
  // there, so end - list counts both kinds.
  Move* end = GenerateQuietMoves(root, 0, kWhite, GenerateCaptureMoves(root, 0, kWhite, list));
  ASSERT_GT(end - list, 220);
  int read = 0;
  for (Move move : LegalMoves(root, 0, kWhite)) {
    char text[128];
    std::strcpy(text, MoveCoords(move).c_str());
    EXPECT_EQ(ParseSanMove(root, text, 0, kWhite, 1, 0), move) << MoveCoords(move);
    read++;
  }
  // Guards against a loop that passes because LegalMoves returned few moves or none.
  EXPECT_GT(read, 200);
}

// Messages are on in this call, so the empty output shows that empty text is not reported as an
// illegal move.
TEST(ParseCoordinateMove, EmptyTextIsNoMove) {
  ASSERT_TRUE(SetBoard(kStart));
  char text[128] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParseCoordinateMove(RootRecord(), text, 0, game_wtm, 0, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The test takes no board, so the form alone decides: "a1" and "Pe4" pass. Rejected are, among
// others, squares off the board such as "e9" and "i4", a promotion to king, and a leading
// annotation mark.
TEST(IsMoveNotation, TellsMoveFormsFromOtherWords) {
  const char* moves[] = {"e4",   "exd5", "e8=Q", "e8Q",    "Nbd7",  "R1xe2", "Ng1-f3", "Qh4xe1+", "e2e4",
                         "e7e8q", "e7e8=q", "O-O", "O-O-O#", "0-0",  "o-o-o", "Kxf2!?", "a1",     "bxc3",  "Pe4"};
  const char* words[] = {"foo",  "bar",  "hover", "cores", "exclude", "egtpath", "Quit", "Zz9",  "memory",
                         "",     "e",    "e9",    "i4",    "Ke",      "Nbd7x",   "e2e4e", "e7e8k", "!e4",
                         "perftx", "ed", "xe4e"};
  for (const char* move : moves) EXPECT_TRUE(IsMoveNotation(move)) << move;
  for (const char* word : words) EXPECT_FALSE(IsMoveNotation(word)) << word;
}

}  // namespace
