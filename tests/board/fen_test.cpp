// FEN reading and position set-up: a table of good and bad texts with the
// messages they print and the position they leave, the initial-position
// paths, and what a successful set-up resets.
#include "board/fen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Printed once for each rejected text, after the reasons; the tests also use its length to prove
// that it ends the output.
constexpr const char* kIllegalLine = "Illegal position, using normal initial chess position\n";
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Runs of blanks count as one separator and no field is ever empty, so a blank text gives an empty
// list.
std::vector<std::string> SplitBlanks(const std::string& text) {
  std::stringstream words(text);
  std::vector<std::string> fields;
  std::string word;
  while (words >> word) fields.push_back(word);
  return fields;
}

// Parses `fen` onto the root record and returns what was printed.
std::string SetFen(const std::string& fen) {
  // The strings own the characters that the pointer array refers to, so this vector must stay
  // unchanged until the parser has returned.
  const std::vector<std::string> fields = SplitBlanks(fen);
  std::vector<const char*> pointers;
  for (const std::string& f : fields) pointers.push_back(f.c_str());
  testing::internal::CaptureStdout();
  ParseFenPosition(RootRecord(), static_cast<int>(pointers.size()), pointers.data(), 0);
  return testing::internal::GetCapturedStdout();
}

// What this sets up depends on initial_position: the position in that text if there is one,
// otherwise the normal start.
std::string SetupStart() {
  testing::internal::CaptureStdout();
  SetupStartPosition(RootRecord());
  return testing::internal::GetCapturedStdout();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". The messages counted here cannot overlap themselves.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Each test begins from the normal start and keeps a copy of it, against which HoldsNormalStart
// later judges whether a rejected text fell back properly. TearDown puts the globals back, because
// the root record and initial_position outlive the fixture.
class FenTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    // Must come before the set-up call; with a text left here the copy taken below would hold that
    // text's position instead of the normal start.
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
    // Copied byte for byte, since HoldsNormalStart compares the whole record with memcmp.
    std::memcpy(&start_, &RootRecord()->pos, sizeof start_);
    start_status_ = RootRecord()->ply_status[0];
  }
  void TearDown() override {
    initial_position[0] = '\0';
    SetupStartPosition(RootRecord());
  }

  // Compares the position record, the status of ply 0 and the side to move. Search memory such as
  // killers and the previous variation is not part of the comparison, so tests that care about it
  // check it themselves.
  bool HoldsNormalStart() const {
    const SearchRecord* record = RootRecord();
    return std::memcmp(&start_, &record->pos, sizeof start_) == 0 &&
           std::memcmp(&start_status_, &record->ply_status[0], sizeof start_status_) == 0 && game_wtm == 1;
  }

  PositionRecord start_;
  PlyStatus start_status_;
};

// Rejected texts need no values after the messages. Accepted ones that leave them out expect no
// en-passant square and no castling rights, since the defaults are 0.
struct FenCase {
  const char* what;
  const char* fen;
  bool accepted;
  std::vector<const char*> messages;  // each printed at least once
  // Checked when accepted: en-passant square and castling values.
  int ep_square = 0;
  // King side counts 1 and queen side 2, so both give 3. Repeated letters combine and do not add
  // up: "KK" stays 1 and "QQq" gives 2 for each colour.
  int castle_black = 0;
  int castle_white = 0;
};

