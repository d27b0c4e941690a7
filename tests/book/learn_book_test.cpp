// LearnBook against a crafted book.bin: the gate and the once-per-game rule,
// recording the moves out of book, learning at the eleventh, the exact bytes
// a write-back changes, results, entries whose record is gone, a game with
// no real choice, a cut book, a read-only book, and a process killed between
// writes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "book/book_fixture.h"
#include "book/book_test_helpers.h"
#include "book/learn.h"
#include "book/learn_store.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Three positions' moves in one cluster (same top 15 bits), a fourth key in
// another cluster.
constexpr uint64_t kKeyA = 0x1234000000000011ull;
constexpr uint64_t kKeyB = 0x1234000000000022ull;
constexpr uint64_t kKeyC = 0x1235000000000033ull;
constexpr uint64_t kKeyOther = 0x7ff0000000000044ull;
constexpr uint32_t kWon = StatusOf(BOOK_FLAG_WHITE_WON, 7);

class LearnBookTest : public BookDirTest {
 protected:
  void SetUp() override {
    BookDirTest::SetUp();
    original = CraftBookOf({{kKeyA, kWon, 0.0f}, {kKeyB, kWon, 0.5f}, {kKeyC, kWon, 0.0f}, {kKeyOther, kWon, 0.0f}});
    Write("book.bin", original);
    book_file = std::fopen(Path("book.bin").c_str(), "rb+");
    ASSERT_NE(book_file, nullptr);
    book_read_only = 0;
    learning = 3;
    engine_rating = opponent_rating = 2500;
    shared->engine_side = 1;
    shared->moves_since_book = 0;
    saved_flags = shared->display_flags;
    shared->display_flags = DISPLAY_GENERAL;
    book_learn_count = 0;
  }
  void TearDown() override {
    book_read_only = 0;
    learning = 7;
    shared->moves_since_book = 0;
    shared->display_flags = saved_flags;
    book_learn_count = 0;
    learn_write_observer = nullptr;
    BookDirTest::TearDown();
  }
  // Records a book choice as the driver does after a book move.
  void Chose(uint64_t key, int32_t choices) {
    book_learn_offsets[book_learn_count] = static_cast<int32_t>(ClusterOffsetOf(original, key));
    book_learn_keys[book_learn_count] = key;
    book_learn_choices[book_learn_count] = choices;
    book_learn_count++;
  }
  // One engine move out of book with its search value and depth.
  std::string MoveOutOfBook(int value, int depth) {
    shared->moves_since_book++;
    testing::internal::CaptureStdout();
    LearnBook(value, depth, 0, kLearnBookMove);
    return testing::internal::GetCapturedStdout();
  }
  void LeaveBookForTwoMoves(int value, int depth) {
    MoveOutOfBook(value, depth);
    MoveOutOfBook(value, depth);
  }
  std::string Learn(int value, int take_value, int kind) {
    testing::internal::CaptureStdout();
    LearnBook(value, 0, take_value, kind);
    return testing::internal::GetCapturedStdout();
  }
  float LearnOf(uint64_t key) {
    const std::string now = Read("book.bin");
    return LearnAt(now, LearnOffsetOf(now, key));
  }
  // Byte offsets where the file now differs from the crafted one.
  std::vector<int64_t> ChangedBytes() {
    const std::string now = Read("book.bin");
    std::vector<int64_t> changed;
    EXPECT_EQ(now.size(), original.size());
    for (size_t i = 0; i < now.size() && i < original.size(); i++)
      if (now[i] != original[i]) changed.push_back(static_cast<int64_t>(i));
    return changed;
  }
  static bool WithinLearnField(const std::string& book, int64_t at, std::initializer_list<uint64_t> keys) {
    for (uint64_t key : keys) {
      const int64_t field = LearnOffsetOf(book, key);
      if (at >= field && at < field + 4) return true;
    }
    return false;
  }

  std::string original;
  int32_t saved_flags = 0;
};

