// The book commands through the command processor: "book" with its words
// and messages, reopening the books with every case of a bad book.bin,
// "bookw", "learn" (switches and clearing) and "show book".
#include <gtest/gtest.h>

#include <filesystem>

#include "book/book_fixture.h"
#include "book/book_settings.h"
#include "commands/command_fixture.h"
#include "records/shared.h"

namespace {

// Drives the book commands one line at a time through RunLine and compares both the printed text
// and the globals the commands change. Those settings are shared by the whole process, so the
// fixture saves them before each test and puts them back afterwards. Tests that need files write
// crafted books into the test's own directory, then open them with OpenAsStartup or "book on".
// What "book on" does depends on whether a book is already open, so the order of the steps inside
// a test matters.
class BookCommandsTest : public BookDirTest {
 protected:
  void SetUp() override {
    BookDirTest::SetUp();
    // TearDown reads these values back by index, so both lists must keep the same order; a setting
    // added here needs the matching line there. Saving comes after the base SetUp and restoring
    // before the base TearDown, so what is kept is the state the base set-up left.
    saved_ = {book_random, book_trigger, book_width, book_accept_mask, book_reject_mask, show_book, learning};
    saved_weights_ = {bookw_freq, bookw_eval, bookw_learn};
  }
  void TearDown() override {
    book_random = saved_[0];
    book_trigger = saved_[1];
    book_width = saved_[2];
    book_accept_mask = saved_[3];
    book_reject_mask = saved_[4];
    show_book = saved_[5];
    learning = saved_[6];
    bookw_freq = saved_weights_[0];
    bookw_eval = saved_weights_[1];
    bookw_learn = saved_weights_[2];
    BookDirTest::TearDown();
  }
  std::vector<int32_t> saved_;
  std::vector<float> saved_weights_;
};

TEST_F(BookCommandsTest, WordsAndTheirMessages) {
  struct Case {
    const char* line;
    const char* printed;
  };
  // The rows run in order on settings that carry over, and the checks after the loop see the last
  // value stored: book_random goes 0, 1, 2 and ends at 2.
  const Case cases[] = {
      {"book", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book nonsense", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book random", "usage:  book random <n>\n"},
      {"book trigger", "usage:  book trigger <n>\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book random 0", "play best book line after search.\n"},
      {"book random 1", "choose from book moves randomly (using weights.)\n"},
      {"book random 2", "valid options are 0-1.\n"},
      {"book trigger 7", "search book moves if the most popular was not played\nat least 7 times.\n"},
      {"book width 0", "choose from 0 best moves.\n"},
      {"book mask accept", "usage:  book mask accept|reject value\n"},
      {"book mask sideways !", "usage:  book mask accept|reject value\n"},
      {"book mask accept !", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
  EXPECT_EQ(book_random, 2);  // stored although out of range
  EXPECT_EQ(book_trigger, 7);
  EXPECT_EQ(book_width, 0);
}

TEST_F(BookCommandsTest, MasksTakeTheirBitsFromEachOther) {
  // Starting with all eight low bits set makes the single lost bit visible: "!" is 8, so 0xff
  // becomes 0xf7.
  book_reject_mask = 0xff;
  RunLine("book mask accept !");
  EXPECT_EQ(book_accept_mask, 8);
  EXPECT_EQ(book_reject_mask, 0xff & ~8);
  book_accept_mask = kBookAcceptMaskDefault;
  RunLine("book mask reject ??");
  EXPECT_EQ(book_reject_mask, 1);
  EXPECT_EQ(book_accept_mask, kBookAcceptMaskDefault & ~1);
  // A word other than accept or reject must leave both masks as they were, even though "?" is a
  // mark that could be parsed.
  const int32_t accept = book_accept_mask, reject = book_reject_mask;
  RunLine("book mask other ?");
  EXPECT_EQ(book_accept_mask, accept);
  EXPECT_EQ(book_reject_mask, reject);
}

TEST_F(BookCommandsTest, OffClosesEverythingOnceAndOnReopens) {
  Write("book.bin", CraftBook({}));
  Write("books.bin", CraftBook({}));
  OpenAsStartup();
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(RunLine("book on"), "");  // already open: nothing happens
  EXPECT_EQ(RunLine("book off"), "book file disabled.\n");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(start_book_file, nullptr);
  EXPECT_EQ(books_file, nullptr);
  // A second "off" finds nothing open and still gives the same message.
  EXPECT_EQ(RunLine("book off"), "book file disabled.\n");
  EXPECT_EQ(RunLine("book on"), "book file enabled.\n");
  EXPECT_NE(book_file, nullptr);
  EXPECT_NE(start_book_file, nullptr);
  // "off" runs while the engine ponders; creation would not.
  shared->pondering = 1;
  // RunLine drops the result of ProcessCommand, and here the result is the point: CommandDone
  // shows that the command was carried out during pondering. So the line is written and run by
  // hand, with the output captured and thrown away.
  std::snprintf(command_line, kLineSize, "book off");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandDone);
  testing::internal::GetCapturedStdout();
  shared->pondering = 0;
  EXPECT_EQ(book_file, nullptr);
}

TEST_F(BookCommandsTest, OnReportsEveryBookItCannotUse) {
  const std::string d = dir_.string();
  struct Case {
    const char* what;
    std::string book;  // book.bin's bytes; empty: no file
    std::string printed;
  };
  const std::string refused = "\nERROR!  book.bin not made by version 20.17 or later\n";
  // The version number holds the major part above the low 16 bits and the minor part in them, so
  // 20 * 65536 + 16 is 20.16, one step below the oldest version the message accepts.
  const Case cases[] = {
      {"no file", "",
       "unable to open book file [" + d + "/book.bin].\nbook is disabled\n"},
      {"old version", CraftBook({}, 20 * 65536 + 16), refused},
      {"short file", "\x01\x00", refused},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "book.bin");
    if (!c.book.empty()) Write("book.bin", c.book);
    // books.bin is good in each row, so the message can only come from book.bin.
    Write("books.bin", CraftBook({}));
    EXPECT_EQ(RunLine("book on"), c.printed) << c.what;
    EXPECT_EQ(book_file, nullptr) << c.what;
    // "book on" does nothing while a book is open, so whatever this row opened is closed before
    // the next one.
    CloseBookFiles();
  }
  // No books.bin beside a good book.bin.
  std::filesystem::remove(dir_ / "books.bin");
  Write("book.bin", CraftBook({}));
  // A missing books.bin is reported but does not stop the command: the main book is enabled and
  // only the start book stays null.
  EXPECT_EQ(RunLine("book on"), "unable to open book file [" + d + "/books.bin].\nbook file enabled.\n");
  EXPECT_NE(book_file, nullptr);
  EXPECT_EQ(start_book_file, nullptr);
}

TEST_F(BookCommandsTest, OnClosesTheStartBookItReplaces) {
  Write("books.bin", CraftBook({}));
  // One byte is enough, because the test looks at which handle is in place and never at the
  // content.
  Write("player.bin", "p");
  OpenAsStartup();  // no book.bin: "on" will reopen
  const std::string player_path = Path("player.bin");
  // The open FILE is handed over here; the test keeps no pointer to it and does not close it
  // itself.
  UseStartBook(std::fopen(player_path.c_str(), "rb"));
  Write("book.bin", CraftBook({}));
  EXPECT_EQ(RunLine("book on"), "book file enabled.\n");
  EXPECT_NE(start_book_file, books_file);  // books.bin opened afresh, read-only
  EXPECT_NE(start_book_file, nullptr);
}

TEST_F(BookCommandsTest, BookWeightsAreSetAndShown) {
  // 0.5, 0.25 and 2 are exact in binary and print in full with two decimals, so the text can be
  // compared exactly.
  EXPECT_EQ(RunLine("bookw freq 0.5"), "");
  RunLine("bookw eval 0.25");
  RunLine("bookw learn 2");
  // An unknown weight name changes nothing: the 9 must not turn up in the listing below.
  RunLine("bookw other 9");
  const std::string shown = "frequency (freq)..............0.50\nstatic evaluation (eval)......0.25\n"
                            "learning (learn)..............2.00\n";
  EXPECT_EQ(RunLine("bookw"), shown);
  EXPECT_NE(RunLine("info").find(shown), std::string::npos);
}

TEST_F(BookCommandsTest, LearnSwitchesAndClearing) {
  // Bit 0 of the value switches book learning and bit 1 result learning, so 3 enables both, 0
  // neither and 2 only the second.
  EXPECT_EQ(RunLine("learn 3"), "book learning enabled\nresult learning enabled\n");
  EXPECT_EQ(learning, 3);
  EXPECT_EQ(RunLine("learn 0"), "book learning disabled\nresult learning disabled\n");
  EXPECT_EQ(RunLine("learn 2"), "book learning disabled\nresult learning enabled\n");
  // With no argument or with two, the command is silent and the earlier 2 stays in place.
  EXPECT_EQ(RunLine("learn"), "");
  EXPECT_EQ(RunLine("learn 1 2"), "");
  EXPECT_EQ(learning, 2);
  EXPECT_EQ(RunLine("learn clear"), "no book.bin open, no learned values to clear.\n");

  // The record starts with a learned value of 0.5 so that clearing has something to change.
  const BookRecord learned{KeyIn(7, 1), 0x80000004u, 0.5f};
  Write("book.bin", CraftBook({{7, {learned}}}));
  OpenAsStartup();
  EXPECT_EQ(RunLine("learn cl"), "");
  // The whole file is compared with a freshly crafted book, so key and status must survive and
  // only the learned value may become zero. The command was given as "cl", a leading part of
  // "clear".
  EXPECT_EQ(Read("book.bin"), CraftBook({{7, {BookRecord{learned.key, learned.status, 0.0f}}}}));
}

TEST_F(BookCommandsTest, ShowBookTurnsTheStatisticsOverAndBack) {
  EXPECT_EQ(RunLine("show"), "usage:  show book\n");
  // Each call flips the flag, so the first message depends on show_book being 0 when the test
  // starts.
  EXPECT_EQ(RunLine("show book"), "show book statistics\n");
  EXPECT_EQ(show_book, 1);
  EXPECT_EQ(RunLine("show b"), "don't show book statistics\n");
  EXPECT_EQ(show_book, 0);
  EXPECT_EQ(RunLine("show other"), "");
}

}  // namespace
