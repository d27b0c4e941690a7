// Display, output and console settings: the display option words in their
// comparison order with their messages and bits, the listing of the bits
// that are set, the board diagram, and the small on/off settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/input.h"
#include "base/output.h"
#include "board/display.h"
#include "board/san_write.h"
#include "command_fixture.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {


// Runs the display and console commands through RunLine and checks the printed text together with
// the global each one changes. Most of the display tests work on the bits of
// shared->display_flags, which decide what is shown and, through the general bit, whether a
// confirmation is printed at all. The settings outlive a test, so the fixture sets the flags
// before each one and returns the flags and the console settings to fixed values afterwards.
class DisplayCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    // 0xcff has bits 0 to 7, 10 and 11 set and bits 8 and 9 clear, so a test can see the low eight
    // being cleared and the other two being set.
    shared->display_flags = 0xcff;
  }
  void TearDown() override {
    shared->display_flags = 0xcff;
    long_output = 0;
    ansi = 1;
    line_length = 80;
    alarm_char = 7;
    batch_mode = 0;
    speech = 0;
  }
};

TEST_F(DisplayCommandTest, OptionWordsSetOrClearTheirBit) {
  struct Case {
    const char* word;
    int flags;  // from 0xcff
    const char* message;
  };
  // A shortened word takes the first option it fits, so the comparison order shows: "n" is notime,
  // and "move" is movenum while "moves" is an option of its own. "nodes" starts with "no" but is
  // not a negation: it sets bit 8, turning 0xcff into 0xdff. "nostats" clears bit 3, giving 0xcf7.
  const Case cases[] = {
      {"time", 0xcff, "display time for moves played in game.\n"},
      {"notime", 0xcfe, "don't display time for moves played in game.\n"},
      {"n", 0xcfe, "don't display time for moves played in game.\n"},
      {"nochanges", 0xcfd, "don't display PV each time it changes.\n"},
      {"novariation", 0xcfb, "don't display PV at end of each iteration.\n"},
      {"nostats", 0xcf7, "don't.display statistics at end of each search.\n"},
      {"noextstats", 0xcef, "don't display extended statistics at end of each search.\n"},
      {"move", 0xcff, "display move numbers in variations.\n"},
      {"nomovenum", 0xcbf, "don't display move numbers in variations.\n"},
      {"moves", 0xcff, "display ply-1 moves as they are searched.\n"},
      {"nomoves", 0xcdf, "don't display ply-1 moves as they are searched.\n"},
      {"nodes", 0xdff, "display ply-1 node counts after each iteration.\n"},
      {"ply1", 0xeff, "display ply-1 moves/evaluations.\n"},
      {"s", 0xcff, "display statistics at end of each search.\n"},
      {"v", 0xcff, "display PV at end of each iteration.\n"},
      {"e", 0xcff, "display extended statistics at end of each search.\n"},
      {"foo", 0xcff, ""},
  };
  for (const Case& c : cases) {
    // Set again for each row, or a bit cleared by one word would still be missing in the next.
    shared->display_flags = 0xcff;
    EXPECT_EQ(RunLine(std::string("display ") + c.word), c.message) << c.word;
    EXPECT_EQ(shared->display_flags, c.flags) << c.word;
  }
}

TEST_F(DisplayCommandTest, ClearingKeepsOnlyTheTwelveLowBits) {
  // Bits 12 and 13 lie above the twelve that survive clearing: "notime" turns 0x3cff into 0xcfe.
  // Setting a bit leaves the high ones alone, so "time" keeps 0x3cff.
  shared->display_flags = 0x3cff;
  RunLine("display notime");
  EXPECT_EQ(shared->display_flags, 0xcfe);
  shared->display_flags = 0x3cff;
  RunLine("display time");
  EXPECT_EQ(shared->display_flags, 0x3cff);
}

TEST_F(DisplayCommandTest, TheGeneralBitHidesItsOwnMessage) {
  // The general bit is 0x80, and it is tested after the change: switching it off silences its own
  // confirmation, and switching it on shows it.
  EXPECT_EQ(RunLine("display nogeneral"), "");
  EXPECT_EQ(shared->display_flags, 0xc7f);
  // Silent, but still carried out: the time bit cleared here is why the last value is 0xcfe and
  // not 0xcff.
  EXPECT_EQ(RunLine("display notime"), "");
  EXPECT_EQ(RunLine("display general"), "display informational messages.\n");
  EXPECT_EQ(shared->display_flags, 0xcfe);
}

