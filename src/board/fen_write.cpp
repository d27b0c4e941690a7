/*
 * Turns the root position of a search record into FEN text and mirrors that position in place. The
 * text writers hand a moving cursor along: each appends its characters and returns the next free
 * place, and the terminating zero is written once at the end. The two mirroring functions edit the
 * board and ply_status[0] directly and call RebuildPositionState as their last step. The side to
 * move is not part of the record: it is the shared game_wtm, which is read for the text and
 * changed by the colour flip.
 */
#include "board/fen_write.h"

#include <cstring>
#include <utility>

#include "base/output.h"
#include "board/position.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

// Code -6 reads index 0, 'k', and code -1 reads index 5, 'p'.
constexpr const char* kBlackLetters = "kqrbnp";  // indexed by 6 - type
constexpr const char* kWhiteLetters = "PNBRQK";  // indexed by type - 1

// The code must not be 0, which would index before the white letters; WritePlacement filters out
// empty squares first.
char PieceLetter(int code) { return code < 0 ? kBlackLetters[6 + code] : kWhiteLetters[code - 1]; }

char* WritePlacement(const int8_t* board, char* p) {
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = board[MakeSquare(rank, file)];
      if (code == 0) {
        empty++;
        continue;
      }
      // The run of empty squares goes out before the man that ends it. One digit is enough, since
      // a rank has eight squares.
      if (empty) *p++ = static_cast<char>('0' + empty);
      empty = 0;
      *p++ = PieceLetter(code);
    }
    // A run that reaches the h file has no man to end it; a wholly empty rank becomes "8" here.
    if (empty) *p++ = static_cast<char>('0' + empty);
    if (rank > 0) *p++ = '/';
  }
  return p;
}

char* WriteCastling(const PlyStatus& status, char* p) {
  // A negative value marks a side that has castled (-ply). It must count as no rights, because its
  // two's complement bits would pass the tests below: -1 has both set.
  const int white = status.castle[kWhite] > 0 ? status.castle[kWhite] : 0;
  const int black = status.castle[kBlack] > 0 ? status.castle[kBlack] : 0;
  if (white == 0 && black == 0) {
    *p++ = ' ';
    *p++ = '-';
    return p;
  }
  if (white & 1) *p++ = 'K';
  if (white & 2) *p++ = 'Q';
  if (black & 1) *p++ = 'k';
  if (black & 2) *p++ = 'q';
  return p;
}

// Keeps a right only while its king and rook stand on their home squares.
void DropUnfitCastling(SearchRecord* record) {
  const int8_t* board = record->pos.board;
  for (int side = kBlack; side <= kWhite; side++) {
    const int sign = side == kWhite ? 1 : -1;
    const int home = side == kWhite ? 0 : 56;
    int8_t& castle = record->ply_status[0].castle[side];
    // Negative castling marks are left alone, since the masks below are meant for right bits.
    if (castle <= 0) continue;
    if (board[home + 4] != sign * kKing) castle = 0;
    if (board[home + 7] != sign * kRook) castle &= ~1;
    if (board[home + 0] != sign * kRook) castle &= ~2;
  }
}

}  // namespace

void WriteFenText(const SearchRecord* record, char* out) {
  char* p = WritePlacement(record->pos.board, out);
  const PlyStatus& status = record->ply_status[0];
  *p++ = ' ';
  *p++ = game_wtm ? 'w' : 'b';
  *p++ = ' ';
  p = WriteCastling(status, p);
  if (status.ep_square != 0) {
    *p++ = ' ';
    *p++ = static_cast<char>('a' + File(status.ep_square));
    *p++ = static_cast<char>('1' + Rank(status.ep_square));
  }
  *p = '\0';
}

void FormatFenPosition(SearchRecord* record, FILE* stream) {
  char fen[kFenTextMax + 1];
  WriteFenText(record, fen);
  std::fprintf(stream, "setboard %s\n", fen);
  if (stream != stdout) std::fprintf(stream, "exit\n");
}

void FormatFenPosition(SearchRecord* record, char* text) {
  text[0] = '\0';
  WriteFenText(record, text);
}

void FlipPosition(SearchRecord* record) {
  int8_t* board = record->pos.board;
  // Half the ranks suffice, as each pass exchanges both squares; running over all eight would undo
  // the flip.
  for (int rank = 0; rank < 4; rank++) {
    for (int file = 0; file < 8; file++) {
      const int low = MakeSquare(rank, file);
      const int high = MakeSquare(7 - rank, file);
      const int8_t moved = static_cast<int8_t>(-board[low]);
      board[low] = static_cast<int8_t>(-board[high]);
      board[high] = moved;
    }
  }
  game_wtm = 1 - game_wtm;
  PlyStatus& status = record->ply_status[0];
  std::swap(status.castle[kBlack], status.castle[kWhite]);
  // XOR with 56 turns rank r into 7 - r and keeps the file: e3 (20) becomes e6 (44). Zero means no
  // target and must stay zero.
  if (status.ep_square != 0) status.ep_square = static_cast<uint8_t>(status.ep_square ^ 56);
  RebuildPositionState(record);
}

void FlopPosition(SearchRecord* record) {
  int8_t* board = record->pos.board;
  for (int rank = 0; rank < 8; rank++) {
    for (int file = 0; file < 4; file++)
      std::swap(board[MakeSquare(rank, file)], board[MakeSquare(rank, 7 - file)]);
  }
  PlyStatus& status = record->ply_status[0];
  // XOR with 7 mirrors the file within the rank: e3 (20) becomes d3 (19).
  if (status.ep_square != 0) status.ep_square = static_cast<uint8_t>(status.ep_square ^ 7);
  // This tests the mirrored board, so it must follow the swaps: a king from e1 now stands on d1,
  // and White's rights go.
  DropUnfitCastling(record);
  RebuildPositionState(record);
}
