// The book seen from outside: a book created from the shared game collection
// by the running program is found at the next start, "book off" and "book
// on" answer as they should, and a book.bin too old to read is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "blackbox_support.h"

namespace {

namespace fs = std::filesystem;

// Four little-endian bytes.
std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  // The cast keeps the low eight bits of each shift, lowest byte first: 0x160001 becomes 01 00 16
  // 00.
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

constexpr int kIndexEntries = 32768;
// 131072 bytes, so the first cluster after the index starts at offset 131072.
constexpr uint32_t kIndexBytes = 4 * kIndexEntries;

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
  // 800 is 40 games times the 20 moves given in the command, so every game must be long enough to
  // reach that limit.
  EXPECT_NE(made.output.find("parsed 800 moves (40 games).\nfound 0 errors during parsing.\n"), std::string::npos)
      << made.output;
  ASSERT_TRUE(dir.Exists("book.bin"));
  for (int run = 1; run <= 3; run++) EXPECT_FALSE(dir.Exists("sort." + std::to_string(run)));

  TolvarRun next = dir.Run("book off\nbook off\nbook on\nquit\n");
  EXPECT_EQ(next.output.find("unable to open book file [./book.bin]"), std::string::npos) << next.output;
  // Both "book off" commands must answer alike, though the second finds the book already closed.
  EXPECT_EQ(CountOccurrences(next.output, "White(1): book file disabled.\n"), 2) << next.output;
  // The two lines must follow each other directly: a missing books.bin is reported, yet "book on"
  // still enables the book.
  EXPECT_NE(next.output.find("unable to open book file [./books.bin].\nbook file enabled.\n"), std::string::npos)
      << next.output;
}

// A test suite closes the books for good: the next game plays no book move
// until "book on" opens them again.
TEST(BookBlackBox, ATestSuiteLeavesTheBooksClosedUntilBookOn) {
  BlackBoxDir dir;
  dir.Write("games.pgn", SharedGames());
  dir.Write("suite.epd", "4k3/8/8/8/8/8/4P3/4K3 w - - bm e4; id \"one\";\n");
  // Three searches with the book in a different state each: open before the suite, closed after
  // it, and open again after "book on". The "new" before each later search brings back the start
  // position, where the book has moves.
  TolvarRun run = dir.Run(
      "book create games.pgn 20\nsd 1\ngo\nnew\ntest suite.epd\nnew\ngo\nbook on\nnew\ngo\nquit\n");
  const std::string out = run.output;
  const size_t summary = out.find("test results summary:");
  const size_t enabled = out.find("book file enabled.\n");
  ASSERT_NE(summary, std::string::npos) << out;
  ASSERT_NE(enabled, std::string::npos) << out;
  // Searches backwards from the summary, so only a book line printed before it counts.
  EXPECT_NE(out.rfind("book moves {", summary), std::string::npos) << "the book is in use before the test";
  // This stretch holds the answer to the second "go", the one that must find no book.
  const std::string between = out.substr(summary, enabled - summary);
  EXPECT_EQ(between.find("book moves {"), std::string::npos) << between;
  EXPECT_NE(out.find("book moves {", enabled), std::string::npos) << "and again after book on";
}

TEST(BookBlackBox, AnOldBookIsRefusedAtStartAndByBookOn) {
  BlackBoxDir dir;
  std::string old(131072 + 4, '\xff');
  // The length is given because the bytes include zeros, which would end a plain C string. Read as
  // a little-endian word they make 0x00140010: 20 in the upper half, 16 in the lower.
  old.replace(old.size() - 4, 4, std::string("\x10\x00\x14\x00", 4));  // version 20.16
  dir.Write("book.bin", old);
  TolvarRun run = dir.Run("book on\nquit\n");
  const std::string refused = "\nERROR!  book.bin not made by version 20.17 or later\n";
  // Once at the start and once more for "book on".
  EXPECT_EQ(CountOccurrences(run.output, refused), 2) << run.output;
  EXPECT_EQ(run.output.find("book file enabled."), std::string::npos);
}

// The files in `folder` whose names begin with `name`: the file and any new
// one left beside it.
int FilesNamed(const std::string& folder, const std::string& name) {
  int count = 0;
  // A match at position 0 is a prefix test, so a leftover such as book.bin.new would be counted
  // too. Subdirectories are not entered.
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().filename().string().rfind(name, 0) == 0;
  return count;
}

// The tail of a book this version wrote: its version word.
bool EndsAsABook(const std::string& bytes) {
  // The length is checked first, so the start of the comparison cannot fall below zero and a bare
  // index does not pass. The word 0x160001 is version 22.1.
  return bytes.size() > kIndexBytes && bytes.compare(bytes.size() - 4, 4, Le32(0x160001u)) == 0;
}

