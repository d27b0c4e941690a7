// Learning from the engine's games into the opening book. Two kinds, each
// at most once per game: book learning from the search values of the first
// ten engine moves after the book, and result learning from the outcome.
// Either way one value (pawns, White's view) is spread over the book moves
// the engine chose in the game, the later ones taking larger shares, and
// averaged into their records' learned values in book.bin. The arithmetic is
// exposed as pure functions; LearnBook is what the driver and the commands
// call. Main thread only.
//
// Who writes what: the main thread only: the book chooser notes each choice
// (book/book.cpp), the engine's turn keeps the choices of the game
// (driver/engine_turn.cpp), learning reads and clears them, a new game zeroes
// the count (game/game_files.cpp).
#pragma once

#include <cstdint>

// Kinds of learning.
constexpr int kLearnBookMove = 0;   // one move out of book; learns at the 11th
constexpr int kLearnGameEnd = 1;    // book learning at the end of a game
constexpr int kLearnResult = 2;     // result learning (+300 White won, -300 Black won, 0 drawn)

// Bits of `learning`.
constexpr int32_t kBookLearningBit = 1;
constexpr int32_t kResultLearningBit = 2;

// `value` in centipawns, `depth` in plies, `take_value` 1 when the value is
// used as it stands (a result, White's view).
void LearnBook(int value, int depth, int take_value, int kind);

// The book choices of this game (at most 63), kept for learning, and the last
// choice the book move chooser left.
constexpr int kBookLearnSlots = 63;
extern int32_t book_learn_count;
extern int32_t book_learn_offsets[kBookLearnSlots];
extern uint64_t book_learn_keys[kBookLearnSlots];
extern int32_t book_learn_choices[kBookLearnSlots];
extern int32_t book_cluster_offset;
extern uint64_t book_chosen_key;
extern int32_t book_choice_count;

// Search values and depths of the engine's moves out of book, entries 1..10.
constexpr int kLearnMoves = 10;
extern int32_t learn_values[kLearnMoves + 1];
extern int32_t learn_depths[kLearnMoves + 1];

// The learn value (centipawns, the engine's view) of a search score at a
// depth in plies against an opponent rated `rating_difference` below the
// engine; `negative` selects the factors for scores below zero.
int32_t ScoreToLearnValue(int32_t score, int32_t depth, int32_t rating_difference, int32_t negative);

// The trend of the values 1..m: the highest when it comes at or after the
// first lowest, else the lowest; and the greatest depth among the entries
// holding it and `depth`.
struct LearnTrend {
  int32_t value;
  int32_t depth;
};
LearnTrend ChooseLearnTrend(const int32_t* values, const int32_t* depths, int m, int32_t depth);

// Splits v over `count` book choices with the given candidate counts: the
// k-th real choice (more than one candidate) gets k * v / T, a choice with
// one candidate or none the share of the real choice before it. Returns T;
// when it is 0 no share is defined and nothing may be written.
int LearnShares(const int32_t* choices, int count, float v, float* shares);

// A learned value averaged with a new share; a value below 0.0001 in
// magnitude counts as never learned, and so does one that is not finite.
float AverageLearn(float old_value, float share);
