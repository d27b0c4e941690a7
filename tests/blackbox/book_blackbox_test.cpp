// The book seen from outside: a book created from the shared game collection
// by the running program is found at the next start, "book off" and "book
// on" answer as they should, and a book.bin too old to read is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "blackbox_support.h"

namespace {

std::string SharedGames() {
  std::ifstream in(std::string(TOLVAR_DATA_DIR) + "/games.pgn");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BookBlackBox, ACreatedBookIsTheBookOfTheNextStart) {
  BlackBoxDir dir;
  dir.Write("games.pgn", SharedGames());
  TolvarRun made = dir.Run("book create games.pgn 20\nquit\n");
  EXPECT_EQ(made.exit_code, 0);
  EXPECT_NE(made.output.find("parsed 800 moves (40 games).\nfound 0 errors during parsing.\n"), std::string::npos)
      << made.output;
  ASSERT_TRUE(dir.Exists("book.bin"));
  for (int run = 1; run <= 3; run++) EXPECT_FALSE(dir.Exists("sort." + std::to_string(run)));

  TolvarRun next = dir.Run("book off\nbook off\nbook on\nquit\n");
  EXPECT_EQ(next.output.find("unable to open book file [./book.bin]"), std::string::npos) << next.output;
  EXPECT_EQ(CountOccurrences(next.output, "White(1): book file disabled.\n"), 2) << next.output;
  EXPECT_NE(next.output.find("unable to open book file [./books.bin].\nbook file enabled.\n"), std::string::npos)
      << next.output;
}

// A test suite closes the books for good: the next game plays no book move
// until "book on" opens them again.
TEST(BookBlackBox, ATestSuiteLeavesTheBooksClosedUntilBookOn) {
  BlackBoxDir dir;
  dir.Write("games.pgn", SharedGames());
  dir.Write("suite.epd", "4k3/8/8/8/8/8/4P3/4K3 w - - bm e4; id \"one\";\n");
  TolvarRun run = dir.Run(
      "book create games.pgn 20\nsd 1\ngo\nnew\ntest suite.epd\nnew\ngo\nbook on\nnew\ngo\nquit\n");
  const std::string out = run.output;
  const size_t summary = out.find("test results summary:");
  const size_t enabled = out.find("book file enabled.\n");
  ASSERT_NE(summary, std::string::npos) << out;
  ASSERT_NE(enabled, std::string::npos) << out;
  EXPECT_NE(out.rfind("book moves {", summary), std::string::npos) << "the book is in use before the test";
  const std::string between = out.substr(summary, enabled - summary);
  EXPECT_EQ(between.find("book moves {"), std::string::npos) << between;
  EXPECT_NE(out.find("book moves {", enabled), std::string::npos) << "and again after book on";
}

TEST(BookBlackBox, AnOldBookIsRefusedAtStartAndByBookOn) {
  BlackBoxDir dir;
  std::string old(131072 + 4, '\xff');
  old.replace(old.size() - 4, 4, std::string("\x10\x00\x14\x00", 4));  // version 20.16
  dir.Write("book.bin", old);
  TolvarRun run = dir.Run("book on\nquit\n");
  const std::string refused = "\nERROR!  book.bin not made by version 20.17 or later\n";
  EXPECT_EQ(CountOccurrences(run.output, refused), 2) << run.output;
  EXPECT_EQ(run.output.find("book file enabled."), std::string::npos);
}

}  // namespace
