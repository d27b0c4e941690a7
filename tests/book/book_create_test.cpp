// Book creation from PGN: the file's layout byte for byte, the rules that
// combine and filter the moves, the name rule for counts and percentages,
// several sort runs and many, a large generated collection checked position
// by position, and the failures that must leave the old book as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "board/board_fixture.h"
#include "board/fen.h"
#include "board/san_read.h"
#include "book/book_create.h"
#include "book/book_fixture.h"
#include "book/random_games.h"
#include "commands/command_fixture.h"
#include "records/shared.h"

namespace {

// Every record of a book file, after checking the layout: clusters right
// behind the index in index order without gaps, keys ascending and in their
// cluster's entry, the version word last.
std::map<uint64_t, BookRecord> ReadWholeBook(const std::string& bytes) {
  std::map<uint64_t, BookRecord> records;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_GE(bytes.size(), static_cast<size_t>(kBookIndexBytes + 4));
  // The EXPECT above does not stop the function, and the reads below would run outside a short
  // buffer. ASSERT macros are no help in a function that returns a value.
  if (bytes.size() < static_cast<size_t>(kBookIndexBytes + 4)) return records;
  EXPECT_EQ(UnpackI32LE(data + bytes.size() - 4), kBookVersionWord);
  // Where the next cluster has to begin. It starts right behind the index and moves on by each
  // cluster's size, so a gap or an overlap shows as a wrong offset.
  size_t next = kBookIndexBytes;
  for (int entry = 0; entry < kBookIndexEntries; entry++) {
    const int32_t offset = UnpackI32LE(data + 4 * entry);
    // -1 marks an index entry without a cluster.
    if (offset == -1) continue;
    EXPECT_EQ(static_cast<size_t>(offset), next) << "entry " << entry;
    // With a wrong offset the count read from it could point anywhere, so reading stops with what
    // has been gathered.
    if (static_cast<size_t>(offset) != next) return records;
    const int32_t count = UnpackI32LE(data + offset);
    uint64_t previous = 0;
    for (int i = 0; i < count; i++) {
      // A cluster is a 4-byte count followed by records of fixed size, hence the 4 skipped before
      // the first one.
      const BookRecord record = DecodeBookRecord(data + offset + 4 + kBookRecordBytes * i);
      EXPECT_EQ(BookIndexOf(record.key), entry);
      // The first key has no predecessor; comparing it with the initial 0 would wrongly refuse a
      // key of 0.
      if (i > 0) {
        EXPECT_GT(record.key, previous);
      }
      previous = record.key;
      EXPECT_EQ(record.learn, 0.0f);
      records[record.key] = record;
    }
    next = offset + 4 + static_cast<size_t>(kBookRecordBytes) * count;
  }
  // Behind the last cluster there is room for the 4-byte version word and nothing else.
  EXPECT_EQ(next + 4, bytes.size());
  return records;
}

// Gives each test a temporary directory of its own, so TearDown can tell whether a creation left
// run files behind. The batch size and the write budget are globals that tests change, so both
// ends of a test set them back.
class BookCreateTest : public BookDirTest {
 protected:
  void SetUp() override {
    BookDirTest::SetUp();
    temp_ = dir_ / "tmp";
    std::filesystem::create_directories(temp_);
    const char* old = std::getenv("TMPDIR");
    saved_tmpdir_ = old != nullptr ? old : "";
    had_tmpdir_ = old != nullptr;
    // Sort runs go where TMPDIR points, so this has to be set before a test starts a creation.
    setenv("TMPDIR", temp_.c_str(), 1);
    book_sort_batch = kSortBatchDefault;
    // -1 means no limit on what may be written; the disk-full case sets a small number of bytes
    // instead.
    book_write_budget = -1;
  }
  void TearDown() override {
    // No run file outlives a creation.
    EXPECT_TRUE(std::filesystem::is_empty(temp_));
    // An unset TMPDIR is unset again and not left as an empty string, which other code could read
    // as a path.
    if (had_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    book_sort_batch = kSortBatchDefault;
    book_write_budget = -1;
    initial_position[0] = '\0';
    // KeyAfter and the collection tests play moves on the shared root record, so the next test
    // gets it back at the start.
    SetupStartPosition(RootRecord());
    BookDirTest::TearDown();
  }
  // Runs "<name> create <pgn> <args>" with `pgn` as the collection.
  std::string Create(const std::string& name, const std::string& pgn, const std::string& args) {
    Write("games.pgn", pgn);
    return RunLine(Path(name) + " create " + Path("games.pgn") + " " + args);
  }
  // The key of playing `moves` (SAN, from the start) and then `last`.
  uint64_t KeyAfter(const std::vector<std::string>& moves, const std::string& last) {
    SearchRecord* record = RootRecord();
    SetupStartPosition(record);
    // Moves are read and applied at ply 1, so that ply needs the start position's status first.
    record->ply_status[1] = record->ply_status[0];
    int side = kWhite;
    for (const std::string& text : moves) {
      // ParseSanMove gets a writable copy of the text and not the string's own buffer.
      char copy[16];
      std::snprintf(copy, sizeof copy, "%s", text.c_str());
      const Move move = ParseSanMove(record, copy, 1, side, 1, 0);
      EXPECT_NE(move, 0) << text;
      ApplyMove(record, 1, move, side);
      // ApplyMove left the new status at ply 2. Copying it down lets the next move be played at
      // ply 1 again, so a line of any length needs just two entries.
      record->ply_status[1] = record->ply_status[2];
      side ^= 1;
    }
    char copy[16];
    std::snprintf(copy, sizeof copy, "%s", last.c_str());
    const Move move = ParseSanMove(record, copy, 1, side, 1, 0);
    EXPECT_NE(move, 0) << last;
    // The key is formed from the position before the move together with the move itself, so the
    // last move is not applied.
    const uint64_t key = ComputeBookKey(record, 1, move, side);
    SetupStartPosition(record);
    return key;
  }
  std::map<uint64_t, BookRecord> Book(const std::string& name) { return ReadWholeBook(Read(name)); }
  // Returns 0xFFFFFFFF for a key that is not in the book, the same value the case table uses.
  uint32_t Status(const std::string& name, uint64_t key) {
    auto book = Book(name);
    auto found = book.find(key);
    return found == book.end() ? 0xFFFFFFFFu : found->second.status;
  }

  std::filesystem::path temp_;
  std::string saved_tmpdir_;
  // Tells an unset TMPDIR from one that was set to the empty string; saved_tmpdir_ is empty in
  // both cases.
  bool had_tmpdir_ = false;
};

std::string Game(const std::string& result, const std::string& moves) {
  return "[Event \"e\"]\n[Site \"s\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}

TEST_F(BookCreateTest, ThreeGameBookIsLaidOutByteForByte) {
  const std::string pgn = Game("1-0", "1. e4 e5 2. Nf3") + Game("0-1", "1. e4 c5") + Game("1/2-1/2", "1. d4");
  const std::string out = Create("book", pgn, "2");
  const uint64_t e4 = KeyAfter({}, "e4"), d4 = KeyAfter({}, "d4");
  const uint64_t e5 = KeyAfter({"e4"}, "e5"), c5 = KeyAfter({"e4"}, "c5");
  std::map<int, std::vector<BookRecord>> clusters;
  // A status has the flags in its top byte and the play count in the low 24 bits. e4 was played in
  // a White win and a Black win, so it has both flags and a count of 2. Nf3 is the third ply,
  // beyond maxply 2, and must not appear.
  const std::pair<uint64_t, uint32_t> records[] = {
      {e4, (uint32_t{BOOK_FLAG_WHITE_WON | BOOK_FLAG_BLACK_WON} << 24) | 2},
      {d4, (uint32_t{BOOK_FLAG_DRAWN} << 24) | 1},
      {e5, (uint32_t{BOOK_FLAG_WHITE_WON} << 24) | 1},
      {c5, (uint32_t{BOOK_FLAG_BLACK_WON} << 24) | 1},
  };
  // The map puts the records in key order, the order the file must have within a cluster.
  std::map<uint64_t, uint32_t> sorted(std::begin(records), std::end(records));
  for (const auto& [key, status] : sorted) clusters[BookIndexOf(key)].push_back(BookRecord{key, status, 0.0f});
  EXPECT_EQ(Read("book.bin"), CraftBook(clusters));
  // The word is little-endian and contains zero bytes, so the length 4 is given; without it the
  // string would end after the first byte.
  EXPECT_EQ(Read("book.bin").substr(Read("book.bin").size() - 4), std::string("\x01\x00\x16\x00", 4));
  const char* lines[] = {
      "parsing pgn move file (100k moves/dot)\n", "end-of-file reached\n", "S  <done>\n",
      "merging sorted files (1) (100k/dot)\n", "\n\nparsed 5 moves (3 games).\n", "found 0 errors during parsing.\n",
      "discarded 1 moves (maxply=2).\n", "discarded 0 moves (minplayed=0).\n", "discarded 0 moves (win/lose=0.0%).\n",
      "book contains 4 unique positions.\n", "deepest book line was 2 plies.\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    // Each search starts at the previous hit, so the lines must appear in this order and not just
    // somewhere.
    const size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << out;
    if (found != std::string::npos) at = found;
  }
  // The new book is the one in use, open for update.
  ASSERT_NE(book_file, nullptr);
  // A move's key falls under the same index entry as the position it is played from, so loading
  // the start position's cluster must bring in the one that holds e4.
  EXPECT_EQ(LoadBookCluster(book_file, RootRecord()->pos.hash_key), static_cast<int>(clusters[BookIndexOf(e4)].size()));
  EXPECT_GE(FindBookRecord(e4), 0);
}

TEST_F(BookCreateTest, OccurrencesCombineAndFiltersDropWhatTheyShould) {
  struct Case {
    const char* what;
    std::string pgn;
    std::string args;
    uint32_t e4_status;  // 0xFFFFFFFF: not in the book
    const char* line;    // a summary line that must appear
  };
  // Unsigned, so that shifting a flag into the top byte cannot run into the sign bit of an int.
  const uint32_t W = BOOK_FLAG_WHITE_WON, B = BOOK_FLAG_BLACK_WON, D = BOOK_FLAG_DRAWN;
  // The win/lose figure is wins as a percentage of losses from the mover's side: one win and two
  // losses give 50 and fail a limit of 100, one of each gives exactly 100 and stays. A game with
  // result * adds one win and one loss but counts as a single play.
  const Case cases[] = {
      {"one move in three games", Game("1-0", "1. e4") + Game("1-0", "1. e4") + Game("1/2-1/2", "1. e4"), "1",
       ((W | D) << 24) | 3, "book contains 1 unique positions.\n"},
      {"? and ! OR together", Game("1-0", "1. e4?") + Game("1-0", "1. e4!"), "1",
       ((W | BOOK_FLAG_DUBIOUS | BOOK_FLAG_GOOD) << 24) | 2, nullptr},
      {"!? and ?? and !!", Game("1-0", "1. e4!?") + Game("1-0", "1. e4??") + Game("1-0", "1. e4!!"), "1",
       ((W | 1 | 2 | 8 | 16) << 24) | 3, nullptr},
      {"minplay 2 drops a move played once", Game("1-0", "1. e4") + Game("1-0", "1. d4") + Game("1-0", "1. d4"),
       "1 2", 0xFFFFFFFFu, "discarded 1 moves (minplayed=2).\n"},
      {"win/lose 100 drops a move that lost more", Game("0-1", "1. e4") + Game("0-1", "1. e4") + Game("1-0", "1. e4"),
       "1 0 100", 0xFFFFFFFFu, "discarded 1 moves (win/lose=100.0%).\n"},
      {"win/lose 100 keeps an even move", Game("0-1", "1. e4") + Game("1-0", "1. e4"), "1 0 100", ((W | B) << 24) | 2,
       nullptr},
      {"a drawn-only move passes any percentage", Game("1/2-1/2", "1. e4"), "1 0 400", (D << 24) | 1, nullptr},
      {"a game without result counts a win and a loss", Game("*", "1. e4"), "1 0 100", ((W | B) << 24) | 1, nullptr},
      {"maxply 0 parses nothing", Game("1-0", "1. e4"), "0", 0xFFFFFFFFu, "ERROR - empty input PGN file\n"},
  };
  for (const Case& c : cases) {
    // Removes the last case's book, so that a creation that wrote nothing cannot pass on an old
    // file.
    std::filesystem::remove(dir_ / "book.bin");
    const std::string out = Create("book", c.pgn, c.args);
    // Sorts out the empty-input case, where no file may exist at all. In the other cases with
    // 0xFFFFFFFF a book is written and e4 is missing from it.
    if (c.e4_status == 0xFFFFFFFFu && c.line != nullptr && std::string(c.line).find("empty") != std::string::npos) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / "book.bin")) << c.what;
    } else {
      EXPECT_EQ(Status("book.bin", KeyAfter({}, "e4")), c.e4_status) << c.what << "\n" << out;
    }
    if (c.line != nullptr) {
      EXPECT_NE(out.find(c.line), std::string::npos) << c.what << "\n" << out;
    }
  }
}

