// Command text helpers: word matching, character counts, colon times and the
// fixed-width size and clock texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/command_text.h"
#include "test_support.h"

namespace {

// Checks the small text helpers behind the commands by calling them directly, mostly from tables
// of input and expected result. The tables hold the edges: empty text, wrong characters, values at
// and just past a limit, and numbers too large for the integer type. Each table loop adds the
// input to a failed check, so the row can be found from the report.
TEST(MatchCommandPrefix, WordIsTheNameOrALeadingPartOfIt) {
  struct Case {
    const char* name;
    const char* word;
    int match;
  };
  const Case cases[] = {
      {"display", "disp", 1}, {"display", "display", 1}, {"display", "displays", 0},
      {"display", "Disp", 0}, {"display", "", 1},          {"display", "isp", 0},
      {"?", "?", 1},          {".", "..", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchCommandPrefix(c.name, c.word), c.match) << c.name << "/" << c.word;
}

TEST(CountCharacter, CountsEveryOccurrence) {
  // Eight ranks are parted by seven slashes.
  EXPECT_EQ(CountCharacter("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", '/'), 7);
  EXPECT_EQ(CountCharacter("", '/'), 0);
  EXPECT_EQ(CountCharacter("aaa", 'a'), 3);
}

TEST(ParseColonTime, FieldsMultiplyBySixtyUpToTheLimit) {
  InitTestEnvironment();
  struct Case {
    const char* text;
    int limit;
    int value;
    int messages;
  };
  // Each colon multiplies what was read so far by sixty: 1:02:03 is (1 * 60 + 2) * 60 + 3 = 3723.
  // Empty fields count as zero, so "5:" is 300. A wrong character gives one message and is
  // skipped, so "1.5" reads as 15. The value 90720000:0 is 5443200000, which wrapped to 32 bits
  // would be 1148232704 and pass the limit of 2000000000; it must give -1.
  const Case cases[] = {
      {"90", 1000, 90, 0},
      {"1:30", 1000, 90, 0},
      {"1:02:03", 10000, 3723, 0},
      {"5:", 1000, 300, 0},
      {"::5", 1000, 5, 0},
      {"", 1000, 0, 0},
      {"1.5", 1000, 15, 1},
      {"-2x", 1000, 2, 2},
      // Above the limit, however it is reached: -1, never an overflow.
      {"1000", 1000, 1000, 0},
      {"1001", 1000, -1, 0},
      {"16:41", 1000, -1, 0},
      {"6666666666666666666666", 1000, -1, 0},
      {"90720000:0", 2000000000, -1, 0},
      {"99999999:99999999:99999999", 2000000000, -1, 0},
      {"99999999999x:5", 1000, -1, 1},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    int value = ParseColonTime(c.text, c.limit);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(value, c.value) << c.text;
    std::string message = "illegal character in time, please re-enter\n";
    int messages = 0;
    // Counts the messages one by one, since "-2x" has to print the same text twice.
    for (size_t at = printed.find(message); at != std::string::npos; at = printed.find(message, at + 1)) messages++;
    EXPECT_EQ(messages, c.messages) << c.text;
  }
}

TEST(ReadBoundedInt, SignAndDigitsWithinTheRangeOnly) {
  struct Case {
    const char* text;
    int64_t low;
    int64_t high;
    bool read;
    int value;
  };
  // The result must fit an int whatever range the caller gives: 2147483648 is refused even with
  // INT64_MAX as the upper bound. A lone minus, a leading plus and trailing characters are refused
  // as well.
  const Case cases[] = {
      {"0", 0, 10, true, 0},
      {"10", 0, 10, true, 10},
      {"11", 0, 10, false, 7},
      {"-3", -5, 5, true, -3},
      {"-6", -5, 5, false, 7},
      {"-3", 0, 5, false, 7},
      {"", 0, 10, false, 7},
      {"-", -5, 5, false, 7},
      {"5x", 0, 10, false, 7},
      {"+5", 0, 10, false, 7},
      {"2147483647", 0, INT32_MAX, true, INT32_MAX},
      {"2147483648", 0, INT64_MAX, false, 7},
      {"-2147483647", INT32_MIN, 0, true, -INT32_MAX},
      {"99999999999999999999999", 0, INT64_MAX, false, 7},
  };
  for (const Case& c : cases) {
    // The 7 is a marker: when the read fails, the caller's variable must still hold it.
    int value = 7;
    EXPECT_EQ(ReadBoundedInt(c.text, c.low, c.high, &value), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(FormatSizeUnits, FiveWideWithKAndMSteps) {
  struct Case {
    uint64_t value;
    int base_1024;
    const char* text;
  };
  // The K rows drop the remainder, so 1536 shows as 1K. M appears for whole multiples: 3M plus 1K
  // stays 3073K, and 1999999 in steps of 1000 stays 1999K while 2000000 becomes 2M.
  const Case cases[] = {
      {1023, 1, " 1023"},        {1024, 1, "   1K"},  {1536, 1, "   1K"},   {49152, 1, "  48K"},
      {48ull << 20, 1, "  48M"}, {(3ull << 20) + 1024, 1, "3073K"},       {0, 1, "    0"},
      {999, 0, "  999"},         {1000, 0, "   1K"},  {1999999, 0, "1999K"}, {2000000, 0, "   2M"},
      {1500000, 0, "1500K"},     {1048576, 0, "1048K"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatSizeUnits(c.value, c.base_1024), c.text) << c.value;
}

TEST(FormatHoursMinutes, HoursAndMinutesWithinTheHour) {
  // An hour is 360000 units, so the time is in hundredths of a second. Minutes are cut off, not
  // rounded: 359999 is still 0:59. Hours are padded to three places.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "  0:00"}, {359999, "  0:59"}, {360000, "  1:00"}, {540000, "  1:30"}, {36000000, "100:00"},
  };
  for (auto [time, text] : cases) EXPECT_STREQ(FormatHoursMinutes(time), text) << time;
}

}  // namespace
