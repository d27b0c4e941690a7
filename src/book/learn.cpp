#include "book/learn.h"

#include "records/globals.h"

int32_t book_learn_count = 0;
int32_t book_learn_offsets[kBookLearnSlots] = {};
uint64_t book_learn_keys[kBookLearnSlots] = {};
int32_t book_learn_choices[kBookLearnSlots] = {};
int32_t book_cluster_offset = 0;
uint64_t book_chosen_key = 0;
int32_t book_choice_count = 0;

// With no book.bin open there is nothing to learn into.
void LearnBook(int /*value*/, int /*depth*/, int /*take_value*/, int /*kind*/) {
  if (book_file == nullptr) return;
  // The book itself (and what it learns) is not built yet; until it is no
  // book file is ever open, so this is never reached.
}
