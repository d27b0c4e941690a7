// The rules of the book move choice on made-up candidate lists: learned
// values in centipawns, screening, sort values (with their exact mixed
// precision), the good-annotation bonus, the order, the narrowing steps, the
// width, the start-book weights and the weighted random pick.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "book/book_choice.h"
#include "book/book_test_helpers.h"

namespace {

constexpr int32_t kWhiteWon = BOOK_FLAG_WHITE_WON;

// Arguments left out are 0. Several tests use the count as a label, to tell which candidate ended
// up where after sorting or narrowing.
BookCandidate Candidate(int32_t flags, int32_t count, int32_t learn = 0, int32_t score = 0, int32_t percent = 0,
                        float sortv = 0.0f) {
  return TestCandidate("", flags, count, learn, score, percent, sortv);
}

// The 0.1 scales the score term: a full score share adds 100 points where a full frequency or
// learn share adds 1000.
constexpr BookWeights kNormalWeights{1.0f, 0.1f, 1.0f};

TEST(BookChoiceTest, LearnedValuesBecomeMoverCentipawnsRoundedHalfToEven) {
  // The second argument is 1 when White is to move. The stored value is from White's side, so
  // -0.80 is -80 for White and, two lines down, +80 for Black.
  EXPECT_EQ(LearnToCentipawns(-0.80f, 1), -80);
  EXPECT_EQ(LearnToCentipawns(-0.79f, 1), -79);
  EXPECT_EQ(LearnToCentipawns(-0.80f, 0), 80);
  EXPECT_EQ(LearnToCentipawns(0.125f, 1), 12);  // 12.5 goes to the even 12
  EXPECT_EQ(LearnToCentipawns(0.375f, 1), 38);  // 37.5 goes to the even 38
  EXPECT_EQ(LearnToCentipawns(0.0f, 0), 0);
  // A damaged record's value stays a number within range.
  EXPECT_EQ(LearnToCentipawns(std::numeric_limits<float>::quiet_NaN(), 1), 0);
  // The magnitude is held at 999999. In the next line the sign is turned for Black as well, so a
  // huge negative value ends at +999999.
  EXPECT_EQ(LearnToCentipawns(1e30f, 1), 999999);
  EXPECT_EQ(LearnToCentipawns(-1e30f, 0), 999999);
}

TEST(BookChoiceTest, LargestCountIgnoresRejectedCandidates) {
  std::vector<BookCandidate> c{Candidate(kWhiteWon, 40), Candidate(kWhiteWon | BOOK_FLAG_DUBIOUS, 90),
                               Candidate(kWhiteWon, 7)};
  // The 90 belongs to a ? candidate and is passed over, which leaves 40 as the largest.
  EXPECT_EQ(LargestUnrejectedCount(c.data(), 3), 40);
  c[0].flags |= BOOK_FLAG_DUBIOUS;
  c[2].flags |= BOOK_FLAG_DUBIOUS;
  // With no candidate left the result is the floor value -999999 and not 0, so a caller can tell
  // "none" from "never played".
  EXPECT_EQ(LargestUnrejectedCount(c.data(), 3), -999999);
}

// One candidate with the outcome wanted for it. book_random is 1 for random mode and 0 when the
// book moves are searched; rejected and preferred are read back from the flags after screening.
struct ScreenCase {
  const char* what;
  BookCandidate candidate;
  int wtm;
  int32_t book_random;
  bool rejected;
  bool preferred;
};

TEST(BookChoiceTest, ScreeningRejectsAndPrefersByTheRulesInOrder) {
  const ScreenCase cases[] = {
      {"learned -0.80 is rejected", Candidate(kWhiteWon, 50, -80), 1, 1, true, false},
      {"learned -0.79 stays", Candidate(kWhiteWon, 50, -79), 1, 1, false, false},
      {"learned -0.80 with a start-book percent stays", Candidate(kWhiteWon, 50, -80, 0, 10), 1, 1, false, true},
      {"learned -0.80 annotated ! stays", Candidate(kWhiteWon | BOOK_FLAG_GOOD, 50, -80), 1, 1, false, true},
      {"no win for the mover is rejected", Candidate(BOOK_FLAG_BLACK_WON | BOOK_FLAG_DRAWN, 50), 1, 1, true, false},
      {"a Black mover needs the Black win", Candidate(BOOK_FLAG_BLACK_WON, 50), 0, 1, false, false},
      {"no win but annotated !! stays", Candidate(BOOK_FLAG_BRILLIANT, 50), 1, 1, false, false},
      {"9 of 100 in random mode is rejected", Candidate(kWhiteWon, 9), 1, 1, true, false},
      {"10 of 100 in random mode stays", Candidate(kWhiteWon, 10), 1, 1, false, false},
      {"9 of 100 with the book searched stays", Candidate(kWhiteWon, 9), 1, 0, false, false},
      {"learned one pawn is preferred", Candidate(kWhiteWon, 50, 100), 1, 1, false, true},
      {"learned one pawn but ? is not preferred", Candidate(kWhiteWon | BOOK_FLAG_DUBIOUS, 50, 100), 1, 1, true,
       false},
      {"learned one pawn but rejected for no win", Candidate(BOOK_FLAG_DRAWN, 50, 100), 1, 1, true, false},
      {"a start-book percent is preferred", Candidate(0, 0, 0, 0, 40), 1, 1, false, true},
  };
  for (const ScreenCase& t : cases) {
    // Screening writes its verdict into the candidate's flags, and the table is const, so each
    // case works on a copy.
    BookCandidate c = t.candidate;
    // The 100 is the largest count in the list. In random mode a move needs a tenth of it: 10
    // stays, 9 goes. A start-book percent overrides the learned, win and count limits, as the last
    // case shows with count 0 and no win.
    ScreenCandidates(&c, 1, 100, t.wtm, t.book_random);
    EXPECT_EQ((c.flags & BOOK_FLAG_DUBIOUS) != 0, t.rejected) << t.what;
    // Preference is the ! flag alone. The !! case therefore expects false although its candidate
    // survives, and a rejected move is not given the flag even when it has learned a full pawn.
    EXPECT_EQ((c.flags & BOOK_FLAG_GOOD) != 0, t.preferred) << t.what;
  }
}

TEST(BookChoiceTest, RangeCoversOnlyUnrejectedCandidates) {
  std::vector<BookCandidate> c{Candidate(0, 1, -300, 500), Candidate(0, 1, 20, -10), Candidate(0, 1, 60, 30)};
  // The rejected candidate holds both the lowest learned value and the highest score; counting it
  // would stretch the ranges to -300..60 and -10..500.
  c[0].flags = BOOK_FLAG_DUBIOUS;
  const BookRange r = UnrejectedRange(c.data(), 3);
  EXPECT_EQ(r.learn_min, 20);
  EXPECT_EQ(r.learn_max, 60);
  EXPECT_EQ(r.score_min, -10);
  EXPECT_EQ(r.score_max, 30);
}

TEST(BookChoiceTest, SortValuesAddFrequencyLearnAndFlooredScoreRange) {
  std::vector<BookCandidate> c{Candidate(0, 50, 30, 10), Candidate(0, 99, 0, 0), Candidate(0, 0, 60, 20)};
  ComputeSortValues(c.data(), 3, 99, UnrejectedRange(c.data(), 3), kNormalWeights);
  // 1 + 0.5 * 1000 + 0.5 * 1000 + (10 / 50) * 1000 * 0.1: the 20-point
  // score range counts as 50.
  EXPECT_FLOAT_EQ(c[0].sortv, 1021.0f);
  // Frequency is count / (largest + 1), here 99 / 100, which gives 990. Learn and score sit at
  // their minimum and add nothing, so 1 + 990 = 991.
  EXPECT_FLOAT_EQ(c[1].sortv, 991.0f);
  // Never played, so no frequency part: 1 + 1000 for the top learned value + (20 / 50) * 1000 *
  // 0.1 = 40 makes 1041.
  EXPECT_FLOAT_EQ(c[2].sortv, 1041.0f);

  // Equal learn and score values add nothing.
  std::vector<BookCandidate> flat{Candidate(0, 1, 5, 5), Candidate(0, 3, 5, 5)};
  ComputeSortValues(flat.data(), 2, 3, UnrejectedRange(flat.data(), 2), kNormalWeights);
  // 1 + 1 / (3 + 1) * 1000 = 251. The learned range is zero here and must not be divided by.
  EXPECT_EQ(flat[0].sortv, 251.0f);
  EXPECT_EQ(flat[1].sortv, 751.0f);
}

TEST(BookChoiceTest, SortValueProductsAreFormedInDoublePrecision) {
  // 3 / 5 in single precision times 1000 times 0.2f, plus 1, kept in double
  // until stored: 121.00000762939453 (single-precision steps would give 121).
  BookCandidate c = Candidate(0, 3);
  BookWeights match = kNormalWeights;
  match.frequency = 0.2f;
  // Learn and score are 0, so the stored value is the frequency product plus 1 and shows its
  // rounding undisturbed.
  ComputeSortValues(&c, 1, 4, BookRange{}, match);
  EXPECT_EQ(c.sortv, 121.00000762939453f);
  EXPECT_NE(c.sortv, 121.0f);
}

TEST(BookChoiceTest, AnnotationBonusOnlyWhenSomeCandidateIsGood) {
  std::vector<BookCandidate> none{Candidate(0, 1, 0, 0, 0, 10), Candidate(BOOK_FLAG_BLUNDER, 1, 0, 0, 0, 20)};
  // Without a ! or !! in the list the whole step is skipped. Even the unmarked candidate, which
  // would get 4000 for being not bad, keeps its 10.
  AddAnnotationBonus(none.data(), 2);
  EXPECT_EQ(none[0].sortv, 10);
  EXPECT_EQ(none[1].sortv, 20);

  std::vector<BookCandidate> c{Candidate(BOOK_FLAG_GOOD, 1, 0, 0, 0, 10), Candidate(0, 1, 0, 0, 0, 20),
                               Candidate(BOOK_FLAG_DUBIOUS, 1, 0, 0, 0, 30),
                               Candidate(BOOK_FLAG_BRILLIANT | BOOK_FLAG_BLUNDER, 1, 0, 0, 0, 40)};
  AddAnnotationBonus(c.data(), 4);
  EXPECT_EQ(c[0].sortv, 12010);  // good and not bad
  EXPECT_EQ(c[1].sortv, 4020);   // not bad
  EXPECT_EQ(c[2].sortv, 30);     // bad
  EXPECT_EQ(c[3].sortv, 8040);   // good but bad
}

TEST(BookChoiceTest, OrderIsPercentThenSortValueAndStable) {
  std::vector<BookCandidate> c{Candidate(0, 1, 0, 0, 0, 5), Candidate(0, 2, 0, 0, 0, 9), Candidate(0, 3, 0, 0, 10, 1),
                               Candidate(0, 4, 0, 0, 0, 9), Candidate(0, 5, 0, 0, 30, 0)};
  OrderCandidates(c.data(), 5);
  std::vector<int32_t> counts;
  for (const BookCandidate& m : c) counts.push_back(m.count);
  // Percent 30, then 10, then the plain moves by sort value. Counts 2 and 4 tie at 9 and keep
  // their input order, which an unstable sort would not promise.
  EXPECT_EQ(counts, (std::vector<int32_t>{5, 3, 2, 4, 1}));
}

TEST(BookChoiceTest, PlayableNarrowingKeepsStartBookMovesOrDropsBadOnesAndRounds) {
  std::vector<BookCandidate> c{Candidate(0, 1, 0, 0, 0, 2.5f), Candidate(BOOK_FLAG_DUBIOUS, 2, 0, 0, 0, 3.5f),
                               Candidate(BOOK_FLAG_BLUNDER, 3, 0, 0, 0, 1), Candidate(0, 4, 0, 0, 0, 3.5f)};
  ASSERT_EQ(NarrowToPlayable(c.data(), 4), 2);
  EXPECT_EQ(c[0].count, 1);
  EXPECT_EQ(c[0].sortv, 2.0f);  // ties go to even
  EXPECT_EQ(c[1].count, 4);
  EXPECT_EQ(c[1].sortv, 4.0f);

  std::vector<BookCandidate> start{Candidate(BOOK_FLAG_DUBIOUS, 1, 0, 0, 20), Candidate(0, 2),
                                   Candidate(0, 3, 0, 0, 5)};
  // One percent in the list is enough to switch the rule: candidates without a percent go, here
  // count 2, while the ? on the first no longer matters.
  ASSERT_EQ(NarrowToPlayable(start.data(), 3), 2);
  EXPECT_EQ(start[0].count, 1);
  EXPECT_EQ(start[1].count, 3);
}

// expected_counts names the survivors by their count. by_good is true when the step that decided
// was the one for !! or the one for !.
struct NarrowCase {
  const char* what;
  int32_t accept_mask;
  bool puzzling;
  std::vector<int32_t> expected_counts;
  bool by_good;
};

TEST(BookChoiceTest, AnnotationNarrowingTakesTheFirstStepThatKeepsACandidate) {
  const std::vector<BookCandidate> list{Candidate(BOOK_FLAG_BRILLIANT, 1), Candidate(BOOK_FLAG_GOOD, 2),
                                        Candidate(BOOK_FLAG_EVEN, 3), Candidate(kWhiteWon, 4), Candidate(0, 5)};
  // The steps run !!, !, =, any bit shared with the mask, then everything. Each case takes away
  // what the step before it needs, so the next one has to decide. A puzzling position skips them
  // all, even with a mask that would accept the !! move.
  const NarrowCase cases[] = {
      {"!! first", -4, false, {1}, true},
      {"! without !! in the mask", -4 & ~BOOK_FLAG_BRILLIANT, false, {2}, true},
      {"= without ! or !!", BOOK_FLAG_EVEN | kWhiteWon, false, {3}, false},
      {"any shared bit", kWhiteWon, false, {4}, false},
      {"nothing shared keeps all", BOOK_FLAG_DRAWN, false, {1, 2, 3, 4, 5}, false},
      {"puzzling keeps all", -4, true, {1, 2, 3, 4, 5}, false},
  };
  for (const NarrowCase& t : cases) {
    std::vector<BookCandidate> c = list;
    // Starts true so that an expected false proves the call wrote the flag on that path too.
    bool by_good = true;
    const int n = NarrowByAnnotation(c.data(), 5, t.accept_mask, t.puzzling, &by_good);
    std::vector<int32_t> counts;
    for (int i = 0; i < n; i++) counts.push_back(c[i].count);
    EXPECT_EQ(counts, t.expected_counts) << t.what;
    EXPECT_EQ(by_good, t.by_good) << t.what;
  }
}

TEST(BookChoiceTest, WidthKeepsEveryPreferredCandidateAndZeroMeansNone) {
  const std::vector<BookCandidate> c{Candidate(BOOK_FLAG_GOOD, 1), Candidate(BOOK_FLAG_GOOD, 2), Candidate(0, 3)};
  // The result is the larger of the width and the number of preferred moves, capped at the list
  // size: width 1 still gives 2, width 5 gives 3.
  EXPECT_EQ(ConsideredCount(c.data(), 3, 1), 2);
  EXPECT_EQ(ConsideredCount(c.data(), 3, 5), 3);
  EXPECT_EQ(ConsideredCount(c.data(), 3, 0), 2);
  const std::vector<BookCandidate> plain{Candidate(0, 1), Candidate(0, 2)};
  EXPECT_EQ(ConsideredCount(plain.data(), 2, 1), 1);
  EXPECT_EQ(ConsideredCount(plain.data(), 2, 0), 0);
  // A negative width acts like 0, so the result never drops below 0 and can be used as a count.
  EXPECT_EQ(ConsideredCount(plain.data(), 2, -3), 0);
}

TEST(BookChoiceTest, StartBookMovesShareTheirPercentOfTheWeight) {
  std::vector<BookCandidate> c{Candidate(0, 5, 0, 0, 0, 600), Candidate(0, 0, 0, 0, 30, 7),
                               Candidate(0, 0, 0, 0, 20, 9)};
  ApplyStartBookWeights(c.data(), 3);
  // The plain move keeps its 600. The percents add to 50, so 600 is the other half of a total of
  // 1200, of which 30 and 20 percent are 360 and 240. The old sort values 7 and 9 are replaced.
  EXPECT_EQ(c[0].sortv, 600);
  EXPECT_EQ(c[1].sortv, 360);  // 30 percent of 600 / (1 - 0.5)
  EXPECT_EQ(c[2].sortv, 240);

  // Only start-book moves: the plain total is taken as 1000; the percent
  // total is capped at 99.
  std::vector<BookCandidate> only{Candidate(0, 0, 0, 0, 60, 0), Candidate(0, 0, 0, 0, 70, 0)};
  // 60 + 70 = 130 is capped at 99, so the total is 1000 / (1 - 0.99) = 100000 and the shares are
  // 60000 and 70000. Without the cap the divisor would be negative.
  ApplyStartBookWeights(only.data(), 2);
  EXPECT_FLOAT_EQ(only[0].sortv, 60000.0f);
  EXPECT_FLOAT_EQ(only[1].sortv, 70000.0f);
}

// Reset before each case. The source returns its own call number, so the value handed back shows
// which draw was used.
uint32_t draws_made = 0;
uint32_t CountingSource() { return ++draws_made; }

TEST(BookChoiceTest, PickNumberDrawsOnceThenTheClockSecondsModuloThirteen) {
  const struct {
    uint32_t clock;
    uint32_t draws;
  } cases[] = {{0, 1}, {99, 1}, {100, 2}, {1299, 13}, {1300, 1}, {4294967295u, 1 + (42949672u % 13)}};
  for (const auto& t : cases) {
    draws_made = 0;
    // The clock runs in hundredths: 1299 is 12 full seconds, so 1 + 12 = 13 draws, while 1300 is
    // 13 seconds, which is 0 modulo 13, so one draw. The last number drawn is the result.
    EXPECT_EQ(DrawPickNumber(CountingSource, t.clock), t.draws) << t.clock;
    EXPECT_EQ(draws_made, t.draws) << t.clock;
  }
}

TEST(BookChoiceTest, WeightedPickWalksSquaredSortValues) {
  const std::vector<BookCandidate> c{Candidate(0, 1, 0, 0, 0, 3), Candidate(0, 2, 0, 0, 0, 4)};  // 9 + 16
  const struct {
    uint32_t r;
    int chosen;
  } cases[] = {{0, 0}, {8, 0}, {9, 1}, {24, 1}, {25, 0}, {static_cast<uint32_t>(-9), 1}, {0x80000000u, 1}};
  // The number is taken modulo 25: 0 to 8 picks the first, 9 to 24 the second, and 25 wraps round
  // to the first. 0x80000000 leaves 23, so numbers with the top bit set still pick a valid index.
  for (const auto& t : cases) EXPECT_EQ(PickWeighted(c.data(), 2, t.r), t.chosen) << t.r;
}

TEST(BookChoiceTest, WeightedPickUsesPercentsWhenTheFirstIsAStartBookMove) {
  const std::vector<BookCandidate> c{Candidate(0, 0, 0, 0, 60, 60), Candidate(0, 0, 0, 0, 40, 40)};
  EXPECT_EQ(PickWeighted(c.data(), 2, 59), 0);
  // The percents are used as they are, for a total of 100. With squared weights 60 would still lie
  // inside the first candidate's 3600.
  EXPECT_EQ(PickWeighted(c.data(), 2, 60), 1);
  EXPECT_EQ(PickWeighted(c.data(), 2, 100), 0);
}

TEST(BookChoiceTest, WeightedPickTotalBeyondThirtyTwoBitsAndZeroWeights) {
  // Twelve heavy candidates total 2,352,000,000, beyond a 32-bit int.
  std::vector<BookCandidate> heavy(12, Candidate(0, 1, 0, 0, 0, 14000));
  // Each weight is 14000 squared, 196,000,000. 0x7fffffff is 2,147,483,647, which holds ten whole
  // weights and part of an eleventh, hence index 10.
  EXPECT_EQ(PickWeighted(heavy.data(), 12, 0x7fffffffu), 10);
  EXPECT_EQ(PickWeighted(heavy.data(), 12, 195999000u), 0);
  EXPECT_EQ(PickWeighted(heavy.data(), 12, 196000000u), 1);
  // The walk is in single precision: 195999999 is 196000000 there.
  EXPECT_EQ(PickWeighted(heavy.data(), 12, 195999999u), 1);
  // All weights 0: the total counts as 1 and the last candidate is taken.
  std::vector<BookCandidate> zero(3, Candidate(0, 1));
  EXPECT_EQ(PickWeighted(zero.data(), 3, 12345), 2);
}

}  // namespace
