// The book file: codec, keys, annotation flags, cluster lookup on intact and
// damaged files, in-place rewrite, clearing learned values, and opening the
// books with the version test as start-up does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board/board_fixture.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "book/book_fixture.h"

namespace {

std::string Bytes(const unsigned char* bytes, int n) { return std::string(reinterpret_cast<const char*>(bytes), n); }

// Values are checked as raw bytes and again after a round trip, because a pack and unpack pair
// sharing the same wrong byte order would still agree with each other.
TEST(BookCodec, LittleEndianWhateverTheMachine) {
  EXPECT_EQ(Bytes(PackU64LE(0x0102030405060708ull), 8), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(UnpackU64LE(PackU64LE(0x0102030405060708ull)), 0x0102030405060708ull);
  EXPECT_EQ(Bytes(PackI32LE(-1), 4), std::string("\xff\xff\xff\xff", 4));
  EXPECT_EQ(UnpackI32LE(PackI32LE(-1)), -1);
  // The explicit length matters wherever the expected bytes hold a zero: built from the literal
  // alone, this string would end at its first byte and be empty.
  EXPECT_EQ(Bytes(PackF32LE(1.0f), 4), std::string("\x00\x00\x80\x3f", 4));
  EXPECT_EQ(UnpackF32LE(PackF32LE(1.0f)), 1.0f);
  EXPECT_EQ(Bytes(PackI32LE(kBookVersionWord), 4), std::string("\x01\x00\x16\x00", 4));

  const BookRecord record{0x8877665544332211ull, 0xC0000003u, -0.25f};
  // Sixteen bytes: key, status, then learn, each with its low byte first. -0.25f has the bit
  // pattern 0xBE800000, so the record ends in 00 00 80 be.
  EXPECT_EQ(RecordBytes(record), std::string("\x11\x22\x33\x44\x55\x66\x77\x88\x03\x00\x00\xc0\x00\x00\x80\xbe", 16));
  unsigned char bytes[kBookRecordBytes];
  EncodeBookRecord(record, bytes);
  const BookRecord back = DecodeBookRecord(bytes);
  EXPECT_EQ(back.key, record.key);
  EXPECT_EQ(back.status, record.status);
  EXPECT_EQ(back.learn, record.learn);
}

TEST(BookAnnotations, MarksAreReadPairwiseFromTheLeft) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},    {"e4", 0},  {"??", 1}, {"?", 2},   {"=", 4},    {"!", 8},    {"!!", 16},
      {"?!", 10}, {"!?", 10}, {"???", 3}, {"????", 1}, {"!!!", 24}, {"e4!?=", 14}, {"Nf3?" "?!", 9},
  };
  for (const auto& [text, flags] : cases) EXPECT_EQ(ParseAnnotationFlags(text), flags) << text;
}

// The position key from the key tables alone, as the board would add it up.
uint64_t HashByHand(const std::string& placement, int rights_white, int rights_black, int ep_square) {
  uint64_t key = 0;
  // FEN placement starts at a8 and works down, so rank counts from 7 to 0.
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const int side = std::isupper(static_cast<unsigned char>(c)) ? kWhite : kBlack;
      key ^= piece_keys[side][TypeOfLetter(c)][MakeSquare(rank, file++)];
    }
  }
  // Indexed by side, so this order holds only while kBlack is 0 and kWhite is 1.
  const int rights[2] = {rights_black, rights_white};
  for (int side : {kBlack, kWhite}) {
    // A castling key goes in when the right is missing: rights of 3 add nothing, rights of 0 add
    // both keys of that side.
    if (!(rights[side] & 1)) key ^= castle_keys[side][0];
    if (!(rights[side] & 2)) key ^= castle_keys[side][1];
  }
  // The en-passant key is mixed in even without a target. Callers pass 0 for that case, so
  // ep_keys[0] is part of the sum.
  return key ^ ep_keys[ep_square];
}