TEST_F(BookCreateTest, AnIllegalMoveCostsTheRestOfItsGameOnly) {
  const std::string pgn = Game("1-0", "1. e4 e5 2. Ke3 Nc6 3. Nf3") + Game("1-0", "1. d4 d5");
  const std::string out = Create("book", pgn, "10");
  EXPECT_NE(out.find("ERROR!  move 2: Ke3 is illegal (line 5)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("found 1 errors during parsing.\n"), std::string::npos);
  EXPECT_NE(out.find("parsed 4 moves (2 games).\n"), std::string::npos) << out;
  auto book = Book("book.bin");
  // e4 and e5 from before the illegal move, d4 and d5 from the second game. Nc6 and Nf3 come after
  // Ke3 and are dropped with the rest of that game.
  EXPECT_EQ(book.size(), 4u);
  EXPECT_TRUE(book.count(KeyAfter({"e4"}, "e5")));
  EXPECT_FALSE(book.count(KeyAfter({"e4", "e5"}, "Nf3")));
  EXPECT_TRUE(book.count(KeyAfter({"d4"}, "d5")));
  // "exit" in move text is no move to play either.
  std::filesystem::remove(dir_ / "book.bin");
  const std::string exit_out = Create("book", Game("1-0", "1. e4 exit 2. d4") + Game("1-0", "1. c4"), "10");
  EXPECT_NE(exit_out.find("is illegal"), std::string::npos) << exit_out;
  // e4 and c4. The d4 behind the word "exit" is lost, and the second game is still read.
  EXPECT_EQ(Book("book.bin").size(), 2u);
}

TEST_F(BookCreateTest, TheNameDecidesBetweenCountsAndPercentages) {
  const std::string pgn = Game("1-0", "1. e4 {play 40} e5") + Game("1-0", "1. e4 {play 200} c5");
  const uint64_t e4 = KeyAfter({}, "e4");
  const uint32_t flags = uint32_t{BOOK_FLAG_WHITE_WON} << 24;
  struct Case {
    const char* name;
    const char* file;
    uint32_t e4_status;
  };
  // mybook and book.bin store counts, start and books.bin store percentages: the name without .bin
  // has to end in "book", and having the word inside is not enough.
  const Case cases[] = {
      {"mybook", "mybook.bin", flags | 2},
      {"start", "start.bin", flags | (40 | 127)},  // 200 is held as 127, the OR of the two
      {"books.bin", "books.bin", flags | (40 | 127)},
      {"book.bin", "book.bin", flags | 2},
  };
  for (const Case& c : cases) {
    Create(c.name, pgn, "2");
    EXPECT_EQ(Status(c.file, e4), c.e4_status) << c.name;
    EXPECT_EQ(book_file != nullptr, true) << c.name;
  }
  // A percentage above 127 does not spill into the mover bit: White's e4 won.
  std::filesystem::remove(dir_ / "start.bin");
  Create("start", Game("1-0", "1. e4 {play 255}"), "1 0 100");
  // 255 would need eight bits, and the eighth is where the mover is kept. The limit of 100 makes a
  // spill visible: taken for a Black move, e4 would have a loss and no win and would be dropped.
  EXPECT_EQ(Status("start.bin", e4), flags | 127);
}

TEST_F(BookCreateTest, ManySortRunsGiveTheSameBook) {
  RandomGames games = MakeRandomGames(RootRecord(), 60, 30, 20, 7);
  Create("book", games.pgn, "20");
  // The reference book, written with the default batch size; the smaller batches must reproduce it
  // byte for byte.
  const std::string one_run = Read("book.bin");
  for (int64_t batch : {int64_t{97}, int64_t{5}}) {  // about 12 runs, then more than 99
    book_sort_batch = batch;
    const std::string out = Create("book", games.pgn, "20");
    EXPECT_EQ(Read("book.bin"), one_run) << "batch " << batch;
    // Proves that the small batch really split the data. With a single run the comparison above
    // would say nothing about merging.
    EXPECT_EQ(out.find("merging sorted files (1) "), std::string::npos) << "batch " << batch;
  }
}

// A creation killed (kill -9) leaves no run files in the temporary
// directory: the system frees them with the process.
TEST_F(BookCreateTest, AKilledCreationLeavesNoRunFiles) {
  // Empties the stdio buffers before the fork, so that pending text is not held by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    book_sort_batch = 10;
    // The child leaves through _exit, which skips the exit handlers and the rest of the test
    // program. Code 1 tells the parent that the setup failed before the kill.
    if (!BeginBookCreation()) _exit(1);
    for (uint64_t i = 0; i < 1005; i++)  // more than 99 runs
      if (!AddBookOccurrence(KeyIn(static_cast<int>(i % 7), i), BOOK_FLAG_DRAWN, 128)) _exit(1);
    // 1005 occurrences in batches of 10 make 100 full runs, with 5 occurrences still in memory.
    if (BookRunCount() != 100) _exit(1);
    kill(getpid(), SIGKILL);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that gave up with _exit(1) was not killed by a signal, so an empty directory cannot
  // pass for success in that case.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write its runs";
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
  std::filesystem::remove_all(temp_);  // what the dead creation left
  // TearDown looks into this directory, so it has to exist again.
  std::filesystem::create_directories(temp_);
}

TEST_F(BookCreateTest, ALargeCollectionHoldsEveryPositionWithItsMovesCountsAndFlags) {
  const int games_count = RunningSanitized() ? 400 : 4000;
  RandomGames games = MakeRandomGames(RootRecord(), games_count, 60, 24, 2026);
  book_sort_batch = 20000;  // several runs
  const std::string out = Create("book", games.pgn, "24");
  EXPECT_NE(out.find("found 0 errors during parsing.\n"), std::string::npos) << out.substr(0, 3000);
  auto book = Book("book.bin");
  // Equal sizes here and every expected key found below mean that the book holds no other key
  // either.
  ASSERT_EQ(book.size(), games.book.size());
  for (const auto& [key, expected] : games.book) {
    auto found = book.find(key);
    // ASSERT, because the lines below read through the iterator.
    ASSERT_NE(found, book.end());
    EXPECT_EQ(BookCountOf(found->second.status), expected.count);
    EXPECT_EQ(BookFlagsOf(found->second.status), expected.flags);
  }
  // Through the lookup: a position's cluster gives exactly the moves played
  // from it.
  ASSERT_NE(book_file, nullptr);
  SearchRecord* record = RootRecord();
  SetupStartPosition(record);
  const int count = LoadBookCluster(book_file, record->pos.hash_key);
  std::set<uint64_t> from_start;
  // Keys of moves from one position share its top 16 bits, so these are the start position's moves
  // in the expected book.
  for (const auto& [key, expected] : games.book)
    if ((key >> 48) == (record->pos.hash_key >> 48) && BookIndexOf(key) == BookIndexOf(record->pos.hash_key))
      from_start.insert(key);
  int matched = 0;
  // Positions with the same index entry share a cluster, so records that belong to other positions
  // are passed over.
  for (int i = 0; i < count; i++) matched += from_start.count(book_buffer[i].key) ? 1 : 0;
  EXPECT_EQ(matched, static_cast<int>(from_start.size()));
  EXPECT_GE(matched, 1);
}

// The book of the shared game collection against a plain reading of it:
// tags, move numbers and results dropped, every other word a move.
TEST_F(BookCreateTest, TheSharedCollectionHoldsEveryPositionUpToMaxply) {
  constexpr int kMaxply = 30;
  std::ifstream in(TestDataPath("games.pgn"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string pgn = text.str();
  std::map<uint64_t, ExpectedBookMove> expected;
  std::istringstream lines(pgn);
  std::string line;
  // State of the game being read. A Result tag starts a game and resets all three, so it must come
  // before the moves.
  int flags = 0, side = kWhite, ply = 0;
  SearchRecord* record = RootRecord();
  while (std::getline(lines, line)) {
    if (line.rfind("[Result \"", 0) == 0) {
      const std::string result = line.substr(9, line.find('"', 9) - 9);
      flags = result == "1-0" ? BOOK_FLAG_WHITE_WON : result == "0-1" ? BOOK_FLAG_BLACK_WON
              : result == "1/2-1/2"                 ? BOOK_FLAG_DRAWN
                                                    : BOOK_FLAG_WHITE_WON | BOOK_FLAG_BLACK_WON;
      SetupStartPosition(record);
      // The moves are played at ply 2 with the status copied back from ply 3 after each one, so
      // the game's length does not matter.
      record->ply_status[2] = record->ply_status[0];
      side = kWhite;
      ply = 0;
      continue;
    }
    if (line.empty() || line[0] == '[') continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      // Drops a move number: "12.e4" leaves "e4", and a lone "12." leaves an empty word, which the
      // next check skips.
      const size_t dot = word.find_last_of('.');
      if (dot != std::string::npos) word = word.substr(dot + 1);
      if (word.empty() || word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") continue;
      // Reads past the rest of a long game without playing it. Nothing later depends on the
      // position, since the next Result tag sets it up anew.
      if (ply >= kMaxply) continue;
      char copy[32];
      std::snprintf(copy, sizeof copy, "%s", word.c_str());
      const Move move = ParseSanMove(record, copy, 2, side, 1, 0);
      ASSERT_NE(move, 0) << word;
      // The first access creates an entry of zeros, so a count grows from 0 and the flags of all
      // games with this move are ORed together.
      ExpectedBookMove& entry = expected[ComputeBookKey(record, 2, move, side)];
      entry.count++;
      entry.flags |= flags;
      ApplyMove(record, 2, move, side);
      record->ply_status[2] = record->ply_status[3];
      side ^= 1;
      ply++;
    }
  }
  // Puts the root record back at the start before the command runs.
  SetupStartPosition(record);
  const std::string out = Create("book", pgn, std::to_string(kMaxply));
  EXPECT_NE(out.find("(40 games).\n"), std::string::npos) << out;
  EXPECT_NE(out.find("found 0 errors during parsing.\n"), std::string::npos) << out;
  auto book = Book("book.bin");
  ASSERT_EQ(book.size(), expected.size());
  for (const auto& [key, want] : expected) {
    auto found = book.find(key);
    ASSERT_NE(found, book.end());
    EXPECT_EQ(BookCountOf(found->second.status), want.count);
    EXPECT_EQ(BookFlagsOf(found->second.status), want.flags);
  }
}

TEST_F(BookCreateTest, FailuresLeaveTheOldBookByteIdentical) {
  Create("book", Game("1-0", "1. e4 e5"), "2");
  ASSERT_NE(book_file, nullptr);
  const std::string old = Read("book.bin");
  // The handle of the open book. A failed creation must leave this very file in use, not close and
  // reopen it.
  FILE* in_use = book_file;
  struct Case {
    const char* what;
    // Holds one of three things: a whole command line, the PGN text to use, or the word "budget"
    // for the disk-full case. The loop below tells them apart.
    std::string line;
    const char* message;
  };
  const Case cases[] = {
      {"missing PGN", Path("book") + " create " + Path("nothere.pgn") + " 10",
       "file "},  // "file %s does not exist."
      {"empty PGN", "", "ERROR - empty input PGN file\n"},
      {"no tag pair", "1. e4 e5\n", "ERROR - empty input PGN file\n"},
      {"disk full", "budget", "ERROR!  write failed, disk probably full.\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    if (c.line == "budget") {
      book_write_budget = 5000;
      out = Create("book", Game("1-0", "1. d4"), "2");
      // Lifted at once, so that the limit touches this one creation.
      book_write_budget = -1;
    } else if (c.line.find(" create ") != std::string::npos) {
      out = RunLine(c.line);
      EXPECT_NE(out.find("file " + Path("nothere.pgn") + " does not exist.\n"), std::string::npos) << out;
    } else {
      out = Create("book", c.line, "10");
    }
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(Read("book.bin"), old) << c.what;
    EXPECT_EQ(book_file, in_use) << c.what;
    // Looks for leftovers: a half-written new book under another name would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "book.bin" || name == "games.pgn" || name == "tmp") << c.what << ": " << name;
    }
  }
  // No temporary directory for the runs: the creation stops before anything.
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  const std::string out = Create("book", Game("1-0", "1. d4"), "2");
  setenv("TMPDIR", temp_.c_str(), 1);
  EXPECT_NE(out.find("ERROR.  unable to open sort output file\n"), std::string::npos) << out;
  EXPECT_EQ(Read("book.bin"), old);
}

// A count of 2^24 or more would spill into the flag byte.
TEST_F(BookCreateTest, PlayCountsSaturateBelowTheFlags) {
  if (RunningSanitized()) GTEST_SKIP() << "16.8 million occurrences are too slow under the sanitizers";
  const uint64_t key = KeyIn(3, 99);
  ASSERT_TRUE(BeginBookCreation());
  // The low 24 bits hold at most 16,777,215. This loop adds 2^24 + 3 = 16,777,219 occurrences, so
  // a plain sum would carry into the flag byte.
  for (int64_t i = 0; i < (int64_t{1} << 24) + 3; i++) ASSERT_TRUE(AddBookOccurrence(key, BOOK_FLAG_DRAWN, 128));
  // A neighbouring key played once shows that the merge moves on correctly after the full one.
  ASSERT_TRUE(AddBookOccurrence(key + 1, BOOK_FLAG_DRAWN, 128));
  // The last batch is not full, so it has to be written out as a run before the merge.
  ASSERT_TRUE(FlushBookBatch());
  BookCreateTotals totals{};
  FILE* book = FinishBookCreation(Path("book.bin").c_str(), false, 0, 0.0, &totals);
  ASSERT_NE(book, nullptr);
  // The finished book comes back open and is closed here, before its bytes are read through the
  // path.
  std::fclose(book);
  auto records = Book("book.bin");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[key].status, (uint32_t{BOOK_FLAG_DRAWN} << 24) | kBookCountMax);
  EXPECT_EQ(records[key + 1].status, (uint32_t{BOOK_FLAG_DRAWN} << 24) | 1);
}

TEST_F(BookCreateTest, FewerThanFourWordsPrintTheUsageLines) {
  // Three words, with maxply missing. The PGN file does not exist either, so the word count must
  // be checked before the file is opened.
  EXPECT_EQ(RunLine(Path("book") + " create " + Path("x.pgn")),
            "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n");
}

TEST_F(BookCreateTest, CreationIsRefusedWhileTheEngineThinks) {
  Write("games.pgn", Game("1-0", "1. e4"));
  for (const std::string& first : {std::string("book"), Path("mine")}) {
    // Stands in for a running search. It is cleared after each try, because later tests share the
    // flag.
    shared->pondering = 1;
    std::snprintf(command_line, kLineSize, "%s create %s 2", first.c_str(), Path("games.pgn").c_str());
    // Calls ProcessCommand directly, because the result to check is the return code and not the
    // printed text.
    EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy) << first;
    shared->pondering = 0;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mine.bin"));
}

}  // namespace
