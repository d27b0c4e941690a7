// Choosing a book move at the root. The rules that turn a list of book
// candidates into a choice are pure functions over that list (screening,
// sort values, order, narrowing, width, weights, the weighted random pick),
// so they can be checked on made-up lists; ChooseBookMove (book/book.h) runs
// them on the candidates the book files give for the root position.
// Everything here runs on the main thread.
//
// Who writes what: constant-initialised; only tests change it, on the main
// thread.
#pragma once

#include <cstdint>

#include "board/san_write.h"
#include "book/book_file.h"
#include "records/types.h"

constexpr int kMaxBookCandidates = kBookStartMoves;

// The annotation bits of the flag byte; "?" and "!" double as the chooser's
// reject and prefer marks.
constexpr int32_t kBookAnnotationBits = 31;
constexpr int32_t kBookGoodBits = BOOK_FLAG_GOOD | BOOK_FLAG_BRILLIANT;
constexpr int32_t kBookBadBits = BOOK_FLAG_BLUNDER | BOOK_FLAG_DUBIOUS;

// One root move the books know.
struct BookCandidate {
  Move move;
  uint64_t book_key;
  int32_t flags;
  int32_t count;    // play count (book.bin); 0 for a start-book-only move
  int32_t learn;    // learned value, centipawns, mover's view
  int32_t score;    // positional score after the move, centipawns, mover's view
  int32_t percent;  // start-book play percentage, 0 when none
  float sortv;      // sort value, later the choice weight
  char text[kSanTextSize];  // the move in algebraic notation at the root
};

// The weights of the sort value's three measures.
struct BookWeights {
  float frequency;
  float evaluation;
  float learned;
};

// Extremes of learn and score over the candidates not rejected.
struct BookRange {
  int32_t learn_min = 999999;
  int32_t learn_max = -999999;
  int32_t score_min = 999999;
  int32_t score_max = -999999;
};

inline bool AnnotatedGood(const BookCandidate& c) { return (c.flags & kBookGoodBits) != 0; }
inline bool AnnotatedBad(const BookCandidate& c) { return (c.flags & kBookBadBits) != 0; }
// The result flag of the side that makes the move (1 White, 0 Black).
inline int32_t MoverWonFlag(int wtm) { return wtm ? BOOK_FLAG_WHITE_WON : BOOK_FLAG_BLACK_WON; }

// A stored learned value (pawns, White's view) as centipawns from the
// mover's view, rounded half to even.
int32_t LearnToCentipawns(float learn, int wtm);

// Largest count among the candidates that do not carry "?" (-999999 if none).
int32_t LargestUnrejectedCount(const BookCandidate* c, int n);

// Marks rejected ("?") and preferred ("!") candidates, in list order.
void ScreenCandidates(BookCandidate* c, int n, int32_t count_max, int wtm, int32_t book_random);

// Extremes of learn and score over the candidates left unrejected.
BookRange UnrejectedRange(const BookCandidate* c, int n);

// The sort value of every candidate from its count, learn and score.
void ComputeSortValues(BookCandidate* c, int n, int32_t count_max, const BookRange& range,
                       const BookWeights& weights);

// When some candidate is annotated good: +8000 for each good one, +4000
// for each one not annotated bad.
void AddAnnotationBonus(BookCandidate* c, int n);

// Descending percent, then descending sortv; equal candidates keep order.
void OrderCandidates(BookCandidate* c, int n);

// Keeps only the start-book moves when there are any, else drops the bad
// ones; then rounds every sortv to a whole number. Returns the new count.
int NarrowToPlayable(BookCandidate* c, int n);

// Narrows by the annotations the accept mask allows ("!!", "!", "=", any
// shared bit; all kept while puzzling). Returns the new count, which is 0
// only when n was 0. `by_good` is set when the "!!" or "!" step decided.
int NarrowByAnnotation(BookCandidate* c, int n, int32_t accept_mask, bool puzzling, bool* by_good);

// How many of the first candidates are considered: the width, but at least
// every preferred candidate. 0 when the width is below 1 and none is preferred.
int ConsideredCount(const BookCandidate* c, int n, int32_t width);

// Gives the start-book moves among the considered their share of the total
// weight by their percentages.
void ApplyStartBookWeights(BookCandidate* c, int n);

// The number the random pick uses: one draw, then (clock seconds mod 13)
// further draws, the last one drawn.
using BookRandomSource = uint32_t (*)();
uint32_t DrawPickNumber(BookRandomSource source, uint32_t clock_centiseconds);

// The weighted random pick among the n considered candidates for the drawn
// number r: returns the index chosen.
int PickWeighted(const BookCandidate* c, int n, uint32_t r);

// The generator the random pick draws from; tests put their own here.
extern BookRandomSource book_random_source;
