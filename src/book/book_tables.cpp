/*
 * Turns the chooser's candidate moves into text: two statistics tables, two move lists, an
 * announcement line and a kibitz string. Both tables begin their rows with RowStart, which returns
 * the length written so that the caller can append its own columns behind it. The last column
 * comes from ScreeningPlayable or ChoicePlayable, which apply the same accept and reject masks but
 * differ in what else admits a move. Nothing here changes a candidate or keeps state between
 * calls.
 */
#include "book/book_tables.h"

#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "base/text_forms.h"
#include "records/shared.h"

namespace {

constexpr int kRowSize = 160;
constexpr int kListSize = 4096;  // 200 moves of up to 11 characters and their separators

// Index of the lowest annotation bit (0 for "??" .. 4 for "!!"), -1 for none.
int LowestAnnotation(int32_t flags) {
  const int32_t bits = flags & kBookAnnotationBits;
  for (int i = 0; i < 5; i++)
    if (bits & (1 << i)) return i;
  return -1;
}

bool Shares(int32_t flags, int32_t mask) { return (flags & mask) != 0; }

const char* Playable(bool yes) { return yes ? "  Y" : "  N"; }

// "%6s", the annotation, "   %6d", "  %3d", the score from White's side.
int RowStart(char* row, const BookCandidate& c, int32_t total_count, int wtm) {
  // snprintf returns the length the full text needs, so the result serves as an offset into `row`
  // only while the text stays below kRowSize.
  return std::snprintf(row, kRowSize, "%6s%s   %6d  %3d%s", c.text, AnnotationField(c.flags), c.count,
                       PlayedPercent(c.count, total_count), FormatScoreWide(c.score, wtm));
}

void PrintMoveList(const char* title, const BookCandidate* c, int n) {
  char list[kListSize];
  int used = std::snprintf(list, sizeof list, "%s{", title);
  // `used` counts what the text would need, so it can pass the buffer size once an item is cut.
  // The test stops the loop before the unsigned `sizeof list - used` could wrap round to a huge
  // size.
  for (int i = 0; i < n && used < kListSize; i++)
    used += std::snprintf(list + used, sizeof list - used, "%s%s", i ? ", " : "", c[i].text);
  // The closing brace is added while printing, so it appears even behind a list that filled the
  // buffer.
  PrintMasked(DISPLAY_GENERAL, "%s}\n", list);
}

}  // namespace

const char* AnnotationField(int32_t flags) {
  // Indexed by the annotation bit, so the order must follow the bits 0 to 4; kMarks below depends
  // on the same order.
  static constexpr const char* kFields[] = {"??", "? ", "= ", "! ", "!!"};
  const int lowest = LowestAnnotation(flags);
  return lowest < 0 ? "  " : kFields[lowest];
}

const char* AnnotationMark(int32_t flags) {
  static constexpr const char* kMarks[] = {"??", "?", "=", "!", "!!"};
  const int lowest = LowestAnnotation(flags);
  return lowest < 0 ? "" : kMarks[lowest];
}

int32_t PlayedPercent(int32_t count, int32_t total_count) {
  // The product is formed in 64 bits because a count above 21,474,836 times 100 would overflow 32.
  // The division truncates, so 2 of 3 gives 66 and a column may add up to less than 100.
  return static_cast<int32_t>(int64_t{count} * 100 / (total_count < 1 ? 1 : total_count));
}

bool ScreeningPlayable(const BookCandidate& c, int wtm, const BookMasks& masks) {
  // A reject bit rules the move out in both tests. With the default masks, flags of 0 share
  // nothing with the accept mask, so such a move needs a percent other than 0 to pass the second
  // test.
  if (Shares(c.flags, masks.accept) && !Shares(c.flags, masks.reject)) return true;
  return !Shares(c.flags, masks.reject) &&
         (c.percent != 0 || Shares(c.flags, kBookGoodBits) || Shares(c.flags, MoverWonFlag(wtm)));
}