// A different seed table, generator or drawing order changes these keys and
// makes every existing book find nothing. The expected values are added up
// from the tables by hand and pinned as numbers.
TEST(BookKeys, TwoPositionsPinnedFromTheKeyTables) {
  InitTestEnvironment();
  SearchRecord* record = RootRecord();
  struct Case {
    const char* fen_before;
    const char* placement_after;
    const char* from;
    const char* to;
    int piece, captured;
    uint64_t pinned;
  };
  const Case cases[] = {
      // 1. e4 from the start (no en-passant target: no black pawn beside e4).
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "e2",
       "e4", kPawn, 0, 0xa2d1e95ee01ff40dull},
      // 1. e4 d5 2. exd5 Qxd5: a Black capture.
      {"rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq -", "rnb1kbnr/ppp1pppp/8/3q4/8/8/PPPP1PPP/RNBQKBNR", "d8",
       "d5", kQueen, kPawn, 0x2221bc4066449a2full},
  };
  for (const Case& c : cases) {
    const int side = SetUpFen(record, c.fen_before);
    const std::string placement_before = SplitBlanks(c.fen_before)[0];
    // Both sides keep full castling rights (3) and there is no en-passant target before or after
    // the move, so parent and child differ in placement only.
    const uint64_t parent = HashByHand(placement_before, 3, 3, 0);
    const uint64_t child = HashByHand(c.placement_after, 3, 3, 0);
    ASSERT_EQ(record->pos.hash_key, parent) << c.fen_before;
    // The top 16 bits stay the parent's; the low 48 are the child's mixed with the side key. The
    // index entry comes from the top 15 bits, so all moves from one position share a cluster:
    // 0xa2d1 in the first case gives entry 0xa2d1 >> 1 = 20840.
    const uint64_t by_hand = (parent & 0xFFFF000000000000ull) | ((child ^ book_side_keys[side]) & 0x0000FFFFFFFFFFFFull);
    const Move move = MakeMove(Sq(c.from), Sq(c.to), c.piece, c.captured);
    EXPECT_EQ(ComputeBookKey(record, 1, move, side), by_hand) << c.fen_before;
    EXPECT_EQ(record->pos.hash_key, parent) << "the key leaves the position as it was";
    // The comparison with ComputeBookKey uses the same tables on both sides and would still hold
    // if they changed; the pinned number is what catches that.
    EXPECT_EQ(by_hand, c.pinned) << std::hex << by_hand;
  }
  // The same placement reached by either side differs in the side keys only.
  EXPECT_EQ(BookKeyFrom(0, 0x1234, book_side_keys[kWhite]) ^ BookKeyFrom(0, 0x1234, book_side_keys[kBlack]),
            (book_side_keys[kWhite] ^ book_side_keys[kBlack]) & kBookChildBits);
}

// Loads single clusters from crafted bytes. The records land in the global book_buffer, which
// outlives the closed file, so a test inspects them after Lookup returns and before it looks up
// another entry.
class BookClusterTest : public BookDirTest {
 protected:
  // Opens `bytes` as book.bin and looks up index entry `entry`.
  int Lookup(const std::string& bytes, int entry, int* state, std::string* printed = nullptr) {
    Write("book.bin", bytes);
    FILE* book = std::fopen(Path("book.bin").c_str(), "rb");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return no value and don't compile
    // in a function returning int.
    EXPECT_NE(book, nullptr);
    testing::internal::CaptureStdout();
    // Low key bits of 0 are enough, since the entry alone picks the cluster.
    int count = LoadBookCluster(book, KeyIn(entry, 0), nullptr, state);
    // Fetched even when the caller wants no text: gtest allows one stdout capture at a time, and
    // the next lookup starts another.
    std::string out = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = out;
    std::fclose(book);
    return count;
  }
};

