/*
 * Turns a typed move in algebraic notation into one move of the current position. The text is
 * cleaned of its marks and taken apart into a pattern of demands, and the candidate moves are then
 * filtered by that pattern and by legality; the one move left is the answer, while none or several
 * give 0. Text that starts with two squares goes to the coordinate reader instead. A separate
 * check judges by spelling alone, without a board, whether a word looks like a move.
 */
#include "board/san_read.h"

#include <algorithm>
#include <cstring>

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/coord_read.h"
#include "board/move_candidates.h"
#include "board/movegen.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kWorkSize = 128;

// The leading piece letter has no lower-case "b": a leading b is the b-file.
constexpr const char* kLeadingPieceLetters = "  PpNnBBRrQqKk";

// Compared whole and before ReadPattern cuts the '+', so the forms with a check mark need entries
// of their own.
constexpr const char* kKingSideWords[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
constexpr const char* kQueenSideWords[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

bool IsOneOf(const char* text, const char* const* words, int count) {
  for (int i = 0; i < count; i++)
    if (std::strcmp(text, words[i]) == 0) return true;
  return false;
}

void CutAtFirst(char* text, char mark) {
  if (char* found = std::strchr(text, mark)) *found = '\0';
}

// Needs a length of at least 1; the callers test it first.
void RemoveLast(char* text, int& length) { text[--length] = '\0'; }

void RemoveFirst(char* text, int& length) {
  // Moving `length` bytes from the second character on takes the terminating zero along.
  std::memmove(text, text + 1, length);
  length--;
}

// Files and ranks start at -1 for "not given", since 0 is a real value there (the a-file, the
// first rank). In the other fields 0 makes no demand.
MovePattern EmptyPattern() { return MovePattern{0, -1, -1, -1, -1, 0, 0, 0}; }

// Reads the castling words; false when `work` is none of them.
bool ReadCastlingWord(const char* work, int wtm, MovePattern& pattern) {
  const bool king_side = IsOneOf(work, kKingSideWords, 6);
  const bool queen_side = IsOneOf(work, kQueenSideWords, 6);
  if (!king_side && !queen_side) return false;
  // Castling is stored as the king's two-square move, e.g. e1 to g1 for White's king side, so the
  // pattern names both squares in full.
  pattern.piece = kKing;
  pattern.from_file = 4;
  pattern.to_file = king_side ? 6 : 2;
  pattern.from_rank = pattern.to_rank = wtm ? 0 : 7;
  return true;
}

// Takes the text apart from both ends: check mark, promotion, destination,
// piece letter, capture mark, then what is left names the source.
MovePattern ReadPattern(char* work, int wtm) {
  // Example: "Nbxd7+" loses '+', then '7' (to_rank 6) and 'd' (to_file 3); 'N' gives the piece,
  // 'x' the capture, and the 'b' left over is from_file 1.
  MovePattern pattern = EmptyPattern();
  if (ReadCastlingWord(work, wtm, pattern)) return pattern;

  // A leading b means the b-file, but no pawn move starts with two of them, so "bb5" is read as
  // "Bb5".
  if (work[0] == 'b' && work[1] == 'b') work[0] = 'B';
  if (char* plus = std::strchr(work, '+')) {
    *plus = '\0';
    pattern.gives_check = 1;
  }
  int length = static_cast<int>(std::strlen(work));
  if (char* equals = std::strchr(work, '=')) {
    const int type = PieceLetterType(equals[1]);
    // A letter that names no piece is a demand no move can meet.
    pattern.promotion = type < 0 ? 7 : type;
    *equals = '\0';
    // Drops the '=' and all behind it, so the destination rank is the last character again: "e8=Q"
    // goes on as "e8".
    length = static_cast<int>(equals - work);
  } else if (length > 0 && PieceLetterType(work[length - 1]) >= 0) {
    // Promotion written without '=', as in "e8Q".
    pattern.promotion = PieceLetterType(work[length - 1]);
    RemoveLast(work, length);
  }
  if (length > 0 && IsRankDigit(work[length - 1])) {
    pattern.to_rank = work[length - 1] - '1';
    RemoveLast(work, length);
  }
  if (length > 0 && IsFileLetter(work[length - 1])) {
    pattern.to_file = work[length - 1] - 'a';
    RemoveLast(work, length);
  }
  if (length > 0 && std::strchr(kLeadingPieceLetters, work[0]) != nullptr) {
    pattern.piece = PieceLetterType(work[0]);
    RemoveFirst(work, length);
    if (length == 0) {
      if (pattern.piece == 0) pattern.piece = kPawn;
      return pattern;
    }
  }
  if (length > 0 && work[length - 1] == 'x') {
    pattern.capture = 1;
    RemoveLast(work, length);
  }
  // What is left names the source: a file, a file and rank, or a rank. Piece -1 marks text that
  // cannot be read; no move has that type, so no candidate fits and ParseSanMove reports the word
  // as unrecognizable.
  if (length > 0) {
    if (IsFileLetter(work[0])) {
      pattern.from_file = work[0] - 'a';
      if (length == 2) {
        if (IsRankDigit(work[1]))
          pattern.from_rank = work[1] - '1';
        else
          pattern.piece = -1;
      }
    } else if (IsRankDigit(work[0])) {
      pattern.from_rank = work[0] - '1';
    } else {
      pattern.piece = -1;
    }
  }
  // No piece letter means a pawn, so "exd5" cannot match a knight on the e-file.
  if (pattern.piece == 0) pattern.piece = kPawn;
  return pattern;
}

bool FitsPattern(Move move, const MovePattern& p) {
  if (p.piece != 0 && Piece(move) != p.piece) return false;
  if (p.from_file >= 0 && File(From(move)) != p.from_file) return false;
  // Works one way only: an 'x' demands a capture, but a capture typed without it still fits. En
  // passant passes, as the generator records a pawn as captured.
  if (p.capture && Captured(move) == 0) return false;
  // A bare "e8" sets no demand here, so the queen promotion and the three under-promotions all fit
  // and the text ends up ambiguous.
  if (p.promotion != 0 && Promote(move) != p.promotion) return false;
  if (p.from_rank >= 0 && Rank(From(move)) != p.from_rank) return false;
  if (p.to_file >= 0 && File(To(move)) != p.to_file) return false;
  if (p.to_rank >= 0 && Rank(To(move)) != p.to_rank) return false;
  return true;
}

}  // namespace

namespace {

// A GUI takes "Illegal move" back as a refusal of its last move; a word that
// is no move at all (a command this program lacks) must not desync it.
void ReportUnrecognizable(const char* text) {
  if (xboard_mode)
    PrintMasked(PRINT_ALWAYS, "Error (unknown command): %s\n", text);
  else
    PrintMasked(PRINT_ALWAYS, "Illegal move (unrecognizable): %s\n", text);
}

}  // namespace

Move ParseSanMove(SearchRecord* record, char* text, int ply, int wtm, int silent, int use_ponder_list) {
  // Annotation marks go; a word that was nothing else still gets an answer.
  if ((text[0] == '!' || text[0] == '?') && !silent) {
    ReportUnrecognizable(text);
    return 0;
  }
  CutAtFirst(text, '!');
  CutAtFirst(text, '?');
  if (text[0] == '\0') return 0;
  // Each test stops the chain when it fails, so a short text is not read past its terminating
  // zero.
  if (IsFileLetter(text[0]) && IsRankDigit(text[1]) && IsFileLetter(text[2]) && IsRankDigit(text[3]))
    return ParseCoordinateMove(record, text, ply, wtm, silent, use_ponder_list);

  // The generators run at the scratch ply and take castling rights and the en-passant square from
  // its status.
  record->ply_status[kScratchPly] = record->ply_status[ply];
  char work[kWorkSize];
  std::strncpy(work, text, kWorkSize - 1);
  work[kWorkSize - 1] = '\0';
  // The mate mark is dropped without setting gives_check, so "Qh7#" is not tested for check, while
  // "Qh7+" is.
  CutAtFirst(work, '#');
  const MovePattern pattern = ReadPattern(work, wtm);

  Move candidates[kMoveCandidateRoom];
  const int count = CollectMoveCandidates(record, wtm, use_ponder_list, candidates);
  int remaining = 0;
  Move found = 0;
  for (int i = 0; i < count; i++) {
    const Move move = candidates[i];
    if (!FitsPattern(move, pattern)) continue;
    // Only legal moves are counted, so a pinned knight does not make "Nd7" ambiguous. Ponder
    // entries skip the tests, a '+' included; their zero entries never fit, because the pattern's
    // piece is never 0 by now.
    if (!use_ponder_list && !PassesLegalityTests(record, move, wtm, pattern.gives_check != 0)) continue;
    remaining++;
    found = move;
  }
  if (remaining == 1) return found;
  if (!silent) {
    if (pattern.piece == -1)
      ReportUnrecognizable(text);
    else if (remaining == 0)
      PrintMasked(PRINT_ALWAYS, "Illegal move: %s\n", text);
    else
      PrintMasked(PRINT_ALWAYS, "Illegal move (ambiguous): %s\n", text);
  }
  return 0;
}

bool IsMoveNotation(const char* word) {
  char text[kWorkSize];
  std::strncpy(text, word, kWorkSize - 1);
  text[kWorkSize - 1] = '\0';
  CutAtFirst(text, '!');
  CutAtFirst(text, '?');
  int n = static_cast<int>(std::strlen(text));
  // Takes off one mark at most, so the castling words are compared here in their plain forms.
  if (n > 0 && (text[n - 1] == '+' || text[n - 1] == '#')) text[--n] = '\0';
  if (IsOneOf(text, kKingSideWords, 6) || IsOneOf(text, kQueenSideWords, 6)) return true;
  // From the end: a promotion after the destination rank, the destination,
  // a capture or move mark, then at most a piece letter and a source file
  // and rank.
  if (n >= 3 && std::strchr("QRBNqrbn", text[n - 1]) != nullptr &&
      (text[n - 2] == '=' || IsRankDigit(text[n - 2]))) {
    n--;
    if (text[n - 1] == '=') n--;
  }
  // Example: "e7e8q" has lost its 'q' by now; "e8" is the destination, and the "e7" before it is
  // used up below as source file and rank.
  if (n < 2 || !IsFileLetter(text[n - 2]) || !IsRankDigit(text[n - 1])) return false;
  n -= 2;
  if (n > 0 && (text[n - 1] == 'x' || text[n - 1] == '-')) n--;
  int i = 0;
  if (i < n && std::strchr("KQRBNP", text[i]) != nullptr) i++;
  if (i < n && IsFileLetter(text[i])) i++;
  if (i < n && IsRankDigit(text[i])) i++;
  // Anything not used up means the word is no move.
  return i == n;
}

// True means the word has been answered and needs no parsing. Outside xboard mode no word is
// refused here.
bool RefuseNonMoveWord(const char* text) {
  if (!xboard_mode || IsMoveNotation(text)) return false;
  PrintMasked(PRINT_ALWAYS, "Error (unknown command): %s\n", text);
  return true;
}
