/*
 * Ranks, filters and draws book candidates in an array the caller owns; apart from the generator
 * pointer nothing is kept between calls. Screening records its verdict in the flag bits, which the
 * range, the bonus and the narrowing steps then read, so it must run before them. The largest
 * count is an input to screening and sort values, and so comes first. Narrowing moves the kept
 * candidates to the front and returns their number, and the final pick returns an index into that
 * front part.
 */
#include "book/book_choice.h"

#include <cmath>
#include <initializer_list>

#include "board/keys.h"

BookRandomSource book_random_source = NextRandom32;

namespace {

constexpr int32_t kRejectLearn = -80;   // centipawns: a line learned this bad is avoided
constexpr int32_t kPreferLearn = 100;   // a line learned a pawn good is preferred
constexpr int32_t kRareDivisor = 10;    // rarer than a tenth of the most played is dropped
constexpr float kSortScale = 1000.0f;
constexpr int32_t kScoreRangeFloor = 50;
constexpr float kGoodBonus = 8000.0f;
constexpr float kNotBadBonus = 4000.0f;
constexpr float kNoWeightTotal = 1000.0f;
constexpr int32_t kStartBookShareCap = 99;
constexpr uint32_t kExtraDrawCycle = 13;

// Rounds half to even into an integer; out-of-range values (a damaged book's
// learned value, absurd weights) are clamped and NaN counts as 0, so no
// conversion is undefined.
int64_t RoundClamped(float value, int64_t limit) {
  // Only NaN compares unequal to itself.
  if (!(value == value)) return 0;
  const float rounded = std::nearbyint(value);
  // The limits are compared in float before the cast, so the conversion below only sees values
  // that fit.
  if (rounded >= static_cast<float>(limit)) return limit;
  if (rounded <= static_cast<float>(-limit)) return -limit;
  return static_cast<int64_t>(rounded);
}
constexpr int64_t kLearnLimit = 999999;           // centipawns; far beyond any real learned value
constexpr int64_t kWeightLimit = int64_t{1} << 60;  // the random pick's totals stay below this

// The part of sortv one measure gives: quotient in single precision,
// product in double.
double Share(float quotient, float weight) { return static_cast<double>(quotient) * kSortScale * weight; }

}  // namespace

int32_t LearnToCentipawns(float learn, int wtm) {
  // A learn of 0.125 gives 12.5, which rounds to 12 for White and becomes -12 for Black.
  const int32_t centipawns = static_cast<int32_t>(RoundClamped(learn * 100.0f, kLearnLimit));
  return wtm ? centipawns : -centipawns;
}

int32_t LargestUnrejectedCount(const BookCandidate* c, int n) {
  // If every candidate is rejected this value is returned; a tenth of it is still far below zero,
  // so the rarity test then rejects nothing.
  int32_t largest = -999999;
  for (int i = 0; i < n; i++)
    if ((c[i].flags & BOOK_FLAG_DUBIOUS) == 0 && c[i].count > largest) largest = c[i].count;
  return largest;
}

void ScreenCandidates(BookCandidate* c, int n, int32_t count_max, int wtm, int32_t book_random) {
  const int32_t won = MoverWonFlag(wtm);
  for (int i = 0; i < n; i++) {
    BookCandidate& m = c[i];
    // Taken from the flags before any mark is set here: a start-book percentage or a good
    // annotation exempts the move from all three rejections.
    const bool protect = m.percent != 0 || AnnotatedGood(m);
    if (!protect && m.learn <= kRejectLearn) m.flags |= BOOK_FLAG_DUBIOUS;
    if (!protect && (m.flags & won) == 0) m.flags |= BOOK_FLAG_DUBIOUS;
    // Integer division: with a largest count of 57 the limit is 5, so 5 plays stay and 4 are
    // rejected. Below 10 the limit is 0 and no count is too rare.
    if (!protect && book_random != 0 && m.count < count_max / kRareDivisor) m.flags |= BOOK_FLAG_DUBIOUS;
    // Runs after the rejections, so a move just marked "?" is not also preferred, however good its
    // learned value.
    if (m.learn >= kPreferLearn && !AnnotatedBad(m)) m.flags |= BOOK_FLAG_GOOD;
    if (m.percent != 0) m.flags |= BOOK_FLAG_GOOD;
  }
}