TEST_F(BookClusterTest, IntactClustersGiveTheirRecordsAndNothingElse) {
  const BookRecord a{KeyIn(5, 1), 0x80000003u, 0.0f};
  const BookRecord b{KeyIn(5, 2), 0x20000001u, 0.5f};
  // The index takes 131072 bytes, so cluster 5 starts there and fills 4 + 2 * 16 = 36 bytes;
  // cluster 9 follows at 131108 with just its zero count.
  const std::string book = CraftBook({{5, {a, b}}, {9, {}}});
  int state = -1;
  EXPECT_EQ(Lookup(book, 5, &state), 2);
  EXPECT_EQ(state, kBookClusterLoaded);
  EXPECT_EQ(book_buffer[0].key, a.key);
  EXPECT_EQ(book_buffer[1].status, b.status);
  EXPECT_EQ(book_buffer[1].learn, 0.5f);
  // The result is a position in book_buffer, not a file offset, and -1 for a key that belongs to
  // this cluster but isn't stored in it.
  EXPECT_EQ(FindBookRecord(b.key), 1);
  EXPECT_EQ(FindBookRecord(KeyIn(5, 3)), -1);
  EXPECT_EQ(Lookup(book, 9, &state), 0);  // a cluster of 0 records
  // An empty cluster still counts as loaded, unlike an index entry of -1. Both return 0, so only
  // state tells them apart.
  EXPECT_EQ(state, kBookClusterLoaded);
  EXPECT_EQ(Lookup(book, 6, &state), 0);  // index entry -1
  EXPECT_EQ(state, kBookClusterNone);
  EXPECT_EQ(LoadBookCluster(nullptr, 0, nullptr, &state), 0);
  EXPECT_EQ(state, kBookClusterNone);
}

TEST_F(BookClusterTest, DamagedFilesAreRefusedWithAMessage) {
  const std::string good = CraftBook({{3, {BookRecord{KeyIn(3, 7), 1u, 0.0f}}}});
  // With a single cluster, its count field comes straight after the index.
  const int cluster = kBookIndexBytes;
  auto with_count = [&](int32_t count) { return good.substr(0, cluster) + Le32(count) + good.substr(cluster + 4); };
  // Entry 3 occupies bytes 12 to 15 of the index.
  auto with_entry = [&](int32_t offset) { return good.substr(0, 12) + Le32(offset) + good.substr(16); };
  // The intact file has 131072 + 4 + 16 + 4 = 131096 bytes, and records must end before the last
  // four. Losing a single byte is enough: the record ends at 131092, but the room for records then
  // ends at 131091.
  const std::pair<std::string, std::string> cases[] = {
      {"count -1", with_count(-1)},
      {"count 2^31", with_count(INT32_MIN)},
      {"count 9000", with_count(9000)},
      {"count 2 with one record", with_count(2)},
      {"entry past the end", with_entry(1 << 30)},
      {"entry inside the index", with_entry(64)},
      {"truncated inside the cluster", good.substr(0, cluster + 10)},
      // The last record would end in the bytes of the version word.
      {"cut by the version word", good.substr(0, good.size() - 4)},
      {"cut inside the version word", good.substr(0, good.size() - 1)},
      {"truncated inside the index", good.substr(0, 14)},
  };
  for (const auto& [what, bytes] : cases) {
    int state = -1;
    std::string printed;
    EXPECT_EQ(Lookup(bytes, 3, &state, &printed), 0) << what;
    // Only 14 bytes remain, so entry 3 itself can't be read in full. That is reported as no
    // cluster, not as a damaged one.
    if (what == "truncated inside the index") {
      EXPECT_EQ(state, kBookClusterNone) << what;
    } else {
      EXPECT_EQ(state, kBookClusterDamaged) << what;
      EXPECT_NE(printed.find("ERROR!  book file damaged"), std::string::npos) << what;
    }
    // A refused cluster must leave no records behind for a later FindBookRecord to match.
    EXPECT_EQ(book_buffer_count, 0) << what;
  }
}

