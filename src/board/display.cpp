/*
 * Prints a position as text from the top rank down, turning each square's signed piece code into a
 * three-character cell so the columns line up with the fixed border.
 */
#include "board/display.h"

#include "board/position.h"

namespace {

constexpr const char* kBorder = "       +---+---+---+---+---+---+---+---+\n";

// Indexed by PieceCode + 6: Black king .. Black pawn, empty, White pawn .. White king.
constexpr const char* kCells[13] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", "",
                                    "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-"};

const char* CellText(int code, int rank, int file) {
  // Codes outside -6..6 are drawn as empty squares, which keeps the index into kCells within
  // 0..12. On a1, 0 + 0 is even, so an empty a1 gets the dot.
  if (code == 0 || code < -6 || code > 6) return (rank + file) % 2 == 0 ? " . " : "   ";
  return kCells[code + 6];
}

}  // namespace

void PrintBoard(FILE* stream, const PositionRecord* position) {
  std::fprintf(stream, "\n%s", kBorder);
  for (int rank = 7; rank >= 0; rank--) {
    std::fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++)
      std::fprintf(stream, "|%s", CellText(position->board[MakeSquare(rank, file)], rank, file));
    std::fprintf(stream, "|\n%s", kBorder);
  }
  std::fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}