// With every candidate rejected the minimums stay above the maximums, which makes
// ComputeSortValues skip both range measures.
BookRange UnrejectedRange(const BookCandidate* c, int n) {
  BookRange r;
  for (int i = 0; i < n; i++) {
    if (c[i].flags & BOOK_FLAG_DUBIOUS) continue;
    if (c[i].learn < r.learn_min) r.learn_min = c[i].learn;
    if (c[i].learn > r.learn_max) r.learn_max = c[i].learn;
    if (c[i].score < r.score_min) r.score_min = c[i].score;
    if (c[i].score > r.score_max) r.score_max = c[i].score;
  }
  return r;
}

void ComputeSortValues(BookCandidate* c, int n, int32_t count_max, const BookRange& range,
                       const BookWeights& weights) {
  for (int i = 0; i < n; i++) {
    BookCandidate& m = c[i];
    // The added 1 keeps the divisor above zero when the largest count is 0. With count 50, largest
    // 99 and weight 1, sortv becomes 1 + 0.5 * 1000 = 501.
    const float frequency = static_cast<float>(m.count) / static_cast<float>(count_max + 1);
    m.sortv = static_cast<float>(1.0 + Share(frequency, weights.frequency));
    // Equal extremes tell the moves nothing apart and would divide by zero.
    if (range.learn_min < range.learn_max) {
      const float learned = static_cast<float>(m.learn - range.learn_min) /
                            static_cast<float>(range.learn_max - range.learn_min);
      m.sortv = static_cast<float>(m.sortv + Share(learned, weights.learned));
    }
    if (range.score_min < range.score_max) {
      int32_t spread = range.score_max - range.score_min;
      // Small differences must not look decisive: scores 10 centipawns apart are divided by 50, so
      // the better one gains 200 at weight 1, not 1000.
      if (spread < kScoreRangeFloor) spread = kScoreRangeFloor;
      const float scored = static_cast<float>(m.score - range.score_min) / static_cast<float>(spread);
      m.sortv = static_cast<float>(m.sortv + Share(scored, weights.evaluation));
    }
  }
}

void AddAnnotationBonus(BookCandidate* c, int n) {
  bool any_good = false;
  for (int i = 0; i < n; i++) any_good = any_good || AnnotatedGood(c[i]);
  if (!any_good) return;
  // A good move without a bad mark gains 12000, an unmarked one 4000, and one that is only bad
  // gains nothing.
  for (int i = 0; i < n; i++) {
    if (AnnotatedGood(c[i])) c[i].sortv += kGoodBonus;
    if (!AnnotatedBad(c[i])) c[i].sortv += kNotBadBonus;
  }
}

void OrderCandidates(BookCandidate* c, int n) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < n; i++) {
      // Both comparisons are strict, so equal neighbours are not swapped and the loop ends.
      const bool behind = c[i].percent < c[i + 1].percent ||
                          (c[i].percent == c[i + 1].percent && c[i + 1].sortv > c[i].sortv);
      if (!behind) continue;
      const BookCandidate t = c[i];
      c[i] = c[i + 1];
      c[i + 1] = t;
      swapped = true;
    }
  }
}

int NarrowToPlayable(BookCandidate* c, int n) {
  bool start_book = false;
  for (int i = 0; i < n; i++) start_book = start_book || c[i].percent != 0;
  int kept = 0;
  for (int i = 0; i < n; i++) {
    const bool keep = start_book ? c[i].percent != 0 : !AnnotatedBad(c[i]);
    if (keep) c[kept++] = c[i];
  }
  for (int i = 0; i < kept; i++) c[i].sortv = std::nearbyint(c[i].sortv);
  return kept;
}

