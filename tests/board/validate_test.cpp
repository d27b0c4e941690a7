/*
 * Runs the position consistency check on damaged and on sound positions. A damaged one must print
 * its error lines and a dump and end the program with exit code 1, so those cases run in
 * death-test children: Corrupt changes the root record, calls the check, and the child's standard
 * output is replayed on stderr at exit, where the Has matcher counts the required lines. The
 * fixture places the start position before the damage is done. Sound positions are checked in the
 * test process itself, where captured output must stay empty.
 */
#include "board/validate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board/keys.h"
#include "notation_test_support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Squares count from a1 = 0, so 12 is e2 and 28 is e4; the dump test expects them back as from=12,
// to=28.
const Move kE2E4 = MakeMove(12, 28, kPawn);

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Matches the child's output against a set of required lines, each with the
// number of times it must appear (-1: at least once).
class OutputHas : public testing::MatcherInterface<const std::string&> {
 public:
  explicit OutputHas(std::vector<std::pair<std::string, int>> parts) : parts_(std::move(parts)) {}
  bool MatchAndExplain(const std::string& output, testing::MatchResultListener* listener) const override {
    *listener << "output was:\n" << output;
    for (const auto& [part, times] : parts_) {
      const int found = Occurrences(output, part);
      // A count of 0 demands absence: {"ERROR", 0} fails as soon as the text turns up once.
      if (times < 0 ? found == 0 : found != times) return false;
    }
    return true;
  }
  void DescribeTo(std::ostream* os) const override {
    for (const auto& [part, times] : parts_) *os << "[" << part << "] x" << times << " ";
  }

 private:
  std::vector<std::pair<std::string, int>> parts_;
};

testing::Matcher<const std::string&> Has(std::vector<std::pair<std::string, int>> parts) {
  // MakeMatcher takes ownership of the raw pointer and deletes it with the last copy of the
  // matcher.
  return testing::MakeMatcher(new OutputHas(std::move(parts)));
}

// In the child: everything written to standard output is handed to the
// death test's stderr when the program exits.
void ShowStdoutAtExit() {
  // EXPECT_EXIT matches the child's stderr and nothing else, so text printed to standard output
  // has to be collected here and passed on.
  testing::internal::CaptureStdout();
  // The check ends the program itself, which leaves an exit handler as the place to replay the
  // output. atexit takes a plain function pointer, hence a lambda without captures.
  std::atexit([] { std::fputs(testing::internal::GetCapturedStdout().c_str(), stderr); });
}

// Runs in the death-test child. The change is made after SetUp has placed the start position, and
// display_flags is set before the check because it decides which messages are printed.
void Corrupt(const std::function<void(PositionRecord&)>& change, int display_flags = 0xcff) {
  ShowStdoutAtExit();
  shared->display_flags = display_flags;
  change(RootRecord()->pos);
  CheckPositionConsistency(RootRecord(), "Main(1)", kE2E4);
  // Reached when the check did not end the program. The exit code is then 0, which fails
  // ExitedWithCode(1), and this word in stderr shows why.
  std::fputs("returned\n", stderr);
  std::exit(0);
}

class CheckPositionConsistencyDeath : public testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style starts the test binary anew for the child, so SetUp runs there again
    // and the child damages its own fresh start position.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(SetBoard(kStart));
  }
};

TEST_F(CheckPositionConsistencyDeath, OneBitOfTheKeyPrintsTheErrorAndTheDump) {
  // The lone "ERROR" count of 1 proves that a flipped key bit sets off no second message; the
  // other parts follow the dump from the processor line to the active path.
  EXPECT_EXIT(Corrupt([](PositionRecord& p) { p.hash_key ^= 1; }), testing::ExitedWithCode(1),
              Has({{"ERROR", 1},
                   {"ERROR!  hash_key is bad.\n", 1},
                   {"processor id: cpu-0\ncurrent move:\n", 1},
                   {"move=  piece=1, from=12, to=28, captured=0, promote=0\n", 1},
                   {"   8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n", 1},
                   {"called from Main(1), ply=0\nnode=0\nactive path:\n", 1}}));
}

// Where a case lists {"ERROR", 1} besides its own line, it also proves that the damage trips no
// other check. Cases that trip several checks leave that part out.
TEST_F(CheckPositionConsistencyDeath, EachCorruptionIsReported) {
  struct Case {
    const char* name;
    void (*change)(PositionRecord&);
    std::vector<std::pair<std::string, int>> expected;
  };
  const Case cases[] = {
      {"pawn key", [](PositionRecord& p) { p.pawn_hash_key ^= 1u << 20; }, {{"ERROR!  pawn_hash_key is bad.\n", 1}, {"ERROR", 1}}},
      {"material", [](PositionRecord& p) { p.material_evaluation += 5; },
       {{"ERROR  material_evaluation is wrong, good=0, bad=5\n", 1}, {"ERROR", 1}}},
      {"units", [](PositionRecord& p) { p.piece_count[kWhite][0] = 30; },
       {{"ERROR  white pieces is wrong, good=31, bad=30\n", 1}, {"ERROR", 1}}},
      {"pawns", [](PositionRecord& p) { p.piece_count[kBlack][kPawn] = 7; },
       {{"ERROR  black pawns is wrong, good=8, bad=7\n", 1}, {"ERROR", 1}}},
      {"men", [](PositionRecord& p) { p.TotalAllPieces = 31; },
       {{"ERROR!  TotalAllPieces is wrong, correct=32  bad=31\n", 1}, {"ERROR", 1}}},
      {"occupied", [](PositionRecord& p) { p.bitboards[kBlack][0] ^= Bitboard{1} << 48; },
       {{"ERROR black occupied squares is bad!\n", 1}, {"X X X X X X X X     X X X X X X X -", 1}, {"ERROR", 1}}},
      {"bishops", [](PositionRecord& p) { p.bishops_queens ^= 1; }, {{"ERROR bishops_queens is bad!\n", 1}, {"ERROR", 1}}},
      {"rooks", [](PositionRecord& p) { p.rooks_queens ^= 2; }, {{"ERROR rooks_queens is bad!\n", 1}, {"ERROR", 1}}},
      {"two men on one square",
       [](PositionRecord& p) {
         // White's pawn already stands on square 12. Changing the pawn set and the combined set at
         // index 0 together keeps Black's two sets in step, so the clash between the colours is
         // what gets reported.
         p.bitboards[kBlack][kPawn] |= Bitboard{1} << 12;
         p.bitboards[kBlack][0] |= Bitboard{1} << 12;
       },
       {{"ERROR two pieces on same square\n", 1}, {"ERROR!  board[12]=1, should be -1\n", 1}}},
      // Two men in the board only: one "don't agree" line (the scan stops), two "should be 0".
      {"board only",
       [](PositionRecord& p) { p.board[20] = p.board[21] = kKnight; },
       {{"don't agree", 1},
        {"ERROR!  bitboards/board[20] don't agree!\n", 1},
        {"ERROR!  board[20]=2, should be 0\n", 1},
        {"ERROR!  board[21]=2, should be 0\n", 1},
        {"ERROR!  hash_key is bad.\n", 1}}},
      // Two squares of a set only: one "should be" line each.
      {"set only",
       [](PositionRecord& p) {
         // 3 << 28 sets bits 28 and 29, two empty squares, in the knight set and the combined set
         // alike. The board array still holds 0 there, hence "=0, should be 2" for both.
         p.bitboards[kWhite][kKnight] |= Bitboard{3} << 28;
         p.bitboards[kWhite][0] |= Bitboard{3} << 28;
       },
       {{"ERROR!  board[28]=0, should be 2\n", 1}, {"ERROR!  board[29]=0, should be 2\n", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The change is made in the child, so the parent's position stays intact and the next case
    // starts from the start position again.
    EXPECT_EXIT(Corrupt(c.change), testing::ExitedWithCode(1), Has(c.expected));
  }
}

TEST_F(CheckPositionConsistencyDeath, WithGeneralMessagesOffOnlyTheDumpShows) {
  EXPECT_EXIT(Corrupt([](PositionRecord& p) { p.hash_key ^= 1; }, 0xcff & ~DISPLAY_GENERAL), testing::ExitedWithCode(1),
              Has({{"ERROR", 0}, {"processor id: cpu-0\n", 1}, {"called from Main(1), ply=0\n", 1}}));
}

TEST_F(CheckPositionConsistencyDeath, ExitPathRaisesTheStopFlags) {
  auto run = [] {
    RootRecord()->pos.hash_key ^= 1;
    // The check does not return, so the flags are read by an exit handler, which must be
    // registered before the call. It prints to stderr directly and needs no capture.
    std::atexit([] { std::fprintf(stderr, "stop=%d quit=%d\n", int(shared->stop_now), int(shared->quit_threads)); });
    CheckPositionConsistency(RootRecord(), "Main(2)", 0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), Has({{"stop=1 quit=1\n", 1}}));
}

TEST(CheckPositionConsistency, ConsistentPositionsReturnSilently) {
  for (const std::string& fen : DataFilePositions("perft.epd")) {
    ASSERT_TRUE(SetBoard(fen));
    SearchRecord* root = RootRecord();
    testing::internal::CaptureStdout();
    CheckPositionConsistency(root, "Main(1)", 0);
    // Every move made and taken back leaves the record consistent.
    for (Move move : LegalMoves(root, 0, game_wtm)) {
      ApplyMove(root, 0, move, game_wtm);
      RetractMove(root, 0, move, game_wtm);
      CheckPositionConsistency(root, "Main(2)", move);
    }
    // The capture spans the first check and the whole move loop, so one comparison per position
    // covers them all.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// A side that has castled (negative value) holds no right: both keys belong in the key.
TEST(CheckPositionConsistency, CastledSideCountsAsHoldingNoRights) {
  ASSERT_TRUE(SetBoard(kStart));
  SearchRecord* root = RootRecord();
  root->ply_status[0].castle[kWhite] = -1;
  // The position key carries an entry for a right that is missing. The start position has both
  // White rights and so neither entry; XOR adds the two that the -1 above calls for.
  root->pos.hash_key ^= castle_keys[kWhite][0] ^ castle_keys[kWhite][1];
  testing::internal::CaptureStdout();
  CheckPositionConsistency(root, "Main(1)", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Restores the shared root record, whose castling status and key were changed by hand.
  ASSERT_TRUE(SetBoard(kStart));
}

}  // namespace
