// What the book move choice shows: the screening table and the choice table
// (with "show book"), the list of book moves it may play, the considered
// moves, the line announcing a randomly picked book move, the line of a
// guess searched outside the book, and the short kibitz text. Every line is
// printed with the general-messages mask; the kibitz text goes into a buffer.
#pragma once

#include <cstdint>

#include "book/book_choice.h"

// Two characters by the lowest annotation bit: "??", "? ", "= ", "! ", "!!",
// or two blanks.
const char* AnnotationField(int32_t flags);
// The same mark without the padding ("" when no annotation bit is set).
const char* AnnotationMark(int32_t flags);

// count * 100 / total, the total taken as 1 when it is below 1.
int32_t PlayedPercent(int32_t count, int32_t total_count);

// The playability columns: "  Y" or "  N".
struct BookMasks {
  int32_t accept;
  int32_t reject;
};
bool ScreeningPlayable(const BookCandidate& c, int wtm, const BookMasks& masks);
bool ChoicePlayable(const BookCandidate& c, int wtm, const BookMasks& masks);

void PrintScreeningTable(const BookCandidate* c, int n, int32_t total_count, int wtm, const BookMasks& masks);
void PrintChoiceTable(const BookCandidate* c, int n, int32_t total_count, int wtm, const BookMasks& masks);

// "               book moves {e4, d4}" and "               moves considered {..}".
void PrintBookMoves(const BookCandidate* c, int n);
void PrintConsideredMoves(const BookCandidate* c, int n);

// "book moves (e4 60%, d4 40%)\n" into `text` (emptied first, left empty for
// no candidate). Items that would not fit are left out.
void BuildBookKibitz(char* text, int size, const BookCandidate* c, int n, int32_t total_count);

// The line of a randomly picked book move; `reply` is null without an
// expected reply.
void PrintBookLine(const BookCandidate& chosen, int32_t total_count, int32_t accept_mask, const char* reply);
void PrintNonBookLine();