namespace {

bool AnyShares(const BookCandidate* c, int n, int32_t bits) {
  for (int i = 0; i < n; i++)
    if (c[i].flags & bits) return true;
  return false;
}

// Keeps the candidates whose flags share a bit with `bits`, unless that
// would keep none. Returns the new count.
int KeepSharing(BookCandidate* c, int n, int32_t bits) {
  if (!AnyShares(c, n, bits)) return n;
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (c[i].flags & bits) c[kept++] = c[i];
  return kept;
}

}  // namespace

// Tries the strongest annotation first and stops at the first one that is both accepted and
// present: with "!!" and "!" both accepted and present, only the "!!" moves stay. ChooseBookMove
// passes `by_good` on to BookSearch, which then plays the first candidate without searching.
int NarrowByAnnotation(BookCandidate* c, int n, int32_t accept_mask, bool puzzling, bool* by_good) {
  *by_good = false;
  if (puzzling) return n;
  for (const int32_t bit : {BOOK_FLAG_BRILLIANT, BOOK_FLAG_GOOD}) {
    if ((accept_mask & bit) != 0 && AnyShares(c, n, bit)) {
      *by_good = true;
      return KeepSharing(c, n, bit);
    }
  }
  if ((accept_mask & BOOK_FLAG_EVEN) != 0 && AnyShares(c, n, BOOK_FLAG_EVEN)) return KeepSharing(c, n, BOOK_FLAG_EVEN);
  return KeepSharing(c, n, accept_mask);
}

int ConsideredCount(const BookCandidate* c, int n, int32_t width) {
  int preferred = 0;
  for (int i = 0; i < n; i++) preferred += (c[i].flags & BOOK_FLAG_GOOD) != 0;
  int considered = width < n ? width : n;
  if (considered < preferred) considered = preferred;
  return considered > 0 ? considered : 0;
}

void ApplyStartBookWeights(BookCandidate* c, int n) {
  float plain_total = 0.0f;
  int32_t percent_total = 0;
  for (int i = 0; i < n; i++) {
    if (c[i].percent == 0) plain_total += c[i].sortv;
    percent_total += c[i].percent;
  }
  if (std::fabs(plain_total) < 0.0001f) plain_total = kNoWeightTotal;
  // A total of 100 would divide by zero below. For 60 and 40 percent alone, the cap gives a whole
  // of about 100000 and weights near 60000 and 40000, so their ratio survives.
  if (percent_total > kStartBookShareCap) percent_total = kStartBookShareCap;
  const double whole = plain_total / (1.0 - percent_total / 100.0);
  for (int i = 0; i < n; i++)
    if (c[i].percent != 0) c[i].sortv = static_cast<float>(c[i].percent * whole / 100.0);
}

uint32_t DrawPickNumber(BookRandomSource source, uint32_t clock_centiseconds) {
  uint32_t r = source();
  const uint32_t extra = (clock_centiseconds / 100) % kExtraDrawCycle;
  for (uint32_t i = 0; i < extra; i++) r = source();
  return r;
}

int PickWeighted(const BookCandidate* c, int n, uint32_t r) {
  // The first candidate speaks for all, which relies on the narrowed list holding either
  // start-book moves alone or none. The list must not be empty.
  const bool by_percent = c[0].percent != 0;
  // Squaring favours the leaders: sortv 300 and 100 become 90000 and 10000, a 90 percent chance
  // for the first.
  auto weight = [&](int i) { return by_percent ? c[i].sortv : c[i].sortv * c[i].sortv; };
  int64_t total = 0;
  for (int i = 0; i < n; i++) total = RoundClamped(static_cast<float>(total) + weight(i), kWeightLimit);
  if (total < 1) total = 1;
  // Widened to 64 bits before the sign is dropped, since the most negative 32-bit value has no
  // 32-bit opposite.
  const int64_t drawn = static_cast<int32_t>(r);
  int64_t v = (drawn < 0 ? -drawn : drawn) % total;
  for (int i = 0; i < n; i++) {
    // With weights 90000 and 10000, a v of 95000 drops to 5000 and then to -5000, which picks
    // index 1.
    v = RoundClamped(static_cast<float>(v) - weight(i), kWeightLimit);
    if (v < 0) return i;
  }
  // Reached when v never falls below zero, as when all weights are 0.
  return n - 1;
}
