// The mask and log rule of masked output, the diagnostic printers and the
// colour switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/output.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Rewinding comes first because the writes left the position at the end, and C requires a
// repositioning or flush when an update stream goes from writing to reading. The character is held
// as an int so that a byte 0xff is not taken for EOF.
std::string ReadAll(FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// One row: the mask of the line, the three shared values in force while it is printed, and whether
// the line must reach the console and the log. The two outcomes are separate: 0x100 against flags
// 0xcff shares no bit, so nothing is shown, yet the line is logged.
struct MaskCase {
  int mask;
  int flags;
  int time_limit;
  int engine_clock;
  bool shown;
  bool logged;
};

// A line is shown when mask and flags share a bit: 6 and 0x004 share 4. In these rows the log is
// skipped only when the limit is below 100 and the clock is at most 6000: limit 99 with clock 6000
// skips it, while limit 100 or clock 6001 logs. PRINT_ALWAYS passes both rules.
TEST(PrintMasked, ShowsBySharedBitAndLogsByTheClockRule) {
  InitTestEnvironment();
  const MaskCase cases[] = {
      {0x100, 0xcff, 100, 180000, false, true},  // DISPLAY_NODES is off by default
      {0x200, 0xcff, 100, 180000, false, true},
      {0x020, 0xcff, 100, 180000, true, true},
      {0x080, 0xcff, 100, 180000, true, true},
      {0x080, 0xc7f, 100, 180000, false, true},  // "nogeneral": still logged
      {0x080, 0xcff, 99, 6000, true, false},
      {0x080, 0xcff, 100, 6000, true, true},
      {0x080, 0xcff, 99, 6001, true, true},
      {PRINT_ALWAYS, 0xcff, 0, 0, true, true},
      {4094, 0xcff, 99, 6000, true, false},
      {4094, 0xcff, 99, 6001, true, true},
      {6, 0x004, 99, 0, true, false},            // combined bits share one
      {PRINT_ALWAYS, 0x000, 99, 0, true, true},  // protocol answers always show
  };
  // These values are global to the test process, so they are put back at the end. The checks in
  // between are EXPECT, which do not leave the test early and so cannot skip the restoring.
  int saved_flags = shared->display_flags;
  int saved_limit = shared->time_limit;
  int saved_clock = shared->engine_clock;
  for (const MaskCase& c : cases) {
    shared->display_flags = c.flags;
    shared->time_limit = c.time_limit;
    shared->engine_clock = c.engine_clock;
    // A new temporary file for each row keeps the text of earlier rows out of the comparison.
    log_file = std::tmpfile();
    testing::internal::CaptureStdout();
    PrintMasked(c.mask, "line %d %s\n", 7, "x");
    std::string shown = testing::internal::GetCapturedStdout();
    std::string logged = ReadAll(log_file);
    std::fclose(log_file);
    // Clearing the pointer leaves no closed stream behind, and the check after the loop depends on
    // it being null.
    log_file = nullptr;
    EXPECT_EQ(shown, c.shown ? "line 7 x\n" : "") << "mask " << c.mask << " flags " << c.flags;
    EXPECT_EQ(logged, c.logged ? "line 7 x\n" : "") << "mask " << c.mask << " limit " << c.time_limit;
  }
  // Without a log file nothing fails and the console still gets the line.
  shared->display_flags = 0xcff;
  testing::internal::CaptureStdout();
  PrintMasked(PRINT_ALWAYS, "no log\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no log\n");
  shared->display_flags = saved_flags;
  shared->time_limit = saved_limit;
  shared->engine_clock = saved_clock;
}

TEST(PrintBitboardPair, RanksFromEightDownAndFilesFromHToA) {
  testing::internal::CaptureStdout();
  // Bit 63 must come out as the first square of the first row and bit 0 as the last square of the
  // last row. One bit on each board also shows that the first argument is printed on the left.
  PrintBitboardPair(1ull, 1ull << 63);
  std::string out = testing::internal::GetCapturedStdout();
  std::string empty = "- - - - - - - - ";
  std::string expected;
  expected += empty + "    " + "X - - - - - - - " + "\n";
  for (int i = 0; i < 6; i++) expected += empty + "    " + empty + "\n";
  expected += "- - - - - - - X " + std::string("    ") + empty + "\n";
  EXPECT_EQ(out, expected);
}

TEST(PrintMoveFields, PrintsTheFiveFieldsOfTheMoveWord) {
  InitTestEnvironment();
  testing::internal::CaptureStdout();
  PrintMoveFields("move=", 0);
  // The captured piece is added from bit 15 and the promotion from bit 18. The value 5 needs three
  // bits, so it fills the captured field right up to the next one.
  PrintMoveFields("move=", MakeMove(12, 28, 1) | (5u << 15) | (5u << 18));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "move=  piece=0, from=0, to=0, captured=0, promote=0\n"
            "move=  piece=1, from=12, to=28, captured=5, promote=5\n");
}

TEST(ConsoleColors, ReturnEmptyTextAndStayOffOutsideATerminal) {
  testing::internal::CaptureStdout();
  // The texts from before and after ansi is cleared are joined, so one comparison covers all four
  // calls.
  std::string texts = std::string(ConsoleHighlightColors()) + ConsoleNormalColors();
  ansi = 0;
  texts += std::string(ConsoleHighlightColors()) + ConsoleNormalColors();
  ansi = 1;
  EXPECT_EQ(texts, "");
  // Captured output is not a terminal: no colour sequences in it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A full disk: the first failed log write is said on the console, the log
// is given up, and nothing is said again for the lines after it.
TEST(PrintMasked, AFailedLogWriteIsSaidOnceAndEndsTheLog) {
  InitTestEnvironment();
  // This Linux device opens normally but fails writes with "No space left on device".
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::snprintf(log_filename, kFileNameSize, "%s", "log.full");
  log_file = full;
  testing::internal::CaptureStdout();
  PrintMasked(PRINT_ALWAYS, "first\n");
  PrintMasked(PRINT_ALWAYS, "second\n");
  LogOnly("only for the log\n");
  std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(shown, "first\nERROR.  unable to write log.full: No space left on device\n"
                   "the game log is not written any more.\nsecond\n");
  EXPECT_EQ(log_file, nullptr);
  // The name is global too, so it is emptied for the tests that follow.
  log_filename[0] = '\0';
}

TEST(CloseWrittenFile, SaysWhatFailedAndReportsIt) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStdout();  // flushes every stream: before the write
  // The few bytes fit in the stream's buffer, so the device's error appears only when closing
  // flushes them.
  std::fputs("some text", full);
  EXPECT_FALSE(CloseWrittenFile(full, "out.pgn"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR.  unable to write out.pgn: No space left on device\n");
  FILE* fine = std::tmpfile();
  testing::internal::CaptureStdout();
  std::fputs("some text", fine);
  EXPECT_TRUE(CloseWrittenFile(fine, "tmp"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
