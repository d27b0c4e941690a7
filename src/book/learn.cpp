#include "book/learn.h"

#include <cmath>

#include "base/output.h"
#include "book/learn_store.h"
#include "records/globals.h"
#include "records/shared.h"

int32_t book_learn_count = 0;
int32_t book_learn_offsets[kBookLearnSlots] = {};
uint64_t book_learn_keys[kBookLearnSlots] = {};
int32_t book_learn_choices[kBookLearnSlots] = {};
int32_t book_cluster_offset = 0;
uint64_t book_chosen_key = 0;
int32_t book_choice_count = 0;
int32_t learn_values[kLearnMoves + 1] = {};
int32_t learn_depths[kLearnMoves + 1] = {};

namespace {

constexpr int32_t kMaxLearnDepth = 19;
constexpr int32_t kRatingClassWidth = 200;
constexpr int32_t kRatingClasses = 5;  // each way from equal ratings
constexpr int32_t kMaxLearnScore = 600;
constexpr double kNeverLearned = 0.0001;  // compared in double precision

// [score below zero][rating class + 5]: a good value counts most against a
// stronger opponent, a bad one most against a weaker one.
constexpr float kLearnRatingFactors[2][2 * kRatingClasses + 1] = {
    {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.025f, 0.012f, 0.006f, 0.003f, 0.001f, 0.0f},
    {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f},
};

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// The learn value in centipawns, White's view, from the recorded search
// values of the moves out of book.
int32_t LearnValueFromSearches(int m, int32_t depth) {
  const LearnTrend trend = ChooseLearnTrend(learn_values, learn_depths, m, depth);
  int32_t value = ScoreToLearnValue(trend.value, trend.depth, engine_rating - opponent_rating, trend.value < 0);
  return shared->engine_side == 0 ? -value : value;
}

// Averages each choice's share into its record. Entries whose record is
// gone (a rebuilt book) are passed over; the others still learn.
void WriteShares(float v) {
  float shares[kBookLearnSlots];
  if (LearnShares(book_learn_choices, book_learn_count, v, shares) == 0) return;
  for (int i = 0; i < book_learn_count; i++) {
    LearnRecordSlot slot;
    if (!FindLearnRecord(book_file, book_learn_offsets[i], book_learn_keys[i], &slot)) continue;
    WriteLearnValue(book_file, slot, AverageLearn(slot.record.learn, shares[i]));
  }
}

}  // namespace

int32_t ScoreToLearnValue(int32_t score, int32_t depth, int32_t rating_difference, int32_t negative) {
  depth = Clamp(depth, 0, kMaxLearnDepth);
  const int32_t rating_class = Clamp(rating_difference / kRatingClassWidth, -kRatingClasses, kRatingClasses);
  const float factor = kLearnRatingFactors[negative ? 1 : 0][rating_class + kRatingClasses] * depth;
  score = Clamp(score, -kMaxLearnScore, kMaxLearnScore);
  return static_cast<int32_t>(std::nearbyint(score * factor));
}

LearnTrend ChooseLearnTrend(const int32_t* values, const int32_t* depths, int m, int32_t depth) {
  int32_t highest = values[1];
  int32_t lowest = values[1];
  int first_lowest = 1;
  for (int i = 2; i <= m; i++) {
    if (values[i] > highest) highest = values[i];
    if (values[i] < lowest) {
      lowest = values[i];
      first_lowest = i;
    }
  }
  LearnTrend trend{lowest, depth};
  for (int i = first_lowest; i <= m; i++)
    if (values[i] == highest) trend.value = highest;
  for (int i = 1; i <= m; i++)
    if (values[i] == trend.value && depths[i] > trend.depth) trend.depth = depths[i];
  return trend;
}

int LearnShares(const int32_t* choices, int count, float v, float* shares) {
  int real_choices = 0;
  for (int i = 0; i < count; i++) real_choices += choices[i] > 1;
  int k = 0;
  for (int i = 0; i < count; i++) {
    k += choices[i] > 1;
    shares[i] = real_choices == 0 ? 0.0f : static_cast<float>(k) * v / static_cast<float>(real_choices);
  }
  return real_choices;
}

float AverageLearn(float old_value, float share) {
  // A value that is no number (a damaged record) is replaced, never averaged.
  if (!std::isfinite(old_value) || std::fabs(static_cast<double>(old_value)) < kNeverLearned) return share;
  return (share + old_value) * 0.5f;
}

void LearnBook(int value, int depth, int take_value, int kind) {
  // A read-only book.bin cannot take what is learned: learning is off then.
  if (book_file == nullptr || book_read_only) return;
  const int32_t bit = kind == kLearnResult ? kResultLearningBit : kBookLearningBit;
  if ((learning & bit) == 0) return;

  const int n = shared->moves_since_book;
  if (kind == kLearnBookMove) {
    if (n == 0 || n > kLearnMoves + 1) return;
    if (n <= kLearnMoves) {
      learn_values[n] = value;
      learn_depths[n] = depth;
      return;
    }
  }
  if (n == 0) return;
  PrintMasked(DISPLAY_GENERAL, "LearnBook() executed\n");
  learning &= ~bit;
  const int m = n < kLearnMoves ? n : kLearnMoves;
  if (m < 2) return;

  const int32_t learn_value = take_value ? value : LearnValueFromSearches(m, depth);
  WriteShares(static_cast<float>(learn_value) / 100.0f);
}
