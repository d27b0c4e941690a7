// Start-up pieces that are testable in process: the shared defaults, the
// book files with the version check of book.bin, and the pass rules for
// command-line words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/entry.h"
#include "records/globals.h"
#include "records/shared.h"
#include "driver/startup.h"
#include "test_support.h"
#include "base/text_forms.h"
#include "base/record_setup.h"

namespace fs = std::filesystem;

namespace {

TEST(SharedDefaults, EveryFieldOfTheDefaultsTable) {
  static SharedRecord record;  // zero-filled, like the allocated record
  SetSharedDefaults(&record);
  EXPECT_EQ(record.smpnice, 1);
  EXPECT_EQ(record.poll_interval_nodes, 1000000);
  EXPECT_EQ(record.nodes_per_second, 1000000);
  EXPECT_EQ(record.time_limit, 100);
  EXPECT_EQ(record.max_threads, 0);
  EXPECT_EQ(record.smpmin, 40);
  EXPECT_EQ(record.smpgroup, 4);
  EXPECT_EQ(record.smproot, 1);
  EXPECT_EQ(record.noise_level, 200000);
  EXPECT_EQ(record.display_flags, 0xcff);
  EXPECT_EQ(record.control_moves, 60);
  EXPECT_EQ(record.control_time, 180000);
  EXPECT_EQ(record.engine_clock, 180000);
  EXPECT_EQ(record.opponent_clock, 180000);
  EXPECT_EQ(record.moves_to_control, 60);
  EXPECT_EQ(record.second_control_moves, 30);
  EXPECT_EQ(record.second_control_time, 90000);
  EXPECT_EQ(record.move_number, 1);
  for (int zero : {(int)record.stop_now, (int)record.stop_on_time, (int)record.quit_threads, (int)record.thinking,
                   (int)record.pondering, (int)record.puzzling, (int)record.hash_age, (int)record.engine_side,
                   record.clock_increment, record.sudden_death, record.operator_time, record.surplus_threshold,
                   (int)record.draw_score[0], (int)record.draw_score[1], record.moves_since_book,
                   record.timebook_percent, record.timebook_span, (int)record.initialized_threads})
    EXPECT_EQ(zero, 0);
}

TEST(CommandLinePasses, PathAndLogWordsRunFirst) {
  struct Case {
    const char* word;
    bool first;
    bool second;
  };
  const Case cases[] = {
      {"logpath=/tmp", true, false}, {"bookpath=x", true, false}, {"log=50", true, true},
      {"hash=64M", false, true},     {"c", false, false},         {"C", false, true},
      {"xboard", false, true},       {"Path", false, true},       {"cc", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunsInFirstPass(c.word), c.first) << c.word;
    EXPECT_EQ(RunsInSecondPass(c.word), c.second) << c.word;
  }
}

class BookDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    dir_ = fs::temp_directory_path() / ("tolvar-books-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    std::strcpy(saved_, bookpath);
    CopyBounded(bookpath, kPathSize, dir_.c_str());
  }
  void TearDown() override {
    for (FILE** file : {&book_file, &books_file, &bookc_file})
      if (*file != nullptr) std::fclose(*file);
    book_file = books_file = bookc_file = start_book_file = nullptr;
    std::strcpy(bookpath, saved_);
    fs::remove_all(dir_);
  }
  void WriteBook(const std::string& name, std::string bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
  // Opens the books as start-up does and returns what was printed.
  std::string Open() {
    testing::internal::CaptureStdout();
    OpenBookFiles();
    CheckBookVersion();
    return testing::internal::GetCapturedStdout();
  }

  fs::path dir_;
  char saved_[kPathSize];
};

TEST_F(BookDirectory, MissingBooksAreReportedInOrder) {
  std::string d = dir_.string();
  EXPECT_EQ(Open(), "unable to open book file [" + d + "/book.bin].\nbook is disabled\nunable to open book file [" + d +
                        "/books.bin].\n");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(start_book_file, nullptr);
}

TEST_F(BookDirectory, VersionWordDecidesWhetherBookBinIsUsed) {
  struct Case {
    std::string tail;  // the last bytes of book.bin
    bool accepted;
  };
  const Case cases[] = {
      {std::string("\x11\x00\x14\x00", 4), true},   // 20.17
      {std::string("\x10\x00\x14\x00", 4), false},  // 20.16
      {std::string("\x00\x00\x15\x00", 4), true},   // 21.0
      {std::string("\x01\x00\x16\x00", 4), true},   // 22.1
      {std::string("\x63\x00\x13\x00", 4), false},  // 19.99
      {std::string("\x11\x00\x14", 3), false},      // too short for a version word
      {std::string(), false},
  };
  for (const Case& c : cases) {
    WriteBook("book.bin", std::string(32, 'b') .substr(0, c.tail.size() >= 4 ? 32 : 0) + c.tail);
    WriteBook("books.bin", "start");
    std::string printed = Open();
    EXPECT_EQ(book_file != nullptr, c.accepted) << printed;
    EXPECT_EQ(books_file != nullptr, c.accepted);
    EXPECT_EQ(start_book_file, books_file);
    EXPECT_EQ(printed.find("ERROR!  book.bin not made by version 20.17 or later") != std::string::npos, !c.accepted);
    TearDown();
    SetUp();
  }
}

TEST_F(BookDirectory, ComputerBookIsAnnouncedAndKeptWhenBookBinIsRefused) {
  WriteBook("book.bin", std::string("\x10\x00\x14\x00", 4));
  WriteBook("bookc.bin", "c");
  std::string printed = Open();
  EXPECT_NE(printed.find("found computer opening book file [" + dir_.string() + "/bookc.bin].\n"), std::string::npos);
  EXPECT_EQ(book_file, nullptr);
  EXPECT_NE(bookc_file, nullptr);
}

TEST_F(BookDirectory, ReadOnlyBookBinIsMarkedSoLearningNeverWritesIt) {
  WriteBook("book.bin", std::string("\x11\x00\x14\x00", 4));
  fs::permissions(dir_ / "book.bin", fs::perms::owner_read);
  if (FILE* probe = std::fopen((dir_ / "book.bin").c_str(), "rb+")) {
    std::fclose(probe);
    GTEST_SKIP() << "running with rights that ignore file modes";
  }
  std::string printed = Open();
  EXPECT_NE(printed.find("for \"write\".\nlearning is disabled\n"), std::string::npos);
  EXPECT_NE(book_file, nullptr);
  EXPECT_EQ(book_read_only, 1);
}

}  // namespace
