// The expected reply to a book move: the most played answer book.bin holds,
// ties to the move generated first, flags ignored, and nothing when the
// position's cluster holds no answer.
#include <gtest/gtest.h>

#include "board/apply.h"
#include "board/board_fixture.h"
#include "board/movegen.h"
#include "book/book_fixture.h"
#include "book/book_reply.h"

namespace {

class BookReplyTest : public BookDirTest {
 protected:
  // White has played its book move at ply 1; Black's replies are asked for.
  void SetUp() override {
    BookDirTest::SetUp();
    record_ = RootRecord();
    SetUpFen(record_, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
    record_->ply_status[1] = record_->ply_status[0];
    book_move_ = MakeMove(Sq("g1"), Sq("f3"), kKnight);
    ApplyMove(record_, 1, book_move_, kWhite);
  }
  void TearDown() override {
    RetractMove(record_, 1, book_move_, kWhite);
    BookDirTest::TearDown();
  }
  BookRecord Reply(const char* from, const char* to, int piece, int captured, uint32_t count, int flags = 0) {
    const Move move = MakeMove(Sq(from), Sq(to), piece, captured);
    return BookRecord{ComputeBookKey(record_, 2, move, kBlack), (uint32_t(flags) << 24) | count, 0.0f};
  }
  // Opens a book.bin holding `records` in the position's cluster.
  void UseBook(std::vector<BookRecord> records) {
    std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
    Write("book.bin", CraftBook({{BookIndexOf(record_->pos.hash_key), records}}));
    book_file = std::fopen(Path("book.bin").c_str(), "rb+");
    ASSERT_NE(book_file, nullptr);
  }
  Move Expect(const char* from, const char* to, int piece, int captured = 0) {
    return MakeMove(Sq(from), Sq(to), piece, captured);
  }

  SearchRecord* record_ = nullptr;
  Move book_move_ = 0;
};

TEST_F(BookReplyTest, TheMostPlayedReplyWinsAndTiesGoToTheFirstGenerated) {
  const uint64_t key_before = record_->pos.hash_key;
  // dxe4 is a capture, so it is generated before every quiet move.
  UseBook({Reply("g8", "f6", kKnight, 0, 7), Reply("d5", "e4", kPawn, kPawn, 7), Reply("c7", "c6", kPawn, 0, 3)});
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), Expect("d5", "e4", kPawn, kPawn));
  EXPECT_EQ(record_->pos.hash_key, key_before);
  CloseBookFiles();
  // A blunder mark does not matter; the count does.
  UseBook({Reply("g8", "f6", kKnight, 0, 9, BOOK_FLAG_BLUNDER), Reply("d5", "e4", kPawn, kPawn, 8, BOOK_FLAG_GOOD)});
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), Expect("g8", "f6", kKnight));
  CloseBookFiles();
  // A record with count 0 is still an answer.
  UseBook({Reply("c7", "c6", kPawn, 0, 0)});
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), Expect("c7", "c6", kPawn));
}

TEST_F(BookReplyTest, NoBookNoClusterOrNoAnswerGivesNoReply) {
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), 0);  // no book.bin open
  // A cluster whose records are other positions' moves.
  UseBook({BookRecord{(record_->pos.hash_key & kBookParentBits) | 0x1234, 5u, 0.0f}});
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), 0);
  CloseBookFiles();
  Write("book.bin", CraftBook({}));
  book_file = std::fopen(Path("book.bin").c_str(), "rb+");
  EXPECT_EQ(MostPlayedBookReply(record_, kBlack), 0);
}

}  // namespace
