// The text forms of times, scores and counts, one table per formatter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/text_forms.h"

namespace {

// Times count hundredths of a second. Below 6000 the text is seconds and hundredths; from 6000 it
// is minutes and seconds with the hundredths cut, so 6099 is still 1:00. 365432 is 3654 whole
// seconds, hence 60:54. The largest value outgrows the padded width and must not be shortened.
TEST(TextForms, TimeWide) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "  0.00"},     {1, "  0.01"},      {5999, " 59.99"},     {6000, "  1:00"},
      {6099, "  1:00"},  {6100, "  1:01"},   {365432, " 60:54"},   {4294967295u, "715827:52"},
  };
  for (auto [time, text] : cases) EXPECT_STREQ(FormatTimeWide(time), text) << time;
}

TEST(TextForms, TimeCompact) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0.00"}, {599, "5.99"}, {5999, "59.99"}, {6000, "1:00"}, {365432, "60:54"}, {4294967295u, "715827:52"},
  };
  for (auto [time, text] : cases) EXPECT_STREQ(FormatTimeCompact(time), text) << time;
}

// With wtm 0 the sign is turned round before printing: 25 becomes -0.25 and -150 becomes 1.50.
struct ScoreCase {
  int32_t score;
  int32_t wtm;
  const char* wide;
  const char* compact;
};

// Mate texts begin at 32468, and the number is half the distance to 32768: 300 / 2 gives Mat150, 4
// / 2 gives Mat02. 32766 and -32767 are written as Mate without a number, and beyond 32768 either
// way the text is infinity.
TEST(TextForms, Scores) {
  const ScoreCase cases[] = {
      {25, 1, "   0.25", "+0.25"},         {25, 0, "  -0.25", "-0.25"},
      {0, 1, "   0.00", "+0.00"},          {0, 0, "   0.00", "+0.00"},
      {-150, 0, "   1.50", "+1.50"},       {32467, 1, " 324.67", "+324.67"},
      {-32467, 1, "-324.67", "-324.67"},   {32468, 1, "  Mat150", "Mat150"},
      {32766, 1, "   Mate", "Mate"},       {32766, 0, "  -Mate", "-Mate"},
      {-32767, 1, "  -Mate", "-Mate"},     {-32767, 0, "   Mate", "Mate"},
      {32764, 1, "  Mat02", "Mat02"},      {32764, 0, " -Mat02", "-Mat02"},
      {-32765, 1, " -Mat01", "-Mat01"},    {-32765, 0, "  Mat01", "Mat01"},
      {32768, 1, "  Mat00", "Mat00"},      {32767, 1, "  Mat00", "Mat00"},
      {-32768, 1, " -Mat00", "-Mat00"},    {32769, 1, " +infnty", "+infnty"},
      {-32769, 1, " -infnty", "-infnty"},  {32769, 0, " -infnty", "-infnty"},
      {-32769, 0, " +infnty", "+infnty"},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_STREQ(FormatScoreWide(c.score, c.wtm), c.wide) << c.score << " wtm " << c.wtm;
    EXPECT_STREQ(FormatScoreCompact(c.score, c.wtm), c.compact) << c.score << " wtm " << c.wtm;
  }
}

// Thousands are cut, so 999999 is 999K, while millions are rounded to one decimal, so 4294967295
// is 4295.0M. The halfway count 1050000 must give 1.0M, which a change of arithmetic type could
// alter.
TEST(TextForms, KiloMega) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},        {1000, "1K"},         {999999, "999K"},
      {1000000, "1.0M"},  {1234567, "1.2M"},   {1050000, "1.0M"},    {4294967295u, "4295.0M"},
  };
  for (auto [count, text] : cases) EXPECT_STREQ(FormatKiloMega(count), text) << count;
}

// All three pointers are taken before the first is compared, so a buffer shared between formatters
// would fail here.
TEST(TextForms, EachFormatterKeepsItsOwnBuffer) {
  const char* time = FormatTimeWide(6000);
  const char* score = FormatScoreWide(25, 1);
  const char* count = FormatKiloMega(1000);
  EXPECT_STREQ(time, "  1:00");
  EXPECT_STREQ(score, "   0.25");
  EXPECT_STREQ(count, "1K");
  // The same formatter twice: the later text in both places.
  const char* first = FormatTimeCompact(100);
  // The result is dropped on purpose: the call overwrites the text behind the earlier pointer, so
  // a caller needing two times must copy the first.
  FormatTimeCompact(200);
  EXPECT_STREQ(first, "2.00");
}

}  // namespace