TEST_F(LearnBookTest, StillInBookNothingHappensAndTheBitsStay) {
  Chose(kKeyA, 3);
  EXPECT_EQ(Learn(0, 0, kLearnGameEnd), "");
  EXPECT_EQ(Learn(300, 1, kLearnResult), "");
  EXPECT_EQ(learning, 3);
  EXPECT_TRUE(ChangedBytes().empty());
}

TEST_F(LearnBookTest, OneMoveOutOfBookRunsOnceButChangesNothing) {
  Chose(kKeyA, 3);
  MoveOutOfBook(150, 12);
  EXPECT_EQ(Learn(0, 0, kLearnGameEnd), "LearnBook() executed\n");
  EXPECT_EQ(learning, 2);
  EXPECT_EQ(Learn(0, 0, kLearnGameEnd), "");  // once per game
  EXPECT_TRUE(ChangedBytes().empty());
}

TEST_F(LearnBookTest, TheEleventhMoveOutOfBookLearnsTheSpreadIntoExactlyTheChosenRecords) {
  Chose(kKeyA, 3);
  Chose(kKeyOther, 1);
  Chose(kKeyB, 2);
  for (int move = 1; move <= 10; move++) EXPECT_EQ(MoveOutOfBook(move == 10 ? 150 : 0, 12), "");
  EXPECT_EQ(learn_values[10], 150);
  // The eleventh: 150 at depth 12 against an equal rating is 45, 0.45 pawns:
  // shares 0.225, 0.225, 0.45.
  EXPECT_EQ(MoveOutOfBook(-500, 3), "LearnBook() executed\n");
  EXPECT_EQ(learning, 2);
  EXPECT_EQ(LearnOf(kKeyA), 0.225f);
  EXPECT_EQ(LearnOf(kKeyOther), 0.225f);
  EXPECT_EQ(LearnOf(kKeyB), (0.45f + 0.5f) * 0.5f);
  for (int64_t at : ChangedBytes()) EXPECT_TRUE(WithinLearnField(original, at, {kKeyA, kKeyB, kKeyOther})) << at;
  EXPECT_EQ(LearnOf(kKeyC), 0.0f);
  // Nothing more is recorded or learned in this game.
  EXPECT_EQ(MoveOutOfBook(900, 20), "");
  EXPECT_EQ(Learn(0, 0, kLearnGameEnd), "");
}

TEST_F(LearnBookTest, BlackEnginesValuesAreTurnedToWhitesView) {
  shared->engine_side = 0;
  Chose(kKeyA, 2);
  LeaveBookForTwoMoves(150, 12);
  EXPECT_EQ(Learn(0, 0, kLearnGameEnd), "LearnBook() executed\n");
  EXPECT_EQ(LearnOf(kKeyA), -0.45f);
}

TEST_F(LearnBookTest, ResultLearningTakesTheValueAsItStandsOncePerGame) {
  Chose(kKeyA, 2);
  Chose(kKeyC, 2);
  LeaveBookForTwoMoves(10, 5);
  EXPECT_EQ(Learn(-300, 1, kLearnResult), "LearnBook() executed\n");
  EXPECT_EQ(learning, 1);
  EXPECT_EQ(LearnOf(kKeyA), -1.5f);
  EXPECT_EQ(LearnOf(kKeyC), -3.0f);
  EXPECT_EQ(Learn(300, 1, kLearnResult), "");
  EXPECT_EQ(LearnOf(kKeyC), -3.0f);
  // A draw halves what was learned.
  learning = 2;
  EXPECT_EQ(Learn(0, 1, kLearnResult), "LearnBook() executed\n");
  EXPECT_EQ(LearnOf(kKeyC), -1.5f);
}

TEST_F(LearnBookTest, NoRealChoiceWritesNothing) {
  Chose(kKeyA, 1);
  Chose(kKeyB, 0);
  LeaveBookForTwoMoves(100, 10);
  EXPECT_EQ(Learn(300, 1, kLearnResult), "LearnBook() executed\n");
  EXPECT_TRUE(ChangedBytes().empty());
}