// An en-passant field has three possible outcomes. It is kept when a pawn can capture: with pawns
// on d5 and e5, e6 becomes 5 * 8 + 4 = 44. It is dropped without a message when the square is
// plausible but no capture is possible. It is rejected when the text is no square, lies on a wrong
// rank or has no pawn beyond it.
TEST_F(FenTest, TableOfTexts) {
  // The two edge-file cases guard against neighbours found by index alone: a5 is 32 and h4 is 31,
  // adjacent numbers on opposite sides of the board, and likewise h5 is 39 and a6 is 40. Among the
  // rejected ranks, "44" adds up to eight squares and still fails for its two digits in a row,
  // while "8p" fails because the pawn would be a ninth square.
  const FenCase cases[] = {
      // Accepted texts.
      {"start position", kStartFen, true, {}, 0, 3, 3},
      {"king-side letters with rooks on h1 and h8 only", "4k2r/8/8/8/8/8/8/4K2R w Kk -", true, {}, 0, 1, 1},
      {"a repeated letter combines", "r3k2r/8/8/8/8/8/8/R3K2R w KK -", true, {}, 0, 0, 1},
      {"a repeated queen-side letter", "r3k2r/8/8/8/8/8/8/R3K2R w QQq -", true, {}, 0, 2, 2},
      {"a long run of letters", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkq -", true,
       {}, 0, 3, 3},
      {"en passant kept, White to move", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6", true, {}, 44},
      {"en passant kept, Black to move", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", true, {},
       20, 3, 3},
      {"en passant of the side to move's own pawn dropped",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3", true, {}, 0, 3, 3},
      {"en passant without a capturer dropped", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
       true, {}, 0, 3, 3},
      {"en passant without a White pawn beside dropped", "4k3/8/8/4p3/8/8/8/4K3 w - e6", true, {}},
      {"en passant with the pawn's start square occupied dropped", "4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6", true, {}},
      {"en passant onto an occupied square dropped", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6", true, {}},
      {"en passant on the a-file sees no pawn across the board", "4k3/8/8/p7/7P/8/8/4K3 w - a6", true, {}},
      {"en passant on the h-file sees no pawn across the board", "4k3/8/P7/7p/8/8/8/4K3 w - h6", true, {}},
      {"fifth and sixth fields are not read", "4k3/8/8/8/8/8/8/4K3 w - - 99 120", true, {}},
      {"castling and en-passant fields may be missing", "4k3/8/8/8/8/8/8/4K3 b", true, {}},
      {"short ranks leave their squares empty", "4k/8/8/8/8/8/8/4K w - -", true, {}},
      {"a slash after the first rank ends the placement", "4k3/8/8/8/8/8/8/4K3/ w - -", true, {}},
      {"the side to move may be in check", "4k3/8/8/8/8/8/8/4K2r w - -", true, {}},

      // Rejected texts.
      {"placement only", "4k3/8/8/8/8/8/8/4K3", false, {"side to move is bad\n"}},
      {"bad side to move", "4k3/8/8/8/8/8/8/4K3 x - -", false, {"side to move is bad\n"}},
      {"no kings", "8/8/8/8/8/8/8/8 w", false,
       {"illegal position, no white king\n", "illegal position, no black king\n"}},
      {"nine men on a rank", "ppppppppp/8/8/8/8/8/8/4K2k w", false, {"more than 8 squares on one rank\n"}},
      {"nine squares by digits", "4k4/8/8/8/8/8/8/4K3 w", false, {"more than 8 squares on one rank\n"}},
      {"a man after a full rank", "8p/4k3/8/8/8/8/8/4K3 w", false, {"more than 8 squares on one rank\n"}},
      {"an unknown letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -", false,
       {"unknown character in piece placement\n"}},
      {"the digit 9", "4k3/9/8/8/8/8/8/4K3 w - -", false, {"unknown character in piece placement\n"}},
      {"the digit 0", "4k3/08/8/8/8/8/8/4K3 w - -", false, {"unknown character in piece placement\n"}},
      {"a ninth rank", "4k3/8/8/8/8/8/8/4K3/8 w - -", false, {"more than 8 ranks in piece placement\n"}},
      {"a ninth rank after an empty one", "4k3/8/8/8/8/8/8/4K3//p w - -", false,
       {"more than 8 ranks in piece placement\n"}},
      {"two digits in a row", "4k3/44/8/8/8/8/8/4K3 w - -", false, {"two digits in a row in piece placement\n"}},
      {"a castling right without its rook", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", false,
       {"ERROR-- castling status does not match board position\n"}},
      {"White castling rights with the king off e1", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", false,
       {"ERROR-- castling status does not match board position\n"}},
      {"Black castling rights with the king off e8", "r2k3r/8/8/8/8/8/8/R3K2R b KQkq -", false,
       {"ERROR-- castling status does not match board position\n"}},
      {"a bad castling letter", "4k2r/8/8/8/8/8/8/4K2R w KX -", false, {"castling status is bad.\n"}},
      {"an en-passant field that is no square", "4k3/8/8/8/8/8/8/4K3 w - z9", false,
       {"enpassant status is bad.\n"}},
      {"an en-passant field of one letter", "4k3/8/8/8/8/8/8/4K3 w - e", false, {"enpassant status is bad.\n"}},
      {"an en-passant square on the fourth rank", "4k3/8/8/8/4P3/8/8/4K3 b - e4", false,
       {"enpassant status is bad (must be on 3rd/6th rank only.\n"}},
      {"an en-passant square with no pawn beyond it", "4k3/8/8/8/8/8/8/4K3 b - e3", false,
       {"enpassant status is bad (must be on 3rd/6th rank only.\n"}},
      {"a White pawn on the eighth rank", "P3k3/8/8/8/8/8/8/4K3 w - -", false,
       {"illegal position, white pawns on first/eighth rank(s)\n"}},
      {"a Black pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 w - -", false,
       {"illegal position, black pawns on first/eighth rank(s)\n"}},
      {"nine White pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", false,
       {"illegal position, too many white pawns\n"}},
      {"sixteen Black men besides the king", "rnbqkbnr/pppppppp/1n6/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false,
       {"illegal position, too many black knights\n", "illegal position, too many black pieces\n"}},
      {"eleven White queens", "QQQQQQQQ/QQQ5/8/8/8/8/8/k1K5 w - -", false,
       {"illegal position, too many white queens\n"}},
      {"two White kings", "4k3/8/8/8/8/8/8/K3K3 w - -", false, {"illegal position, too many white kings\n"}},
      {"the side not to move in check", "4k3/8/8/8/8/8/8/4K2r b - -", false,
       {"ERROR side not on move is in check!\n"}},
  };
  for (const FenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = SetFen(c.fen);
    // A text may break several rules at once, and each reason is expected: the board without kings
    // must report both colours.
    for (const char* message : c.messages) EXPECT_NE(output.find(message), std::string::npos) << output;
    const SearchRecord* record = RootRecord();
    if (c.accepted) {
      // Acceptance is silent, even when an en-passant square has been dropped.
      EXPECT_EQ(output, "");
      EXPECT_EQ(record->ply_status[0].ep_square, c.ep_square);
      EXPECT_EQ(record->ply_status[0].castle[kBlack], c.castle_black);
      EXPECT_EQ(record->ply_status[0].castle[kWhite], c.castle_white);
      // Holds for the text ending in "99 120" too, because this call does not ask for the
      // counters.
      EXPECT_EQ(record->ply_status[0].fifty_count, 0);
      EXPECT_EQ(game_wtm, SplitBlanks(c.fen)[1] == "w" ? 1 : 0);
    } else {
      const std::string placement = SplitBlanks(c.fen)[0];
      // For texts passed as fields the report quotes the placement alone, not the whole line.
      EXPECT_NE(output.find("bad string = \"" + placement + "\"\n"), std::string::npos) << output;
      EXPECT_EQ(Occurrences(output, kIllegalLine), 1) << output;
      // The illegal-position line comes last, after every reason.
      EXPECT_EQ(output.rfind(kIllegalLine), output.size() - std::strlen(kIllegalLine));
      // The fixture emptied initial_position, so the fallback is the normal start. This also shows
      // that nothing of the rejected text remains in the position.
      EXPECT_TRUE(HoldsNormalStart());
    }
  }
}

// The other ranks are valid, so a count above one would mean that the ninth man was reported
// again.
TEST_F(FenTest, ARankOfNineMenIsReportedOnce) {
  EXPECT_EQ(Occurrences(SetFen("ppppppppp/8/8/8/8/8/8/4K2k w"), "more than 8 squares on one rank\n"), 1);
}

TEST_F(FenTest, StartPositionTextEqualsTheNormalStart) {
  SetFen("4k3/8/8/8/8/8/8/4K3 b - -");
  // Makes sure that the first text really moved the record away from the start; otherwise the last
  // check would pass even if parsing did nothing.
  ASSERT_FALSE(HoldsNormalStart());
  EXPECT_EQ(SetFen(kStartFen), "");
  EXPECT_TRUE(HoldsNormalStart());
}

TEST_F(FenTest, PlacementIsReadFromTheEighthRankDown) {
  ASSERT_EQ(SetFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"), "");
  // Squares are numbered rank * 8 + file from a1 = 0, so f3 is 2 * 8 + 5 = 21. The text begins
  // with the eighth rank, whose squares are 56 to 63; a reader that filled from 0 upward would put
  // the Black rook on a1.
  const int8_t* board = RootRecord()->pos.board;
  EXPECT_EQ(board[0], kRook);      // a1
  EXPECT_EQ(board[4], kKing);      // e1
  EXPECT_EQ(board[21], kQueen);    // f3
  EXPECT_EQ(board[23], -kPawn);    // h3
  EXPECT_EQ(board[36], kKnight);   // e5
  EXPECT_EQ(board[52], -kQueen);   // e7
  EXPECT_EQ(board[60], -kKing);    // e8
  EXPECT_EQ(board[63], -kRook);    // h8
  // This position still has all sixteen men on each side, so the total catches a man lost or
  // placed twice on squares not checked above.
  EXPECT_EQ(RootRecord()->pos.TotalAllPieces, 32);
}

TEST_F(FenTest, AStarIsOneEmptySquare) {
  ASSERT_EQ(SetFen("4k3/8/8/8/8/8/8/4K3 w - -"), "");
  PositionRecord expected;
  // A copy is needed because the next SetFen writes over the same root record.
  std::memcpy(&expected, &RootRecord()->pos, sizeof expected);
  ASSERT_EQ(SetFen("****k***/8/8/8/8/8/8/****K*** w - -"), "");
  // Comparing the whole record shows that the derived values agree too, not just the board.
  EXPECT_EQ(std::memcmp(&expected, &RootRecord()->pos, sizeof expected), 0);
}

TEST_F(FenTest, InitialPositionTextIsTheStart) {
  // The semicolon separates fields just as a blank does: the placement ends at it and "b" is read
  // as the side to move.
  std::strcpy(initial_position, "4k3/8/8/8/8/8/8/4K2R;b K -");
  EXPECT_EQ(SetupStart(), "");
  const SearchRecord* record = RootRecord();
  EXPECT_EQ(record->pos.board[7], kRook);
  EXPECT_EQ(record->ply_status[0].castle[kWhite], 1);
  EXPECT_EQ(game_wtm, 0);

  // A rejected text falls back to the initial position, not the normal start.
  const std::string output = SetFen("8/8/8/8/8/8/8/8 w");
  // The message still speaks of the normal initial position, although the checks below find the
  // rook on h1 and Black to move from the stored text.
  EXPECT_NE(output.find(kIllegalLine), std::string::npos);
  EXPECT_EQ(record->pos.board[7], kRook);
  EXPECT_EQ(record->pos.board[60], -kKing);
  EXPECT_EQ(game_wtm, 0);
}

TEST_F(FenTest, UnusableInitialPositionGivesTheNormalStart) {
  std::strcpy(initial_position, "8/8/8 w");
  std::string output = SetupStart();
  // Here the report quotes the complete stored text, side to move included, unlike the report for
  // a text passed as fields.
  EXPECT_NE(output.find("bad string = \"8/8/8 w\"\n"), std::string::npos) << output;
  // A stored text that fails must lead straight to the normal start. Falling back to the same text
  // again would repeat the message or never end.
  EXPECT_EQ(Occurrences(output, kIllegalLine), 1) << output;
  EXPECT_TRUE(HoldsNormalStart());
  // Reading the fields must leave the stored text as it was, neither cut at the blank nor cleared.
  EXPECT_STREQ(initial_position, "8/8/8 w");

  // Not even terminated: every read stays inside the 96 bytes.
  std::memset(initial_position, 'x', kInitialPositionSize);
  output = SetupStart();
  EXPECT_NE(output.find("unknown character in piece placement\n"), std::string::npos) << output;
  // The closing quote directly after exactly kInitialPositionSize letters shows that the report
  // stops at the end of the array as well.
  EXPECT_NE(output.find("bad string = \"" + std::string(kInitialPositionSize, 'x') + "\"\n"),
            std::string::npos);
  EXPECT_TRUE(HoldsNormalStart());
}

TEST_F(FenTest, SuccessfulSetUpForgetsTheLastSearches) {
  SearchRecord* record = RootRecord();
  // Fills the state with values that no reset would leave, so each later check can tell cleared
  // from untouched. It is run again before the second half, because the first set-up has cleared
  // everything.
  const auto dirty = [record] {
    record->killers[3][0] = 0x1234;
    record->repetition_list[1][2] = 99;
    record->repetition_count[0] = record->repetition_count[1] = 5;
    record->pv[0].pathl = 3;
    record->pv[0].depth = 4;
    previous_pv.pathl = 5;
    previous_pv.depth = 6;
    last_mate_value = 32700;
    shared->moves_since_book = 7;
  };

  dirty();
  // The trailing 37 is a half-move count that this call does not read, which is why fifty_count is
  // expected to be 0 below.
  ASSERT_EQ(SetFen("4k3/8/8/8/8/8/8/4K3 w - - 37 80"), "");
  EXPECT_EQ(record->killers[3][0], 0u);
  EXPECT_EQ(record->repetition_list[1][2], 0u);
  EXPECT_EQ(record->repetition_count[0], 0);
  EXPECT_EQ(record->repetition_count[1], 0);
  EXPECT_EQ(record->pv[0].pathl, 0);
  EXPECT_EQ(record->pv[0].depth, 0);
  EXPECT_EQ(previous_pv.pathl, 0);
  EXPECT_EQ(previous_pv.depth, 0);
  EXPECT_EQ(last_mate_value, 0);
  EXPECT_EQ(shared->moves_since_book, 0);
  EXPECT_EQ(record->ply_status[0].fifty_count, 0);

  // Setting up the game's initial position is not a new position for the
  // search memory.
  dirty();
  std::strcpy(initial_position, "4k3/8/8/8/8/8/8/4K3 w - -");
  ASSERT_EQ(SetupStart(), "");
  // Killers, the previous variation and the last mate value survive this path, while the
  // repetition counts are cleared on both paths.
  EXPECT_EQ(record->killers[3][0], 0x1234u);
  EXPECT_EQ(previous_pv.depth, 6);
  EXPECT_EQ(last_mate_value, 32700);
  EXPECT_EQ(record->repetition_count[0], 0);
  // The start set-up in TearDown keeps these values, as just shown, so they are cleared by hand to
  // keep them from later tests in the same process.
  previous_pv.pathl = previous_pv.depth = 0;
  last_mate_value = 0;
  shared->moves_since_book = 0;
}

TEST_F(FenTest, SuccessfulSetUpDrawsTheBoardInTheLog) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  // The global stream is swapped only around the one set-up, and the old one is put back before
  // the temporary file is closed, so the set-up in TearDown cannot meet a closed stream.
  FILE* kept = log_file;
  log_file = log;
  const std::string output = SetFen("4k3/8/8/8/8/8/8/4K3 w - -");
  log_file = kept;
  // The drawing belongs in the log alone; nothing may reach standard output.
  EXPECT_EQ(output, "");
  std::rewind(log);
  char text[4096] = {};
  // One byte less than the array is read, so the zero fill always leaves a terminator for the
  // string built below.
  const size_t length = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_GT(length, 0u);
  EXPECT_NE(std::string(text).find("-K-"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("<K>"), std::string::npos) << text;
}

TEST_F(FenTest, NormalStartWithAnEmptyInitialPosition) {
  SetFen("4k3/8/8/8/8/8/8/4K3 b - -");
  SearchRecord* record = RootRecord();
  // Leftovers of a game: a repetition count, and a fifty-move count at ply 1. The second shows
  // that the set-up clears more than ply 0.
  record->repetition_count[0] = 3;
  record->ply_status[1].fifty_count = 40;
  EXPECT_EQ(SetupStart(), "");
  EXPECT_TRUE(HoldsNormalStart());
  EXPECT_EQ(record->repetition_count[0], 0);
  EXPECT_EQ(record->ply_status[1].fifty_count, 0);
  EXPECT_EQ(record->ply_status[0].castle[kBlack], 3);
  EXPECT_EQ(record->ply_status[0].castle[kWhite], 3);
  // Both sides have equal material at the start, so the balance is 0; the kings stand on e1 = 4
  // and e8 = 7 * 8 + 4 = 60.
  EXPECT_EQ(record->pos.material_evaluation, 0);
  EXPECT_EQ(record->pos.king_square[kWhite], 4);
  EXPECT_EQ(record->pos.king_square[kBlack], 60);
}

TEST_F(FenTest, FieldsBeyondTheCountAreNotRead) {
  // The caller says one field; the array's second entry must not count.
  const char* fields[] = {"4k3/8/8/8/8/8/8/4K3", "w"};
  testing::internal::CaptureStdout();
  ParseFenPosition(RootRecord(), 1, fields, 0);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("side to move is bad\n"), std::string::npos);
  EXPECT_TRUE(HoldsNormalStart());
}

// A position from "setboard" may end in the two counters, each checked;
// the first field that is no number ends the text, so EPD operations after
// the four fields or after the counters are not read.
TEST_F(FenTest, CountersAreCheckedWhenAsked) {
  struct Case {
    const char* fen;
    const char* message;  // null: accepted
  };
  // The limits are tried on both sides: 9999 passes and 10000 fails. Fields such as "-1", "12a"
  // and "+5" count as bad numbers, while a word such as "bm" or "hmvc" ends the reading, so the
  // 10000 after "hmvc" is never looked at. A third number after the two counters is ignored in the
  // same way.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99 120", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 9999 9999", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - -", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"x\";", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 bm Kd2;", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 bm Kd2; id \"x y\";", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 10000", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - hmvc 10000; fmvn -3;", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "half-move count is bad.\n"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 10000 1", "half-move count is bad.\n"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12a 1", "half-move count is bad.\n"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 10000", "move number is bad.\n"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 +5", "move number is bad.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const std::vector<std::string> words = SplitBlanks(c.fen);
    std::vector<const char*> fields;
    for (const std::string& w : words) fields.push_back(w.c_str());
    testing::internal::CaptureStdout();
    // The last argument turns the counter check on; the calls elsewhere in these tests leave it
    // out and so never reject a text for its counters.
    const bool accepted = ParseFenPosition(RootRecord(), static_cast<int>(fields.size()), fields.data(), 0, true);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, c.message == nullptr) << output;
    if (c.message != nullptr) {
      EXPECT_NE(output.find(c.message), std::string::npos) << output;
      EXPECT_TRUE(HoldsNormalStart());
    }
    // Without the check the same fields are not read.
    testing::internal::CaptureStdout();
    // The rejected lines are accepted here as well, which proves that their first four fields are
    // good and only the counters caused the rejection.
    EXPECT_TRUE(ParseFenPosition(RootRecord(), static_cast<int>(fields.size()), fields.data(), 0));
    // The text is thrown away, but the call is needed to end the capture before the next case
    // starts another.
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace
