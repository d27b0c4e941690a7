// The book move chooser on crafted books from the initial position: the
// random pick with its expected reply and learning bookkeeping, the tables
// it prints, the searched choice (accepted at -50, refused at -51), a "!"
// move played without a search, tournament mode, the ponder guess, the
// gates (moves since book, no book.bin, repetitions, width 0) and the start
// book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/board_fixture.h"
#include "board/fen.h"
#include "book/book.h"
#include "book/book_choice.h"
#include "book/book_fixture.h"
#include "book/book_settings.h"
#include "book/book_test_helpers.h"
#include "book/learn.h"
#include "control/search_hook.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

constexpr int kWon = BOOK_FLAG_WHITE_WON | BOOK_FLAG_BLACK_WON | BOOK_FLAG_DRAWN;

// Constant-initialised, so these are the program's own before any test runs.
const BookRandomSource kOriginalSource = book_random_source;
const SearchEntry kOriginalRunner = run_search;

uint32_t drawn_number = 0;
uint32_t FixedNumber() { return drawn_number; }

// The book search's stand-in: checks how it is called and plays the second
// move of the root list it is given.
int search_value = 0;
int searches_run = 0;
int book_search_seen = 0;
int root_count_seen = 0;
int StubSearch(int, int, int root_ready) {
  searches_run++;
  book_search_seen = shared->book_search;
  root_count_seen = shared->root_count;
  EXPECT_EQ(root_ready, 1);
  PvLine& line = RootRecord()->pv[0];
  line.path[1] = shared->root_list[shared->root_count > 1 ? 1 : 0].move;
  line.path[2] = 0;
  line.pathl = 1;
  line.depth = 9;
  return search_value;
}