TEST_F(BookClusterTest, RandomBytesNeverCrashTheReader) {
  // The fixed seed gives the same damage on each run, as the standard defines the sequence of
  // mt19937.
  std::mt19937 random(12345);
  for (int round = 0; round < 40; round++) {
    std::string bytes = CraftBook({{round, {BookRecord{KeyIn(round, 1), 1u, 0.0f}}}});
    for (int flips = 0; flips < 64; flips++) bytes[random() % bytes.size()] = static_cast<char>(random());
    // The new length runs from 0 to the full size, so an empty file is possible too.
    bytes.resize(random() % (bytes.size() + 1));
    int state = -1;
    const int count = Lookup(bytes, round, &state);
    EXPECT_GE(count, 0);
    // No particular state is expected, as the damage may miss the cluster or hit it. The count
    // must stay within the buffer's capacity whatever the file says.
    EXPECT_LE(count, kBookClusterCapacity);
  }
}

TEST_F(BookClusterTest, RewriteInPlaceChangesOnlyThatClustersRecords) {
  const std::string before = CraftBook({{1, {BookRecord{KeyIn(1, 1), 5u, 0.0f}}},
                                        {2, {BookRecord{KeyIn(2, 1), 6u, 0.0f}, BookRecord{KeyIn(2, 2), 7u, 0.0f}}}});
  Write("book.bin", before);
  FILE* book = std::fopen(Path("book.bin").c_str(), "rb+");
  ASSERT_NE(book, nullptr);
  int32_t offset = 0;
  // offset receives the position of the cluster's count field, here 131072 + 4 + 16 = 131092,
  // which the rewrite needs to find its place.
  ASSERT_EQ(LoadBookCluster(book, KeyIn(2, 0), &offset), 2);
  book_buffer[1].learn = 0.75f;
  EXPECT_TRUE(RewriteBookCluster(book, offset, 2));
  // Closing flushes the buffered writes, so the file must be closed before it is read back.
  std::fclose(book);
  const std::string after = Read("book.bin");
  ASSERT_EQ(after.size(), before.size());
  // Skips the count (4), the first record (16) and the second record's key and status (8 + 4).
  const size_t learn_at = static_cast<size_t>(offset) + 4 + 16 + 12;
  EXPECT_EQ(after.substr(0, learn_at), before.substr(0, learn_at));
  EXPECT_EQ(after.substr(learn_at, 4), Bytes(PackF32LE(0.75f), 4));
  EXPECT_EQ(after.substr(learn_at + 4), before.substr(learn_at + 4));
}

TEST_F(BookClusterTest, ClearingLearnedValuesKeepsKeysAndCounts) {
  const BookRecord learned{KeyIn(4, 9), 0x40000002u, 1.5f};
  const std::string before = CraftBook({{4, {learned}}, {8, {BookRecord{KeyIn(8, 1), 3u, -2.0f}}}});
  std::string expected = CraftBook({{4, {BookRecord{learned.key, learned.status, 0.0f}}},
                                    {8, {BookRecord{KeyIn(8, 1), 3u, 0.0f}}}});
  Write("book.bin", before);
  FILE* book = std::fopen(Path("book.bin").c_str(), "rb+");
  // Each of the two clusters holds one record, so this 2 fits a count of either.
  EXPECT_EQ(ClearBookLearning(book), 2);
  std::fclose(book);
  // Comparing whole files also covers the index, the statuses and the version word.
  EXPECT_EQ(Read("book.bin"), expected);
  EXPECT_EQ(ClearBookLearning(nullptr), -1);
}

TEST_F(BookDirTest, MissingBooksAreReportedInOrder) {
  const std::string d = dir_.string();
  // The whole output is compared, so the version test must print nothing when book.bin isn't open.
  EXPECT_EQ(OpenAsStartup(), "unable to open book file [" + d + "/book.bin].\nbook is disabled\nunable to open book file [" +
                                 d + "/books.bin].\n");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(start_book_file, nullptr);
}