TEST(BookBlackBox, CreatingOverAWriteProtectedBookIsRefusedBeforeAnythingIsRead) {
  BlackBoxDir dir;
  // This must come before the run, since it may change the rights the engine is started with; a
  // root user would otherwise write to the protected file.
  if (!dir.ObeyFileModes()) GTEST_SKIP() << "no way to run without rights that ignore file modes";
  dir.Write("games.pgn", SharedGames());
  dir.Write("book.bin", "old book");
  fs::permissions(dir.File("book.bin"), fs::perms::owner_read | fs::perms::group_read);
  TolvarRun run = dir.Run("book create games.pgn 20\nquit\n");
  EXPECT_NE(run.output.find("ERROR.  unable to create book.bin: Permission denied\n"
                            "book not created, book.bin left as it was.\n"),
            std::string::npos)
      << run.output;
  // The refusal has to come before the parsing, not after a long run whose result cannot be
  // stored.
  EXPECT_EQ(run.output.find("parsing pgn move file"), std::string::npos) << run.output;
  EXPECT_TRUE(dir.Read("book.bin") == "old book");
  EXPECT_EQ(fs::status(dir.File("book.bin")).permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(FilesNamed(dir.path(), "book.bin"), 1);
}

TEST(BookBlackBox, CreatingOverALinkWritesTheFileItNames) {
  for (bool dangling : {false, true}) {
    BlackBoxDir dir;
    dir.Write("games.pgn", SharedGames());
    fs::create_directory(dir.File("store"));
    if (!dangling) {
      dir.Write("store/main.bin", "old book");
      // Readable and writable by the owner alone, which differs from what a new file gets under a
      // common umask, so a replacement that lost the mode would show.
      fs::permissions(dir.File("store/main.bin"), fs::perms::owner_read | fs::perms::owner_write);
    }
    // A relative target is resolved from the link's own directory. In the dangling round it names
    // a file that the run has to create.
    fs::create_symlink("store/main.bin", dir.File("book.bin"));
    TolvarRun run = dir.Run("book create games.pgn 20\nquit\n");
    EXPECT_NE(run.output.find("book contains "), std::string::npos) << run.output;
    // Looks at the link itself, so it fails if a regular file was put in its place.
    EXPECT_TRUE(fs::is_symlink(dir.File("book.bin"))) << "dangling " << dangling;
    EXPECT_TRUE(EndsAsABook(dir.Read("store/main.bin"))) << "dangling " << dangling;
    if (!dangling) {
      EXPECT_EQ(fs::status(dir.File("store/main.bin")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    // Neither folder may keep a working file: not the one of the target, nor the one of the link,
    // which counts as one entry itself.
    EXPECT_EQ(FilesNamed(dir.File("store"), "main.bin"), 1);
    EXPECT_EQ(FilesNamed(dir.path(), "book.bin"), 1);
  }
}

TEST(BookBlackBox, AStartBookCreatedInASessionIsReadAtOnce) {
  BlackBoxDir dir;
  auto one_move = [](const std::string& move) {
    return "[Event \"e\"]\n[Site \"s\"]\n[Result \"1-0\"]\n\n1. " + move + " {play 100} 1-0\n\n";
  };
  dir.Write("e4.pgn", one_move("e4"));
  dir.Write("d4.pgn", one_move("d4"));
  // Leaves a start book with e4 for the next run to open. That run replaces it with a d4 book and
  // searches without a restart, so an engine still using the old contents would answer e4.
  dir.Run("books create e4.pgn 1\nquit\n");
  TolvarRun run = dir.Run("books create d4.pgn 1\ngo\nquit\n");
  EXPECT_NE(run.output.find("book moves {d4}\n"), std::string::npos) << run.output;
}

TEST(BookBlackBox, ClearingADamagedBookWritesNoDamagedClusterAndSaysSoOnce) {
  // Cut by its version word: the last record's learned value 0.5 now ends
  // the file and reads as a version word of a new enough book.
  std::string cut = Le32(kIndexBytes) + std::string(4 * (kIndexEntries - 1), '\xff');
  // The first index entry points just past the index, where these words lie, and all other entries
  // are filled with ff bytes. The last word is 0.5 as a float; taken as a version, its upper half
  // 0x3f00 is 16128, far above 20, so the version check lets the file through.
  cut += Le32(1) + Le32(7) + Le32(0) + Le32(0x80000003u) + Le32(0x3f000000u);
  // Every index entry points into the index itself.
  std::string looped;
  // Offset 64 lies inside the 131072 bytes of the index, so whatever is read there as a cluster is
  // again the number 64.
  for (int i = 0; i < kIndexEntries; i++) looped += Le32(64);
  // A valid version word, so that the book is opened and the damage is met in the clusters.
  looped += Le32(0x160001u);
  for (const std::string& bytes : {cut, looped}) {
    BlackBoxDir dir;
    dir.Write("book.bin", bytes);
    TolvarRun run = dir.Run("learn clear\nquit\n");
    // One message is expected even for the looped book, where all 32768 entries lead to the
    // damage.
    EXPECT_EQ(CountOccurrences(run.output, "ERROR!  book file damaged: cluster at offset "), 1) << run.output;
    EXPECT_NE(run.output.find("learned values not all cleared.\n"), std::string::npos) << run.output;
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the binary
    // contents.
    EXPECT_TRUE(dir.Read("book.bin") == bytes) << "a damaged cluster was written";
    // A new start must still accept the version word, which in the cut book is the very value that
    // clearing would have set to something else.
    TolvarRun next = dir.Run("quit\n");
    EXPECT_EQ(next.output.find("not made by version"), std::string::npos) << next.output;
  }
}

}  // namespace
