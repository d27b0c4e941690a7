// The book commands: "book" (off, on, mask, random, trigger, width and the
// create form, which a line whose second word is "create" reaches too),
// "bookw" (the chooser's weights), "learn" (the learning switches, and
// clearing the learned values of book.bin) and "show book".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "book/book_file.h"
#include "book/book_settings.h"
#include "commands/command_text.h"
#include "commands/handlers.h"
#include "records/globals.h"
#include "records/shared.h"
#include "tools/book_pgn.h"

namespace {

// Bits of `learning`.
constexpr int kBookLearningBit = 1;
// Both bits must equal those in book/learn.h, since LearnBook tests and clears the same `learning`
// word.
constexpr int kResultLearningBit = 2;

void BookOff() {
  CloseBookFiles();
  PrintMasked(PRINT_ALWAYS, "book file disabled.\n");
}

// Reopens book.bin and books.bin as start-up does: a file that cannot be
// opened is reported, and a book.bin too old to read is refused.
void BookOn() {
  // With book.bin already open the command ends without a message, and books.bin is not looked at
  // either.
  if (book_file != nullptr) return;
  OpenMainBook();
  FILE* start = OpenBookInPath("books.bin", "rb");
  if (start == nullptr) PrintMasked(DISPLAY_GENERAL, "unable to open book file [%s/books.bin].\n", bookpath);
  // The pointer is handed on even when it is null: a missing start book is reported but does not
  // keep the main book from being enabled.
  UseStartBook(start);
  // The null test comes first, so the version is checked only when there is an open book.bin.
  if (book_file != nullptr && CheckBookVersion()) PrintMasked(PRINT_ALWAYS, "book file enabled.\n");
}

void BookMask(int word_count, const char (*words)[kTokenSize]) {
  const char* usage = "usage:  book mask accept|reject value\n";
  // The value is the fourth word, as in "book mask accept !".
  if (word_count < 4) {
    PrintMasked(PRINT_ALWAYS, "%s", usage);
  } else if (std::strcmp(words[2], "accept") == 0) {
    // The new mask replaces the old one as a whole, and its bits are then taken out of the other
    // mask. No flag is left in both, and the latest command wins: accepting 2 while reject is 3
    // leaves reject at 1.
    book_accept_mask = ParseAnnotationFlags(words[3]);
    book_reject_mask &= ~book_accept_mask;
  } else if (std::strcmp(words[2], "reject") == 0) {
    // The mirror case: rejecting 4 while accept is ~3 leaves accept at ~7.
    book_reject_mask = ParseAnnotationFlags(words[3]);
    book_accept_mask &= ~book_reject_mask;
  } else {
    PrintMasked(PRINT_ALWAYS, "%s", usage);
  }
}

void BookNumber(int word_count, const char (*words)[kTokenSize]) {
  const char* name = words[1];
  if (word_count < 3) {
    PrintMasked(PRINT_ALWAYS, "usage:  book %s <n>\n", name);
    return;
  }
  // atoi gives 0 for a word that is not a number, so "book random x" acts as "book random 0".
  const int value = std::atoi(words[2]);
  if (std::strcmp(name, "random") == 0) {
    book_random = value;
    if (value == 0) {
      PrintMasked(PRINT_ALWAYS, "play best book line after search.\n");
    } else if (value == 1) {
      PrintMasked(PRINT_ALWAYS, "choose from book moves randomly (using weights.)\n");
    } else {
      PrintMasked(PRINT_ALWAYS, "valid options are 0-1.\n");
    }
  } else if (std::strcmp(name, "trigger") == 0) {
    book_trigger = value;
    PrintMasked(PRINT_ALWAYS, "search book moves if the most popular was not played\n");
    PrintMasked(PRINT_ALWAYS, "at least %d times.\n", value);
  } else {
    // Only "width" is left for this branch, because BookCommand passes on just three names.
    book_width = value;
    PrintMasked(PRINT_ALWAYS, "choose from %d best moves.\n", value);
  }
}

void ClearLearnedValues() {
  // The order of the tests matters: clearing is tried only on a book that is open and writable. A
  // result below zero is reported as a failure, while success prints nothing here.
  if (book_file == nullptr) {
    PrintMasked(PRINT_ALWAYS, "no book.bin open, no learned values to clear.\n");
  } else if (book_read_only) {
    PrintMasked(PRINT_ALWAYS, "book.bin is read-only, learned values not cleared.\n");
  } else if (ClearBookLearning(book_file) < 0) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  book.bin could not be read or written, learned values not all cleared.\n");
  }
}

}  // namespace