bool ChoicePlayable(const BookCandidate& c, int wtm, const BookMasks& masks) {
  // Stricter than the screening rule: percent and the good bits do not help here. A move with
  // flags 0 and percent 30 shows Y in the screening table and N in this one.
  if (Shares(c.flags, masks.accept) && !Shares(c.flags, masks.reject)) return true;
  return !Shares(c.flags, masks.reject) && Shares(c.flags, MoverWonFlag(wtm));
}

void PrintScreeningTable(const BookCandidate* c, int n, int32_t total_count, int wtm, const BookMasks& masks) {
  PrintMasked(DISPLAY_GENERAL, "  after screening, the following moves can be played\n");
  PrintMasked(DISPLAY_GENERAL, "  move     played    %%  score    learn    sortv   P%%  P\n");
  for (int i = 0; i < n; i++) {
    char row[kRowSize];
    const int used = RowStart(row, c[i], total_count, wtm);
    // `learn` is divided by 100 for display, so 25 appears as 0.25.
    std::snprintf(row + used, sizeof row - used, "%9.2f %9.1f %3d%s\n", c[i].learn / 100.0, c[i].sortv, c[i].percent,
                  Playable(ScreeningPlayable(c[i], wtm, masks)));
    PrintMasked(DISPLAY_GENERAL, "%s", row);
  }
}

void PrintChoiceTable(const BookCandidate* c, int n, int32_t total_count, int wtm, const BookMasks& masks) {
  PrintMasked(DISPLAY_GENERAL, "  move     played    %%  score     sortv  P%%  P\n");
  for (int i = 0; i < n; i++) {
    char row[kRowSize];
    const int used = RowStart(row, c[i], total_count, wtm);
    std::snprintf(row + used, sizeof row - used, " %9.1f %3d%s\n", c[i].sortv, c[i].percent,
                  Playable(ChoicePlayable(c[i], wtm, masks)));
    PrintMasked(DISPLAY_GENERAL, "%s", row);
  }
}

void PrintBookMoves(const BookCandidate* c, int n) { PrintMoveList("               book moves ", c, n); }

void PrintConsideredMoves(const BookCandidate* c, int n) { PrintMoveList("               moves considered ", c, n); }

void BuildBookKibitz(char* text, int size, const BookCandidate* c, int n, int32_t total_count) {
  text[0] = '\0';
  if (n == 0) return;
  constexpr const char kHead[] = "book moves (";
  constexpr const char kTail[] = ")\n";
  const int room = size - static_cast<int>(sizeof kTail - 1);  // the tail always fits
  // The head is written before any check against `room`, so `size` must be at least 15: 12
  // characters of head, 2 of tail and the terminator.
  int used = std::snprintf(text, size, "%s", kHead);
  for (int i = 0; i < n; i++) {
    char item[kRowSize];
    const int length = std::snprintf(item, sizeof item, "%s%s %d%%", i ? ", " : "", c[i].text,
                                     PlayedPercent(c[i].count, total_count));
    // The first item that does not fit ends the list, even if a later one is shorter, so the text
    // is a leading part of the candidates. With size 30, room is 28 and `used` stays at 27 or
    // less, which leaves the 3 bytes the tail needs.
    if (used + length >= room) break;
    // The terminator is copied too; the next item or the tail overwrites it.
    std::memcpy(text + used, item, length + 1);
    used += length;
  }
  std::memcpy(text + used, kTail, sizeof kTail);
}

void PrintBookLine(const BookCandidate& chosen, int32_t total_count, int32_t accept_mask, const char* reply) {
  char line[kRowSize];
  // Marks outside the accept mask are dropped: with the default ~3, a move flagged 2 and 8 shows
  // "!" instead of "?".
  int used = std::snprintf(line, sizeof line, "               book   0.0s    %3d%%    %s%s",
                           PlayedPercent(chosen.count, total_count), chosen.text,
                           AnnotationMark(chosen.flags & accept_mask));
  if (reply != nullptr) std::snprintf(line + used, sizeof line - used, " %s", reply);
  PrintMasked(DISPLAY_GENERAL, "%s\n", line);
}

void PrintNonBookLine() { PrintMasked(DISPLAY_GENERAL, "               moves considered {only non-book moves}\n"); }