TEST_F(BookDirTest, VersionWordDecidesWhetherBookBinIsUsed) {
  struct Case {
    std::string tail;  // the last bytes of book.bin
    bool accepted;
  };
  // The upper half of the word is the major version and the lower half the minor: 20 * 65536 + 17
  // is 20.17, the lowest accepted. The word is signed, so -1 is refused instead of passing as a
  // huge version.
  const Case cases[] = {
      {Le32(20 * 65536 + 17), true},  {Le32(20 * 65536 + 16), false}, {Le32(21 * 65536), true},
      {Le32(kBookVersionWord), true}, {Le32(19 * 65536 + 99), false}, {Le32(-1), false},
      {std::string("\x11\x00\x14", 3), false},  // too short for a version word
      {std::string(), false},
  };
  for (const Case& c : cases) {
    // The filler makes a reader that takes the word from the start fail, since bbbb would pass as
    // a high version. Short tails get none: a single b before the three bytes would complete a
    // word with major version 0x1400.
    Write("book.bin", std::string(c.tail.size() >= 4 ? 32 : 0, 'b') + c.tail);
    Write("books.bin", "start");
    const std::string printed = OpenAsStartup();
    EXPECT_EQ(book_file != nullptr, c.accepted) << printed;
    // Refusing book.bin also drops books.bin, although that file was present.
    EXPECT_EQ(books_file != nullptr, c.accepted);
    EXPECT_EQ(start_book_file, books_file);
    EXPECT_EQ(printed.find("\nERROR!  book.bin not made by version 20.17 or later\n") != std::string::npos, !c.accepted);
    CloseBookFiles();
  }
}

TEST_F(BookDirTest, ComputerBookIsAnnouncedAndKeptWhenBookBinIsRefused) {
  Write("book.bin", Le32(20 * 65536 + 16));
  Write("bookc.bin", "c");
  const std::string printed = OpenAsStartup();
  EXPECT_NE(printed.find("found computer opening book file [" + dir_.string() + "/bookc.bin].\n"), std::string::npos);
  EXPECT_EQ(book_file, nullptr);
  EXPECT_NE(bookc_file, nullptr);
}

TEST_F(BookDirTest, ReadOnlyBookBinIsMarkedSoLearningNeverWritesIt) {
  Write("book.bin", Le32(kBookVersionWord));
  // The mode is replaced, not extended, so owner_read removes the write right.
  std::filesystem::permissions(dir_ / "book.bin", std::filesystem::perms::owner_read);
  if (FILE* probe = std::fopen(Path("book.bin").c_str(), "rb+")) {
    std::fclose(probe);
    GTEST_SKIP() << "running with rights that ignore file modes";
  }
  const std::string printed = OpenAsStartup();
  EXPECT_NE(printed.find("unable to open book file [" + dir_.string() + "/book.bin] for \"write\".\nlearning is disabled\n"),
            std::string::npos);
  // Losing write access costs only learning; the book stays open for reading.
  EXPECT_NE(book_file, nullptr);
  EXPECT_EQ(book_read_only, 1);
}

TEST_F(BookDirTest, AStartBookOpenedForAPlayerIsClosedWhenReplaced) {
  Write("books.bin", "s");
  Write("player.bin", "p");
  OpenAsStartup();
  FILE* player = std::fopen(Path("player.bin").c_str(), "rb");
  // Ownership of the handle passes here, so the test itself never closes player.
  UseStartBook(player);
  EXPECT_EQ(start_book_file, player);
  UseStartBook(books_file);  // closes player.bin; books.bin stays open
  EXPECT_EQ(start_book_file, books_file);
  EXPECT_NE(books_file, nullptr);
  CloseBookFiles();
  EXPECT_EQ(start_book_file, nullptr);
  EXPECT_EQ(books_file, nullptr);
}

}  // namespace