int BookCommand(SearchRecord* root) {
  // Only blanks, tabs and ";" separate the words here: a path keeps its "/".
  token_count = SplitTokens(command_line, token_args, " \t;");
  // This has to follow the split above, because token_cut describes the last split. It guards all
  // forms of the command, so one overlong word stops even "book off".
  if (FileNameCut()) return CommandDone;
  const int word_count = token_count;
  const char (*words)[kTokenSize] = token_args;
  // A bare "book" gets an empty action, which matches no option and ends at the usage line.
  const char* action = word_count >= 2 ? words[1] : "";
  if (std::strcmp(action, "create") == 0) {
    // Creation replays games on the root record.
    if (SearchInProgress()) return CommandBusy;
    CreateBookFromPgn(root, word_count, words);
  } else if (std::strcmp(action, "off") == 0) {
    BookOff();
  } else if (std::strcmp(action, "on") == 0) {
    BookOn();
  } else if (std::strcmp(action, "mask") == 0) {
    BookMask(word_count, words);
  } else if (std::strcmp(action, "random") == 0 || std::strcmp(action, "trigger") == 0 ||
             std::strcmp(action, "width") == 0) {
    BookNumber(word_count, words);
  } else {
    PrintMasked(PRINT_ALWAYS, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
  return CommandDone;
}

int BookwCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintMasked(DISPLAY_GENERAL, "frequency (freq)..............%4.2f\n", bookw_freq);
    PrintMasked(DISPLAY_GENERAL, "static evaluation (eval)......%4.2f\n", bookw_eval);
    PrintMasked(DISPLAY_GENERAL, "learning (learn)..............%4.2f\n", bookw_learn);
    return CommandDone;
  }
  const float value = static_cast<float>(std::atof(token_args[2]));
  // A name other than these three changes no weight and prints nothing.
  if (std::strcmp(token_args[1], "freq") == 0) {
    bookw_freq = value;
  } else if (std::strcmp(token_args[1], "eval") == 0) {
    bookw_eval = value;
  } else if (std::strcmp(token_args[1], "learn") == 0) {
    bookw_learn = value;
  }
  return CommandDone;
}

int LearnCommand(SearchRecord*) {
  // Exactly one argument is expected; a bare "learn" or extra words change nothing.
  if (token_count != 2) return CommandDone;
  // Tested before the number is read, because atoi would turn "clear" into 0 and switch all
  // learning off. A leading part such as "cl" is enough.
  if (MatchCommandPrefix("clear", token_args[1])) {
    ClearLearnedValues();
    return CommandDone;
  }
  // The number sets both switches at once: 3 enables both, 2 result learning alone, 0 neither.
  // LearnBook clears a bit once it has run, so this command also allows that kind of learning
  // again.
  learning = std::atoi(token_args[1]);
  PrintMasked(DISPLAY_GENERAL, (learning & kBookLearningBit) ? "book learning enabled\n" : "book learning disabled\n");
  PrintMasked(DISPLAY_GENERAL,
              (learning & kResultLearningBit) ? "result learning enabled\n" : "result learning disabled\n");
  return CommandDone;
}

int ShowCommand(SearchRecord*) {
  if (token_count < 2) {
    PrintConsole("usage:  show book\n");
    FlushConsole();
    return CommandDone;
  }
  if (MatchCommandPrefix("book", token_args[1])) {
    // Each call flips the switch, and the negation keeps it at 0 or 1.
    show_book = !show_book;
    PrintMasked(DISPLAY_GENERAL, show_book ? "show book statistics\n" : "don't show book statistics\n");
  }
  return CommandDone;
}
