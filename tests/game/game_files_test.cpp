// Numbering of the log and game-record pair, the fixed 10-byte records, the
// pass record, and the snapshot that a new game restores.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text_forms.h"
#include "commands/pass_move.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Points logpath at a directory of its own for each test and sets log_number to 0, so that
// FindFreeLogNumber starts from 1 and meets just the files made with Touch. Both are globals, so
// TearDown puts them back; otherwise later tests would look in a directory that has been removed.
class LogDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tolvar-logs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::strcpy(saved_logpath_, logpath);
    CopyBounded(logpath, kPathSize, dir_.c_str());
    log_number = 0;
  }
  void TearDown() override {
    std::strcpy(logpath, saved_logpath_);
    log_number = 0;
    fs::remove_all(dir_);
  }
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  fs::path dir_;
  char saved_logpath_[kPathSize];
};

TEST_F(LogDirectory, FirstFreeNumberSkipsLogAndGameFiles) {
  Touch("log.001");
  Touch("log.002");
  Touch("game.003");
  Touch("log.005");
  // Number 3 is skipped although only its game file exists, because a log and its game record
  // share one number. No file is made for 4, yet the next call does not return it again: the
  // search goes on from log_number.
  EXPECT_EQ(FindFreeLogNumber(), 4);
  // Later numbers follow on, still never over an existing file.
  EXPECT_EQ(FindFreeLogNumber(), 6);
  EXPECT_EQ(FindFreeLogNumber(), 7);
}

TEST_F(LogDirectory, APresetNumberIsUsedUnlessItsFilesExist) {
  log_number = 50;
  // A preset number is itself the first candidate. The next call starts one above it, finds 51
  // taken by a game file and returns 52.
  EXPECT_EQ(FindFreeLogNumber(), 50);
  Touch("game.051");
  EXPECT_EQ(FindFreeLogNumber(), 52);
}

TEST_F(LogDirectory, NumbersGoOnPastThreeHundred) {
  for (int n = 1; n <= 300; n++) {
    char name[16];
    std::snprintf(name, sizeof name, "log.%03d", n);
    Touch(name);
  }
  EXPECT_EQ(FindFreeLogNumber(), 301);
}

TEST(GameRecords, TenBytesPerPlyAndPassRecords) {
  InitTestEnvironment();
  FILE* saved = history_file;
  history_file = std::tmpfile();
  int saved_wtm = game_wtm;
  int saved_move = shared->move_number;

  // The index is 2 * (move - 1), plus 1 for Black, so move 20 gives 38 and 39.
  EXPECT_EQ(GameRecordIndex(1, 1), 0);
  EXPECT_EQ(GameRecordIndex(1, 0), 1);
  EXPECT_EQ(GameRecordIndex(20, 1), 38);
  EXPECT_EQ(GameRecordIndex(20, 0), 39);

  WriteGameRecord(0, "e4");
  WriteGameRecord(1, "O-O-O");
  char word[16];
  ReadGameRecord(1, word, sizeof word);
  EXPECT_STREQ(word, "O-O-O");
  // Record 5 lies past the two written so far; reading it must empty the word, which still holds
  // O-O-O.
  ReadGameRecord(5, word, sizeof word);
  EXPECT_STREQ(word, "");

  // White to move at move 2 after e4 and O-O-O: White passes, Black to move.
  game_wtm = 1;
  shared->move_number = 2;
  // This pass goes into record 2, the index of move 2 for White. When the record just before the
  // side to move is already a pass, the call undoes that one instead of adding another.
  RecordPassMove();
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 2);
  ReadGameRecord(2, word, sizeof word);
  EXPECT_STREQ(word, "pass");
  // A second pass takes the first one back.
  RecordPassMove();
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 2);
  // Black passing moves the count on; taking it back moves it back.
  game_wtm = 0;
  // Black's pass at move 3 goes into record 5. Record 4 was never written, so there is no pass
  // before it to take back.
  shared->move_number = 3;
  RecordPassMove();
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 4);
  ReadGameRecord(5, word, sizeof word);
  EXPECT_STREQ(word, "pass");
  RecordPassMove();
  EXPECT_EQ(game_wtm, 0);
  EXPECT_EQ(shared->move_number, 3);

  // A stream must be repositioned between writing and reading. Each record is the text
  // right-aligned in nine columns plus a newline. Taking a pass back does not erase it, so record
  // 2 still reads "pass".
  std::rewind(history_file);
  char bytes[40] = {};
  size_t got = std::fread(bytes, 1, 30, history_file);
  EXPECT_EQ(std::string(bytes, got), "       e4\n    O-O-O\n     pass\n");

  std::fclose(history_file);
  history_file = saved;
  game_wtm = saved_wtm;
  shared->move_number = saved_move;
}

TEST(ResetForNewGame, RestoresTheSnapshotAndTheGameState) {
  InitTestEnvironment();
  FILE* saved_log = log_file;
  FILE* saved_history = history_file;
  resign_threshold = 9;
  book_width = 5;
  kibitz_level = 3;
  // Argument 1 saves the current settings as the snapshot; argument 0 further down brings them
  // back after they have been changed.
  ResetForNewGame(1);
  resign_threshold = 5;
  book_width = 1;
  kibitz_level = 0;
  force_mode = 1;
  game_wtm = 0;
  shared->move_number = 17;
  shared->engine_clock = 12;
  shared->opponent_clock = 34;
  shared->draw_score[1] = 8;
  game_over = 1;
  ponder_move = 99;
  game_has_moves = 0;  // no moves: the same file pair stays
  ResetForNewGame(0);
  EXPECT_EQ(resign_threshold, 9);
  EXPECT_EQ(book_width, 5);
  EXPECT_EQ(kibitz_level, 3);
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(game_wtm, 1);
  EXPECT_EQ(shared->move_number, 1);
  EXPECT_EQ(shared->engine_clock, shared->control_time);
  EXPECT_EQ(shared->opponent_clock, shared->control_time);
  EXPECT_EQ(shared->draw_score[1], 0);
  EXPECT_EQ(game_over, 0);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(log_file, saved_log);
  EXPECT_EQ(history_file, saved_history);
  EXPECT_EQ(RootRecord()->pos.board[4], 6);  // the White king is home again
  // The snapshot is taken again with kibitz_level 0, or later resets would bring back the 3.
  kibitz_level = 0;
  ResetForNewGame(1);
}

TEST(GameRecords, AFailedRecordWriteIsSaidOnce) {
  InitTestEnvironment();
  FILE* saved = history_file;
  // On Linux, writes to this device fail for lack of space. The message has to appear during
  // WriteGameRecord, so the failure must be noticed there and not first at fclose.
  history_file = std::fopen("/dev/full", "w+");
  ASSERT_NE(history_file, nullptr);
  std::snprintf(history_filename, kFileNameSize, "%s", "game.full");
  testing::internal::CaptureStdout();
  WriteGameRecord(0, "e4");
  WriteGameRecord(1, "e5");
  std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(shown, "ERROR.  unable to write game.full: No space left on device\n");
  std::fclose(history_file);
  history_file = saved;
}

}  // namespace
