// The texts of the book move choice, character for character: annotation
// fields, playability, both tables, the move lists, the kibitz text (and its
// bound), the book line and the non-book line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/book_tables.h"
#include "book/book_test_helpers.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// In two's complement -4 holds every bit but the lowest two, and 3 holds just those two. A move
// flagged 2 | 4 therefore meets both masks, and the reject mask wins: Nf3 shows N in the tables
// below.
constexpr BookMasks kDefaultMasks{-4, 3};

struct BookTablesTest : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    // The display flags live in shared state that outlasts a test, so they are saved before being
    // set and put back in TearDown.
    saved_flags = shared->display_flags;
    shared->display_flags = DISPLAY_GENERAL;
  }
  void TearDown() override { shared->display_flags = saved_flags; }
  int32_t saved_flags = 0;
};

// The field is padded to two characters so that table columns line up, while the mark has no
// padding for use inside running text. Bits 32, 64 and 128 give no annotation. With several bits
// set the lowest decides: 24 is 8 | 16 and reads as "!", not "!!".
TEST_F(BookTablesTest, AnnotationFieldsFollowTheLowestBit) {
  const struct {
    int32_t flags;
    const char* field;
    const char* mark;
  } cases[] = {{0, "  ", ""},     {128, "  ", ""},     {1, "??", "??"}, {2, "? ", "?"},  {4, "= ", "="},
               {8, "! ", "!"},    {16, "!!", "!!"},    {2 | 4, "? ", "?"}, {24, "! ", "!"}, {31 | 224, "??", "??"}};
  for (const auto& t : cases) {
    EXPECT_STREQ(AnnotationField(t.flags), t.field) << t.flags;
    EXPECT_STREQ(AnnotationMark(t.flags), t.mark) << t.flags;
  }
}

TEST_F(BookTablesTest, PlayabilityDiffersBetweenTheTables) {
  // Accepting 128 alone keeps the other reasons apart: flags 8 and 32 and a percent of 40 lie
  // outside the accept mask, so those cases pass or fail on their own rule.
  const BookMasks white_won{128, 3};
  const struct {
    const char* what;
    BookCandidate c;
    int wtm;
    BookMasks masks;
    bool screening, choice;
  } cases[] = {
      {"accepted", TestCandidate("a", 128, 1, 0, 0, 0, 0), 1, white_won, true, true},
      {"accepted but rejected", TestCandidate("b", 2 | 128, 1, 0, 0, 0, 0), 1, white_won, false, false},
      {"a start-book percent counts when screening", TestCandidate("c", 0, 1, 0, 0, 40, 0), 1, white_won, true, false},
      {"a ! counts when screening", TestCandidate("d", 8, 1, 0, 0, 0, 0), 1, white_won, true, false},
      {"the mover's win counts in both", TestCandidate("e", 32, 1, 0, 0, 0, 0), 0, white_won, true, true},
      {"the other side's win counts in neither", TestCandidate("f", 32, 1, 0, 0, 0, 0), 1, white_won, false, false},
      {"the accept mask takes what it holds", TestCandidate("g", 4, 1, 0, 0, 0, 0), 1, BookMasks{4, 3}, true, true},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(ScreeningPlayable(t.c, t.wtm, t.masks), t.screening) << t.what;
    EXPECT_EQ(ChoicePlayable(t.c, t.wtm, t.masks), t.choice) << t.what;
  }
}

