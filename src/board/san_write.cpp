/*
 * Turns a move into text in a thread-local buffer and returns a pointer to that buffer. Castling
 * is recognised by the king's two-file step; other moves get the long form first, which a short
 * candidate then replaces if the move reader accepts it as a single legal move. The check mark
 * comes last, after the move has been played on a scratch ply, and the move is then taken back.
 */
#include "board/san_write.h"

#include <cstdio>
#include <cstring>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/evasions.h"
#include "board/san_read.h"
#include "records/search_record.h"

// Per thread: search threads print moves while the main thread does.
thread_local char san_text[kSanTextSize];
int32_t long_output = 0;

namespace {

constexpr const char* kOutputLetters = " PNBRQK";

void SetText(const char* text) {
  std::strncpy(san_text, text, kSanTextSize - 1);
  san_text[kSanTextSize - 1] = '\0';
}

void AppendText(const char* text) {
  // strncat writes its terminator after the count it is given, so the limit leaves one byte for
  // it: with 5 characters in the 12-byte buffer at most 6 more are copied.
  std::strncat(san_text, text, kSanTextSize - 1 - std::strlen(san_text));
}

char FileLetter(int square) { return static_cast<char>('a' + File(square)); }
char RankDigit(int square) { return static_cast<char>('1' + Rank(square)); }

// Destination square with "=" and the promotion letter when it promotes.
void FormatDestination(char* out, Move move) {
  const int to = To(move);
  if (Promote(move))
    std::sprintf(out, "%c%c=%c", FileLetter(to), RankDigit(to), kOutputLetters[Promote(move)]);
  else
    std::sprintf(out, "%c%c", FileLetter(to), RankDigit(to));
}

void FormatLongForm(char* out, Move move) {
  char destination[8];
  FormatDestination(destination, move);
  const int from = From(move);
  char* p = out;
  if (Piece(move) != kPawn) *p++ = kOutputLetters[Piece(move)];
  *p++ = FileLetter(from);
  *p++ = RankDigit(from);
  if (Captured(move)) *p++ = 'x';
  std::strcpy(p, destination);
}

// True when the reader takes `candidate` as a move; san_text then holds it.
bool TryCandidate(SearchRecord* record, int ply, int wtm, const char* candidate) {
  SetText(candidate);
  // The reader cuts its text in place, so it gets the writable buffer. A non-zero answer is
  // enough: the candidate is built from the move itself, so a single legal match can only be that
  // move.
  return ParseSanMove(record, san_text, ply, wtm, 1, 0) != 0;
}

// Shortest of the short forms that names the move alone; false when none does.
bool WriteShortForm(SearchRecord* record, int ply, int wtm, Move move) {
  char destination[8];
  FormatDestination(destination, move);
  const char* capture = Captured(move) ? "x" : "";
  const char from_file = FileLetter(From(move));
  const char from_rank = RankDigit(From(move));
  char candidate[kSanTextSize];
  if (Piece(move) == kPawn) {
    if (Captured(move)) {
      std::snprintf(candidate, sizeof candidate, "%cx%s", from_file, destination);
      return TryCandidate(record, ply, wtm, candidate);
    }
    if (TryCandidate(record, ply, wtm, destination)) return true;
    std::snprintf(candidate, sizeof candidate, "%c%s", from_file, destination);
    return TryCandidate(record, ply, wtm, candidate);
  }
  // A knight going from b1 to d2 tries Nd2, Nbd2 and N1d2 in turn. No form here gives both file
  // and rank, so a move that needs both falls back to the long form.
  const char letter = kOutputLetters[Piece(move)];
  std::snprintf(candidate, sizeof candidate, "%c%s%s", letter, capture, destination);
  if (TryCandidate(record, ply, wtm, candidate)) return true;
  std::snprintf(candidate, sizeof candidate, "%c%c%s%s", letter, from_file, capture, destination);
  if (TryCandidate(record, ply, wtm, candidate)) return true;
  std::snprintf(candidate, sizeof candidate, "%c%c%s%s", letter, from_rank, capture, destination);
  return TryCandidate(record, ply, wtm, candidate);
}

// "+" when the move gives check, "#" when the opponent then has no legal reply.
void AppendCheckMark(SearchRecord* record, int ply, int wtm, Move move) {
  // The scratch ply needs the castling and en passant state of the real one before the move is
  // applied there.
  record->ply_status[kScratchPly] = record->ply_status[ply];
  ApplyMove(record, kScratchPly, move, wtm);
  const int king = record->pos.king_square[1 - wtm];
  if (king != kNoSquare && IsSquareAttackedBy(record, king, wtm)) {
    Move* replies = record->move_list + kSanScratchStart;
    const Move* end = GenerateEvasionMoves(record, kScratchPly + 1, 1 - wtm, replies);
    AppendText(end == replies ? "#" : "+");
  }
  RetractMove(record, kScratchPly, move, wtm);
}

}  // namespace

const char* MoveToSan(SearchRecord* record, int ply, int wtm, Move move) {
  if (move == 0) {
    SetText("null");
    return san_text;
  }
  const int from = From(move);
  const int to = To(move);
  if (Piece(move) == kKing && (from - to == 2 || to - from == 2)) {
    SetText(File(to) == 2 ? "O-O-O" : "O-O");
  } else {
    char long_form[kSanTextSize];
    FormatLongForm(long_form, move);
    SetText(long_form);
    // A failed attempt leaves its last candidate in san_text, so the long form has to be put back.
    if (long_output < 1 && !WriteShortForm(record, ply, wtm, move)) SetText(long_form);
  }
  AppendCheckMark(record, ply, wtm, move);
  return san_text;
}
