// The settings of the book move chooser: random or searched choice, the
// search trigger, the flag masks, the three weights and the statistics
// switch. The book command, "bookw", "mode" and "show book" change them; the
// chooser reads them at its next lookup. book_width lives with the settings
// a new game restores (records/globals.h). Main thread only.
//
// Who writes what: the main thread only: the book commands
// (commands/book_commands.cpp) and the personality commands, between searches;
// the chooser reads them at its lookups on the same thread.
#pragma once

#include <cstdint>

// 0: play the best book line after a search; 1: choose at random by weight.
extern int32_t book_random;
// Search the book moves when the most popular was played fewer times.
extern int32_t book_trigger;
// BookFlags that admit a move; initially every bit but "??" and "?".
extern int32_t book_accept_mask;
// BookFlags that mark a move not playable in the book tables.
extern int32_t book_reject_mask;
// Weights of the play frequency, the static evaluation and the learned value.
extern float bookw_freq;
extern float bookw_eval;
extern float bookw_learn;
// Print the book statistics when a book move is chosen.
extern int32_t show_book;

constexpr int32_t kBookRandomDefault = 1;
constexpr int32_t kBookTriggerDefault = 20;
constexpr int32_t kBookAcceptMaskDefault = ~3;
constexpr int32_t kBookRejectMaskDefault = 3;
