// Learning from the game into the opening book: the calls the game driver
// makes after its moves and at the end of a game. The opening book is not
// part of this program yet, so every call answers as with no book file open:
// nothing is learned and nothing is printed.
#pragma once

#include <cstdint>

// Kinds of learning.
constexpr int kLearnBookMove = 0;   // one move out of book; learns at the 11th
constexpr int kLearnGameEnd = 1;    // book learning at the end of a game
constexpr int kLearnResult = 2;     // result learning (+300 White won, -300 Black won, 0 drawn)

// `value` in centipawns, `depth` in plies, `take_value` 1 when the value is
// used as it stands.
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