TEST_F(LearnBookTest, AnEntryWhoseRecordIsGoneIsPassedOver) {
  Chose(kKeyA, 2);
  book_learn_offsets[book_learn_count] = 0;  // no cluster in book.bin
  book_learn_keys[book_learn_count] = kKeyB;
  book_learn_choices[book_learn_count++] = 2;
  book_learn_offsets[book_learn_count] = static_cast<int32_t>(ClusterOffsetOf(original, kKeyA));
  book_learn_keys[book_learn_count] = 0x1234000000000099ull;  // not in its cluster any more
  book_learn_choices[book_learn_count++] = 2;
  book_learn_offsets[book_learn_count] = 131072 + 3;  // not a cluster start
  book_learn_keys[book_learn_count] = kKeyC;
  book_learn_choices[book_learn_count++] = 2;
  Chose(kKeyC, 2);
  LeaveBookForTwoMoves(0, 1);
  EXPECT_EQ(Learn(500, 1, kLearnResult), "LearnBook() executed\n");
  EXPECT_EQ(LearnOf(kKeyA), 1.0f);
  EXPECT_EQ(LearnOf(kKeyB), 0.5f);
  EXPECT_EQ(LearnOf(kKeyC), 5.0f);
}

TEST_F(LearnBookTest, ACutBooksLastClusterIsNeverWritten) {
  // Without its version word the last cluster's last bytes end the file,
  // where start-up looks for the version.
  std::fclose(book_file);
  original.resize(original.size() - 4);
  Write("book.bin", original);
  book_file = std::fopen(Path("book.bin").c_str(), "rb+");
  ASSERT_NE(book_file, nullptr);
  Chose(kKeyA, 2);
  Chose(kKeyOther, 2);
  LeaveBookForTwoMoves(0, 1);
  const std::string printed = Learn(300, 1, kLearnResult);
  EXPECT_NE(printed.find("reaches into the version word"), std::string::npos) << printed;
  EXPECT_EQ(LearnOf(kKeyA), 1.5f);
  for (int64_t at : ChangedBytes()) EXPECT_TRUE(WithinLearnField(original, at, {kKeyA})) << at;
}

TEST_F(LearnBookTest, ClosedOrReadOnlyBookLearnsNothing) {
  Chose(kKeyA, 2);
  LeaveBookForTwoMoves(0, 1);
  book_read_only = 1;
  EXPECT_EQ(Learn(300, 1, kLearnResult), "");
  EXPECT_EQ(learning, 3);
  book_read_only = 0;
  std::fclose(book_file);
  book_file = nullptr;
  EXPECT_EQ(Learn(300, 1, kLearnResult), "");
  EXPECT_TRUE(ChangedBytes().empty());
}

int writes_before_kill = 0;
void KillAfterSomeWrites() {
  if (--writes_before_kill == 0) kill(getpid(), SIGKILL);
}

TEST_F(LearnBookTest, AProcessKilledBetweenWritesLeavesEachRecordOldOrNew) {
  Chose(kKeyA, 2);
  Chose(kKeyB, 2);
  Chose(kKeyC, 2);
  shared->moves_since_book = 2;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    shared->display_flags = 0;
    writes_before_kill = 2;
    learn_write_observer = KillAfterSomeWrites;
    LearnBook(300, 0, 1, kLearnResult);
    _exit(0);  // not reached: the second write ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(LearnOf(kKeyA), 1.0f);                  // learned
  EXPECT_EQ(LearnOf(kKeyB), (2.0f + 0.5f) * 0.5f);  // learned
  EXPECT_EQ(LearnOf(kKeyC), 0.0f);                  // as it was
  for (int64_t at : ChangedBytes()) EXPECT_TRUE(WithinLearnField(original, at, {kKeyA, kKeyB})) << at;
}

}  // namespace