class ChooseBookMoveTest : public BookDirTest {
 protected:
  void SetUp() override {
    BookDirTest::SetUp();
    root = RootRecord();
    initial_position[0] = '\0';
    SetupStartPosition(root);
    root->ply_status[1] = root->ply_status[0];
    saved_flags = shared->display_flags;
    shared->display_flags = DISPLAY_GENERAL;
    book_random_source = FixedNumber;
    run_search = StubSearch;
    drawn_number = 0;
    searches_run = 0;
    shared->moves_since_book = 0;
    shared->puzzling = 0;
    std::strcpy(shared->summary_text, "untouched");
  }
  void TearDown() override {
    book_random_source = kOriginalSource;
    run_search = kOriginalRunner;
    shared->display_flags = saved_flags;
    shared->puzzling = 0;
    shared->moves_since_book = 0;
    book_random = kBookRandomDefault;
    book_width = 5;
    book_trigger = kBookTriggerDefault;
    book_accept_mask = kBookAcceptMaskDefault;
    book_reject_mask = kBookRejectMaskDefault;
    show_book = 0;
    tournament_mode = 0;
    root->repetition_count[0] = root->repetition_count[1] = 0;
    BookDirTest::TearDown();
  }
  Move White(const char* from, const char* to, int piece) { return MakeMove(Sq(from), Sq(to), piece); }
  BookRecord WhiteRecord(Move move, int flags, uint32_t count, float learn = 0.0f) {
    return BookRecord{ComputeBookKey(root, 1, move, kWhite), (uint32_t(flags) << 24) | count, learn};
  }
  // The records of Black's replies after a White move.
  BookRecord BlackRecord(Move white, Move black, uint32_t count) {
    ApplyMove(root, 1, white, kWhite);
    const BookRecord record{ComputeBookKey(root, 2, black, kBlack), (uint32_t(kWon) << 24) | count, 0.0f};
    RetractMove(root, 1, white, kWhite);
    return record;
  }
  void OpenBook(const std::string& name, std::vector<BookRecord> records, FILE** handle) {
    std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
    std::map<int, std::vector<BookRecord>> clusters;
    for (const BookRecord& r : records) clusters[BookIndexOf(r.key)].push_back(r);
    Write(name, CraftBook(clusters));
    *handle = std::fopen(Path(name).c_str(), "rb+");
    ASSERT_NE(*handle, nullptr);
  }
  // The standard book: e4 most played with the reply e5, d4, Nf3, c4 played
  // rarely and a3 never won by White.
  void OpenStandardBook(int d4_flags = kWon) {
    OpenBook("book.bin",
             {WhiteRecord(e4, kWon, 60), WhiteRecord(d4, d4_flags, 30), WhiteRecord(nf3, kWon, 9),
              WhiteRecord(c4, kWon, 5), WhiteRecord(a3, BOOK_FLAG_BLACK_WON, 40), BlackRecord(e4, e5, 10)},
             &book_file);
  }
  int Choose(std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    const int result = ChooseBookMove(root, kWhite, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = out;
    return result;
  }

  SearchRecord* root = nullptr;
  int32_t saved_flags = 0;
  const Move e4 = White("e2", "e4", kPawn);
  const Move d4 = White("d2", "d4", kPawn);
  const Move nf3 = White("g1", "f3", kKnight);
  const Move c4 = White("c2", "c4", kPawn);
  const Move a3 = White("a2", "a3", kPawn);
  const Move e5 = MakeMove(Sq("e7"), Sq("e5"), kPawn);
};

TEST_F(ChooseBookMoveTest, RandomPickPlaysTheBookMoveWithItsReplyAndLeavesTheBookkeeping) {
  OpenStandardBook();
  const uint64_t key_before = root->pos.hash_key;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  const PvLine& line = root->pv[1];
  EXPECT_EQ(line.path[1], e4);
  EXPECT_EQ(line.pathl, 2);
  EXPECT_EQ(line.path[2], e5);
  EXPECT_EQ(line.depth, 0);
  EXPECT_EQ(book_chosen_key, ComputeBookKey(root, 1, e4, kWhite));
  EXPECT_EQ(book_choice_count, 5);
  EXPECT_EQ(book_cluster_offset, ClusterOffsetOf(Read("book.bin"), root->pos.hash_key));
  // a3 (no White win) and c4 (under a tenth of e4's count) are out.
  EXPECT_EQ(out,
            "               book moves {e4, d4, Nf3}\n"
            "               book   0.0s     41%    e4 e5\n");
  EXPECT_STREQ(shared->summary_text, "book moves (e4 41%, d4 20%, Nf3 6%)\n");
  EXPECT_EQ(root->pos.hash_key, key_before);
}

TEST_F(ChooseBookMoveTest, ShowBookPrintsBothTablesGolden) {
  OpenStandardBook();
  show_book = 1;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  // Sort values: 1 + count / 61 * 1000, plus the score over a range of 7
  // floored at 50, times 1000 * 0.1; rounded once narrowed.
  EXPECT_EQ(out,
            "  after screening, the following moves can be played\n"
            "  move     played    %  score    learn    sortv   P%  P\n"
            "    e4         60   41   0.39     0.00     984.6   0  Y\n"
            "    a3?        40   27   0.05     0.00     588.7   0  N\n"
            "    d4         30   20   0.39     0.00     492.8   0  Y\n"
            "   Nf3          9    6   0.46     0.00     162.5   0  Y\n"
            "    c4?         5    3   0.06     0.00      17.0   0  N\n"
            "               book moves {e4, d4, Nf3}\n"
            "               moves considered {e4, d4, Nf3}\n"
            "  move     played    %  score     sortv  P%  P\n"
            "    e4         60   41   0.39     985.0   0  Y\n"
            "    d4         30   20   0.39     493.0   0  Y\n"
            "   Nf3          9    6   0.46     163.0   0  Y\n"
            "               book   0.0s     41%    e4 e5\n");
}

TEST_F(ChooseBookMoveTest, TheDrawnNumberSelectsByWeightAndTournamentModeHasNoReply) {
  OpenStandardBook();
  // Weights 985^2, 493^2, 163^2: 970225 + 243049 + 26569 = 1239843.
  drawn_number = 970225;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(root->pv[1].path[1], d4);
  EXPECT_EQ(root->pv[1].pathl, 1);  // nothing known after d4
  drawn_number = 1239842;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(root->pv[1].path[1], nf3);
  EXPECT_EQ(book_chosen_key, ComputeBookKey(root, 1, nf3, kWhite));
  tournament_mode = 1;
  book_trigger = 0;
  drawn_number = 0;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  EXPECT_EQ(root->pv[1].path[1], e4);
  EXPECT_EQ(root->pv[1].pathl, 1);
  EXPECT_NE(out.find("               book   0.0s     41%    e4\n"), std::string::npos);
}

TEST_F(ChooseBookMoveTest, SearchedChoiceStandsAtMinusFiftyAndNotAtMinusFiftyOne) {
  OpenStandardBook();
  book_random = 0;
  search_value = -50;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(searches_run, 1);
  EXPECT_EQ(book_search_seen, 1);
  EXPECT_EQ(root_count_seen, 4);  // the considered moves: rare c4 stays when searching, lost a3 does not
  EXPECT_EQ(shared->book_search, 0);
  EXPECT_EQ(root->pv[1].path[1], d4);  // the search's line
  EXPECT_EQ(book_chosen_key, ComputeBookKey(root, 1, d4, kWhite));
  search_value = -51;
  previous_pv.depth = 7;
  EXPECT_EQ(Choose(), 0);
  EXPECT_EQ(shared->book_search, 0);
  EXPECT_EQ(previous_pv.depth, 0);
  book_width = 2;
  search_value = 0;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(root_count_seen, 2);
}

TEST_F(ChooseBookMoveTest, APreferredMoveIsPlayedWithoutASearch) {
  OpenStandardBook(kWon | BOOK_FLAG_GOOD);
  book_random = 0;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  EXPECT_EQ(searches_run, 0);
  EXPECT_EQ(root->pv[1].path[1], d4);
  EXPECT_EQ(root->pv[1].pathl, 1);
  EXPECT_EQ(out, "               book moves {d4}\n");
}

TEST_F(ChooseBookMoveTest, ThePonderGuessCountsOneMoreAndKeepsEveryAnnotation) {
  OpenStandardBook(kWon | BOOK_FLAG_GOOD);
  shared->puzzling = 1;
  show_book = 1;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  EXPECT_STREQ(shared->summary_text, "untouched");
  EXPECT_NE(out.find("    d4!        31   20"), std::string::npos) << out;
  EXPECT_NE(out.find("               book moves {d4, e4, Nf3, c4}\n"), std::string::npos) << out;
  // In tournament mode the guess is searched among the other moves.
  tournament_mode = 1;
  ASSERT_EQ(Choose(&out), 1);
  EXPECT_EQ(searches_run, 1);
  EXPECT_EQ(root_count_seen, 16);
  EXPECT_NE(out.find("               moves considered {only non-book moves}\n"), std::string::npos);
}

TEST_F(ChooseBookMoveTest, GatesGiveNoBookMove) {
  OpenStandardBook();
  shared->moves_since_book = 7;
  EXPECT_EQ(Choose(), 0);
  shared->moves_since_book = 6;
  EXPECT_EQ(Choose(), 1);
  // Width 0 with no preferred move leaves nothing to choose from.
  book_width = 0;
  EXPECT_EQ(Choose(), 0);
  book_width = 5;
  // A root move into a position the game had with Black to move gives up
  // the whole book; the same key in White's list does not.
  ApplyMove(root, 1, nf3, kWhite);
  const uint64_t after_nf3 = root->pos.hash_key;
  RetractMove(root, 1, nf3, kWhite);
  root->repetition_list[kWhite][0] = after_nf3;
  root->repetition_count[kWhite] = 1;
  EXPECT_EQ(Choose(), 1);
  root->repetition_list[kBlack][0] = after_nf3;
  root->repetition_count[kBlack] = 1;
  EXPECT_EQ(Choose(), 0);
  root->repetition_count[kBlack] = root->repetition_count[kWhite] = 0;
  // A position book.bin does not know leaves the last offset as it was.
  ASSERT_GT(book_cluster_offset, 0);
  const int32_t offset = book_cluster_offset;
  ApplyMove(root, 1, d4, kWhite);
  root->ply_status[1] = root->ply_status[2];
  testing::internal::CaptureStdout();
  const int unknown = ChooseBookMove(root, kBlack, 0);
  testing::internal::GetCapturedStdout();
  root->ply_status[1] = root->ply_status[0];
  RetractMove(root, 1, d4, kWhite);
  EXPECT_EQ(unknown, 0);
  EXPECT_EQ(book_cluster_offset, offset);
  CloseBookFiles();
  EXPECT_EQ(Choose(), 0);
}

TEST_F(ChooseBookMoveTest, StartBookMovesAloneAreAllConsideredByTheirPercent) {
  OpenBook("books.bin", {WhiteRecord(c4, 0, 60), WhiteRecord(nf3, 0, 40)}, &books_file);
  start_book_file = books_file;
  EXPECT_EQ(Choose(), 0);  // no book.bin: no book move at all
  OpenBook("book.bin", {WhiteRecord(e4, kWon, 60), WhiteRecord(c4, BOOK_FLAG_BLACK_WON, 2)}, &book_file);
  book_width = 1;
  show_book = 1;
  std::string out;
  ASSERT_EQ(Choose(&out), 1);
  EXPECT_NE(out.find("               moves considered {c4, Nf3}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    c4!         2    3"), std::string::npos) << out;
  EXPECT_NE(out.find("   Nf3!         0    0"), std::string::npos) << out;
  EXPECT_EQ(root->pv[1].path[1], c4);
  // The weights are the start-book shares: 59999 of 100000 still picks c4,
  // 60000 picks Nf3.
  drawn_number = 59999;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(root->pv[1].path[1], c4);
  drawn_number = 60000;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(root->pv[1].path[1], nf3);
  book_random = 0;
  ASSERT_EQ(Choose(), 1);
  EXPECT_EQ(searches_run, 0);
  EXPECT_EQ(root->pv[1].path[1], c4);
}

}  // namespace
