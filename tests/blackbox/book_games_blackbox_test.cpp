// The book in real games of the engine: a crafted one-cluster book.bin is
// played from in a scripted GUI game, and learning changes exactly the bytes
// of the chosen record's learned value, once per game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blackbox_support.h"
#include "board/board_fixture.h"
#include "board/fen.h"
#include "book/book_fixture.h"
#include "book/book_test_helpers.h"
#include "records/shared.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kGui = {{"TOLVAR_XBOARD", "1"}};

struct CraftedBook {
  std::string bytes;
  uint64_t d4_key;
};

// The initial position's cluster: d4 marked "!" (so it is the one played)
// and e4, both won by White; nothing after them.
CraftedBook OneClusterBook() {
  InitTestEnvironment();
  SearchRecord* root = RootRecord();
  initial_position[0] = '\0';
  SetupStartPosition(root);
  root->ply_status[1] = root->ply_status[0];
  const uint64_t d4 = ComputeBookKey(root, 1, MakeMove(Sq("d2"), Sq("d4"), kPawn), kWhite);
  const uint64_t e4 = ComputeBookKey(root, 1, MakeMove(Sq("e2"), Sq("e4"), kPawn), kWhite);
  return {CraftBookOf({{d4, StatusOf(BOOK_FLAG_WHITE_WON | BOOK_FLAG_GOOD, 5), 0.0f},
                       {e4, StatusOf(BOOK_FLAG_WHITE_WON, 10), 0.0f}}),
          d4};
}

// White's book move, then two moves out of book against a knight that goes
// out and back, then the game's end as `ending` says.
std::string Game(const std::string& learn, const std::string& ending) {
  return "xboard\nprotover 2\neasy\nnew\nlearn " + learn + "\nsd 2\ngo\ng8f6\nf6g8\n" + ending + "quit\n";
}

TEST(BookGameBlackBox, AScriptedGameLearnsIntoExactlyTheChosenRecord) {
  const CraftedBook book = OneClusterBook();
  const int64_t learn_at = LearnOffsetOf(book.bytes, book.d4_key);
  ASSERT_GT(learn_at, 0);
  struct Case {
    const char* name;
    std::string input;
    bool exact;
    float learned;
  };
  const Case cases[] = {
      // White won: +3 pawns, the whole of it to the one real choice.
      {"result learning", Game("2", "result 1-0\nresult 0-1\n"), true, 3.0f},
      {"result learning for a loss", Game("2", "result 0-1\n"), true, -3.0f},
      // The game ends two moves out of book: learned from the search values.
      {"book learning at the end", Game("1", ""), false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlackBoxDir dir;
    dir.Write("book.bin", book.bytes);
    const TolvarRun run = dir.Run(c.input, {}, kGui);
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_NE(run.output.find("move d4\n"), std::string::npos) << run.output;
    EXPECT_EQ(CountOccurrences(dir.Read("log.001"), "LearnBook() executed"), 1) << dir.Read("log.001");
    const std::string after = dir.Read("book.bin");
    ASSERT_EQ(after.size(), book.bytes.size());
    for (size_t i = 0; i < after.size(); i++) {
      const int64_t at = static_cast<int64_t>(i);
      EXPECT_TRUE(after[i] == book.bytes[i] || (at >= learn_at && at < learn_at + 4)) << i;
    }
    if (c.exact)
      EXPECT_EQ(LearnAt(after, learn_at), c.learned);
    else
      EXPECT_NE(after, book.bytes);
  }
}

TEST(BookGameBlackBox, NoLearningWhileTheGameIsStillInBook) {
  const CraftedBook book = OneClusterBook();
  BlackBoxDir dir;
  dir.Write("book.bin", book.bytes);
  const TolvarRun run = dir.Run("xboard\nprotover 2\neasy\nnew\nsd 2\ngo\nresult 1-0\nquit\n", {}, kGui);
  EXPECT_NE(run.output.find("move d4\n"), std::string::npos) << run.output;
  const std::string log = dir.Read("log.001");
  EXPECT_EQ(CountOccurrences(log, "LearnBook() executed"), 0) << log;
  // The log shows the book moves and the one played.
  EXPECT_NE(log.find("               book moves {d4}\n               book   0.0s     33%    d4!\n"), std::string::npos) << log;
  EXPECT_EQ(dir.Read("book.bin"), book.bytes);
}

}  // namespace
