#include "tools/pgn_read.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/san_read.h"
#include "control/input_hook.h"  // ProcessCommand: the FEN tag runs "setboard"
#include "records/globals.h"
#include "records/shared.h"

int32_t play_percentage = 0;

namespace {

constexpr int kPgnLineSize = 512;   // a line is read in pieces of at most 511 characters
constexpr int kSuggestionSize = 65; // a suggested move word: at most 64 characters
constexpr const char* kBlanks = " \t\r\n\v\f";
constexpr int kGroupEnded = 99;     // ReadGroup: go on with the next token

char pgn_line[kPgnLineSize] = "";  // what is left of the current line
int32_t pgn_line_number = 0;
int32_t pgn_line_pending = 0;      // pgn_line may still hold tokens
int32_t word_line = 0;             // line of the word just taken

struct TagField {
  const char* name;
  char* field;
};
// Tags are matched by their whole name: "WhiteElo" is not "White", and
// "EventDate" is no event.
const TagField kTagFields[] = {
    {"Event", pgn_event},       {"Site", pgn_site},   {"Round", pgn_round},
    {"Date", pgn_date},         {"WhiteElo", pgn_white_elo}, {"White", pgn_white},
    {"BlackElo", pgn_black_elo}, {"Black", pgn_black}, {"Result", pgn_result},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsZeroCastle(const char* text) { return std::strcmp(text, "0-0") == 0 || std::strcmp(text, "0-0-0") == 0; }

// Reads the next line (or the next 511 characters of a longer one) into
// pgn_line; false at the end of the file.
bool ReadLine(FILE* file) {
  if (file == stdin) {
    // The console goes through the line reader, which may already hold
    // lines typed ahead of this command.
    if (NextInputLine(1, pgn_line) != 1) return false;
  } else {
    if (std::fgets(pgn_line, kPgnLineSize, file) == nullptr) return false;
    if (char* newline = std::strchr(pgn_line, '\n')) *newline = '\0';
    if (char* cr = std::strchr(pgn_line, '\r')) *cr = ' ';
  }
  pgn_line_number++;
  return true;
}

// Moves the first word of pgn_line into `word` (cut to `size` - 1
// characters); false, with the line emptied, when no word is left.
bool TakeWord(char* word, int size) {
  char* start = pgn_line + std::strspn(pgn_line, kBlanks);
  if (*start == '\0') {
    pgn_line[0] = '\0';
    return false;
  }
  size_t length = std::strcspn(start, kBlanks);
  size_t kept = std::min(length, static_cast<size_t>(size - 1));
  std::memcpy(word, start, kept);
  word[kept] = '\0';
  std::memmove(pgn_line, start + length, std::strlen(start + length) + 1);
  return true;
}

bool LineIsTag() { return pgn_line[std::strspn(pgn_line, kBlanks)] == '['; }

// A tag line: the value of a known tag is stored (cut to fit its field).
// Returns true for a FEN tag, whose position has been set up; pgn_line is
// then cut at its first quote so that only the tag's name word is left.
bool ReadTagLine() {
  CopyBounded(command_line, kLineSize, pgn_line);
  char* first = std::strchr(pgn_line, '"');
  if (first == nullptr) return false;
  char* second = std::strchr(first + 1, '"');
  if (second == nullptr) return false;
  char value[kTagSize];
  size_t length = std::min(static_cast<size_t>(second - first - 1), static_cast<size_t>(kTagSize - 1));
  std::memcpy(value, first + 1, length);
  value[length] = '\0';

  const char* name = pgn_line + std::strspn(pgn_line, kBlanks) + 1;  // past the "["
  name += std::strspn(name, kBlanks);
  size_t name_length = std::strcspn(name, " \t\"");
  for (const TagField& tag : kTagFields) {
    if (std::strlen(tag.name) == name_length && std::strncmp(name, tag.name, name_length) == 0) {
      CopyBounded(tag.field, kTagSize, value);
      return false;
    }
  }
  if (name_length != 3 || std::strncmp(name, "FEN", 3) != 0) return false;
  std::snprintf(command_line, kLineSize, "setboard %s", value);
  ProcessCommand(shared->block_table[0]);
  *first = '\0';
  return true;
}

// Takes the move number off a main-line word in command_line. True when
// what is left is a move text.
bool KeepMoveText() {
  if (IsZeroCastle(command_line)) return true;
  size_t number = std::strspn(command_line, "0123456789.");
  std::memmove(command_line, command_line + number, std::strlen(command_line + number) + 1);
  return IsAsciiLetter(command_line[0]) || std::strchr(command_line, '-') != nullptr;
}

// A "{play N}" comment right after the move, on its line: N is the share
// of games book creation gives the move. Only that comment is searched.
void ReadPlayComment() {
  const char* rest = pgn_line + std::strspn(pgn_line, " \t");
  if (*rest != '{') return;
  const char* close = std::strchr(rest, '}');
  if (close == nullptr) return;
  const char* play = std::strstr(rest, "play");
  if (play == nullptr || play > close) return;
  long value = std::strtol(play + 4, nullptr, 10);
  play_percentage = static_cast<int32_t>(std::clamp(value, -1000000L, 1000000L));
}

struct GroupDepths {
  int variation = 0;
  int comment = 0;
  int bracket = 0;
  bool Closed() const { return variation == 0 && comment == 0 && bracket == 0; }
};

// Counts the brackets of a token and blanks them out. Parentheses and square
// brackets count only outside comments; a closing bracket with nothing open
// is stray and counts for nothing, so it cannot keep a group open.
void CountBrackets(char* token, GroupDepths& depths) {
  for (char* p = std::strpbrk(token, "(){}[]"); p != nullptr; p = std::strpbrk(p, "(){}[]")) {
    switch (*p) {
      case '{': depths.comment++; break;
      case '}': if (depths.comment > 0) depths.comment--; break;
      case '(': if (depths.comment == 0) depths.variation++; break;
      case ')': if (depths.comment == 0 && depths.variation > 0) depths.variation--; break;
      case '[': if (depths.comment == 0) depths.bracket++; break;
      case ']': if (depths.comment == 0 && depths.bracket > 0) depths.bracket--; break;
    }
    *p = ' ';
  }
}

// Saves the first move-like word of a token when none is saved yet: castling
// written with zeros, or a word that begins with a letter once its move
// number is off.
void SaveSuggestion(const char* token, char* saved) {
  const char* p = token;
  while (saved[0] == '\0') {
    p += std::strspn(p, kBlanks);
    if (*p == '\0') return;
    size_t length = std::strcspn(p, kBlanks);
    char word[kSuggestionSize];
    size_t kept = std::min(length, static_cast<size_t>(kSuggestionSize - 1));
    std::memcpy(word, p, kept);
    word[kept] = '\0';
    p += length;
    if (IsZeroCastle(word)) {
      std::strcpy(saved, word);
    } else {
      const char* move = word + std::strspn(word, "0123456789.");
      if (IsAsciiLetter(*move)) std::strcpy(saved, move);
    }
  }
}

// Reads a comment or variation, opened by the word in command_line, to its
// end. Returns PgnEndOfFile, PgnSuggestedMove (with the word in
// command_line) or kGroupEnded.
int ReadGroup(FILE* file, int mode) {
  GroupDepths depths;
  const int start_line = word_line;
  char saved[kSuggestionSize] = "";
  char token[kLineSize];
  CopyBounded(token, kLineSize, command_line);
  for (;;) {
    CountBrackets(token, depths);
    SaveSuggestion(token, saved);
    if (depths.Closed()) break;
    if (TakeWord(token, kLineSize)) continue;
    bool given_up = false;
    for (;;) {
      if (!ReadLine(file)) return PgnEndOfFile;
      if (pgn_line_number - start_line >= kPgnGroupLineLimit) {
        PrintMasked(PRINT_ALWAYS, "ERROR.  comment spans over 100 lines, starting at line %d\n", start_line);
        given_up = true;  // the line just read is read as ordinary tokens
        break;
      }
      if (TakeWord(token, kLineSize)) break;
    }
    if (given_up) break;
  }
  pgn_line_pending = 1;
  if (mode == PgnWithSuggestions && saved[0] != '\0') {
    std::strcpy(command_line, saved);
    return PgnSuggestedMove;
  }
  return kGroupEnded;
}

}  // namespace

int ReadPgnToken(FILE* file, int mode) {
  play_percentage = 0;
  if (file == nullptr) {
    pgn_line_number = 0;
    pgn_line_pending = 0;
    pgn_line[0] = '\0';
    return 0;
  }
  if (mode == PgnLineNumber) return pgn_line_number;
  if (mode == PgnDropLine) pgn_line_pending = 0;
  for (;;) {
    if (!pgn_line_pending) {
      if (!ReadLine(file)) return PgnEndOfFile;
      pgn_line_pending = 1;
      if (LineIsTag() && !ReadTagLine()) {
        pgn_line_pending = 0;
        return PgnTagLine;
      }
    }
    if (!TakeWord(command_line, kLineSize)) {
      pgn_line_pending = 0;
      continue;
    }
    word_line = pgn_line_number;
    if (std::strpbrk(command_line, "{(") != nullptr) {
      int result = ReadGroup(file, mode);
      if (result != kGroupEnded) return result;
      continue;
    }
    if (KeepMoveText()) {
      ReadPlayComment();
      return PgnMoveText;
    }
  }
}

int32_t ParsePgnMove(SearchRecord* record, const char* text, int ply, int wtm) {
  const char* move = text;
  const bool zero_castle = IsZeroCastle(text);
  if (!zero_castle) {
    move += std::strspn(move, "0123456789./-");
    if (!IsAsciiLetter(*move)) return 0;
  }
  if (std::strcmp(move, "exit") == 0) return -1;
  char copy[kLineSize];
  CopyBounded(copy, kLineSize, move);
  return static_cast<int32_t>(ParseSanMove(record, copy, ply, wtm, 1, 0));
}