TEST_F(DisplayCommandTest, StarListsTheBitsThatAreSet) {
  EXPECT_EQ(RunLine("display *"),
            "display time for moves\n"
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n");
  // The general bit is off in this value, yet the list is printed: an explicit request does not
  // depend on it.
  shared->display_flags = 0x300 | DISPLAY_TIME;
  EXPECT_EQ(RunLine("display *"),
            "display time for moves\ndisplay ply-1 node counts every iteration.\n"
            "display ply-1 moves and evaluations.\n");
  // Bits 10 and 11 have no line in the list, so with only these set nothing is printed.
  shared->display_flags = 0xc00;
  EXPECT_EQ(RunLine("display *"), "");
}

TEST_F(DisplayCommandTest, DisplayAloneDrawsTheGamePosition) {
  position_copy = RootRecord()->pos;
  // PrintBoard writes to a FILE, so the expected text goes through a temporary file and is read
  // back from its start.
  FILE* expected_file = std::tmpfile();
  PrintBoard(expected_file, &position_copy);
  std::rewind(expected_file);
  std::string expected;
  for (int c = std::fgetc(expected_file); c != EOF; c = std::fgetc(expected_file)) expected += static_cast<char>(c);
  std::fclose(expected_file);
  // Without this check, two empty texts would compare equal and the test would pass with no board
  // drawn.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(RunLine("display"), expected);
}

TEST_F(DisplayCommandTest, OutputChoosesTheNotation) {
  struct Case {
    const char* line;
    int long_form;
    const char* printed;
  };
  // An unknown word prints the usage and then the notation in force without changing it. It is
  // therefore tried once after "long" and once after "short"; with no word at all only the usage
  // appears.
  const Case cases[] = {
      {"output long", 1, "output moves in long algebraic format\n"},
      {"output medium", 1, "usage:  output long|short\noutput moves in long algebraic format\n"},
      {"output short", 0, "output moves in short algebraic format\n"},
      {"output medium", 0, "usage:  output long|short\noutput moves in short algebraic format\n"},
      {"output", 0, "usage:  output long|short\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_EQ(long_output, c.long_form) << c.line;
  }
}

TEST_F(DisplayCommandTest, ConsoleSwitches) {
  struct Case {
    const char* line;
    const char* printed;
  };
  // The two unknown words differ: "ansi maybe" is silent, while "alarm loud" prints the usage. The
  // settings carry over from row to row, and the checks below see that neither word undid the
  // "off" before it.
  const Case cases[] = {
      {"ansi off", ""},
      {"ansi maybe", ""},
      {"ansi", "usage:  ansi on|off\n"},
      {"alarm off", ""},
      {"alarm loud", "usage:  alarm on|off\n"},
      {"alarm", "usage:  alarm on|off\n"},
      {"batch on", ""},
      {"batch", "usage:  batch on|off\n"},
      {"batch yes", "usage:  batch on|off\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
  EXPECT_EQ(ansi, 0);
  EXPECT_EQ(alarm_char, 0);
  EXPECT_EQ(batch_mode, 1);
  RunLine("ansi on");
  RunLine("alarm on");
  RunLine("batch off");
  EXPECT_EQ(ansi, 1);
  EXPECT_EQ(alarm_char, 7);
  EXPECT_EQ(batch_mode, 0);
}

TEST_F(DisplayCommandTest, LineLengthIsSetOrShown) {
  // SetUp does not set line_length, so the 80 is the starting value or the one TearDown put back.
  EXPECT_EQ(RunLine("linelength"), "line length set to 80.\n");
  EXPECT_EQ(RunLine("linelength 100"), "line length set to 100.\n");
  // A second argument rejects the whole line, so the 60 is not stored and the length stays 100.
  EXPECT_EQ(RunLine("linelength 60 2"), "usage:  linelength <n>\n");
  EXPECT_EQ(line_length, 100);
}

TEST_F(DisplayCommandTest, SpeechIsAlwaysConfirmed) {
  shared->display_flags = DISPLAY_TIME;  // no general messages: the confirmation is always shown
  // An unknown word changes nothing and reports the current state, which is why it is tried with
  // speech off and again with speech on.
  EXPECT_EQ(RunLine("speech maybe"), "Audio output disabled\n");
  EXPECT_EQ(RunLine("speech on"), "Audio output enabled\n");
  EXPECT_EQ(speech, 1);
  EXPECT_EQ(RunLine("speech maybe"), "Audio output enabled\n");
  EXPECT_EQ(RunLine("speech off"), "Audio output disabled\n");
  EXPECT_EQ(RunLine("speech"), "usage:  speech on|off\n");
  EXPECT_EQ(speech, 0);
}

}  // namespace