TEST_F(BookTablesTest, ScreeningAndChoiceTablesGolden) {
  // Scores and learned values are in hundredths, and the score is printed with its sign turned: 35
  // becomes -0.35 and -80 learned becomes -0.80. A score of 0 must print as 0.00, without a minus
  // sign. 17.25 is exact in binary, so one decimal rounds the tie to the even digit, 17.2.
  const std::vector<BookCandidate> c{TestCandidate("e4", 128 | 64 | 32, 60, 150, 35, 0, 12345.6f),
                                     TestCandidate("Nf3", 128 | 2 | 4, 30, -80, -12, 0, 4.0f),
                                     TestCandidate("c4", 128 | 8, 10, 0, 0, 25, 17.25f)};
  testing::internal::CaptureStdout();
  PrintScreeningTable(c.data(), 3, 100, 0, kDefaultMasks);
  PrintChoiceTable(c.data(), 3, 100, 0, kDefaultMasks);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  after screening, the following moves can be played\n"
            "  move     played    %  score    learn    sortv   P%  P\n"
            "    e4         60   60  -0.35     1.50   12345.6   0  Y\n"
            "   Nf3?        30   30   0.12    -0.80       4.0   0  N\n"
            "    c4!        10   10   0.00     0.00      17.2  25  Y\n"
            "  move     played    %  score     sortv  P%  P\n"
            "    e4         60   60  -0.35   12345.6   0  Y\n"
            "   Nf3?        30   30   0.12       4.0   0  N\n"
            "    c4!        10   10   0.00      17.2  25  Y\n");
}

TEST_F(BookTablesTest, MoveListsAndLines) {
  const std::vector<BookCandidate> c{TestCandidate("e4", 128 | 16, 3, 0, 0, 0, 9.0f), TestCandidate("d4", 128, 1, 0, 0, 0, 3.0f)};
  testing::internal::CaptureStdout();
  PrintBookMoves(c.data(), 2);
  PrintConsideredMoves(c.data(), 1);
  // The share is the count over the total, 3 of 4 being 75%. The mask -4 contains 16, so "!!" is
  // kept here.
  PrintBookLine(c[0], 4, -4, "e5");
  PrintBookLine(c[0], 4, 128, nullptr);  // the mask lacks "!!": no mark
  PrintBookLine(c[1], 0, -4, nullptr);   // a total of 0 counts as 1
  PrintNonBookLine();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "               book moves {e4, d4}\n"
            "               moves considered {e4}\n"
            "               book   0.0s     75%    e4!! e5\n"
            "               book   0.0s     75%    e4\n"
            "               book   0.0s    100%    d4\n"
            "               moves considered {only non-book moves}\n");
}

TEST_F(BookTablesTest, KibitzTextListsThePercentagesAndStaysInItsBuffer) {
  const std::vector<BookCandidate> c{TestCandidate("e4", 128, 3, 0, 0, 0, 0), TestCandidate("d4", 128, 1, 0, 0, 0, 0)};
  char text[512];
  BuildBookKibitz(text, sizeof text, c.data(), 2, 4);
  EXPECT_STREQ(text, "book moves (e4 75%, d4 25%)\n");
  // The buffer still holds the previous text, so this also shows that an empty list overwrites it
  // instead of leaving it alone.
  BuildBookKibitz(text, sizeof text, c.data(), 0, 4);
  EXPECT_STREQ(text, "");

  // Two hundred candidates do not fit in 512 bytes: the text stops adding
  // items, ends properly and never runs past the buffer.
  std::vector<BookCandidate> many(kMaxBookCandidates, TestCandidate("Qxh8+", 128, 1, 0, 0, 0, 0));
  // The eight extra bytes are a guard: the builder is told 512, so index 512 is the first byte it
  // must leave as 'x'.
  char bounded[512 + 8];
  std::memset(bounded, 'x', sizeof bounded);
  BuildBookKibitz(bounded, 512, many.data(), kMaxBookCandidates, kMaxBookCandidates);
  const std::string kibitz(bounded);
  EXPECT_LT(kibitz.size(), 512u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. One game in two hundred prints as 0%.
  EXPECT_EQ(kibitz.rfind("book moves (Qxh8+ 0%, Qxh8+ 0%", 0), 0u);
  // The ending shows that the last item was added whole and that no separator was left before the
  // closing bracket.
  EXPECT_EQ(kibitz.substr(kibitz.size() - 5), " 0%)\n");
  EXPECT_EQ(bounded[512], 'x');
}

}  // namespace
