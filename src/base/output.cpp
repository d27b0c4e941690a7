#include "base/output.h"

#include <cstdarg>
#include <cstdio>

#include "records/shared.h"
#include "platform/terminal.h"

int32_t ansi = 1;

namespace {

// The log takes a line when the move has at least a second, the clock more
// than a minute, or the line must always appear.
bool ShouldLog(int mask) {
  if (shared == nullptr) return mask == PRINT_ALWAYS;
  return shared->time_limit >= 100 || shared->engine_clock > 6000 || mask == PRINT_ALWAYS;
}

}  // namespace

void PrintMasked(int mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int flags = shared != nullptr ? static_cast<int>(shared->display_flags) : 0xcff;
  // Protocol answers and errors must appear even with every display bit off.
  if ((mask & flags) || mask == PRINT_ALWAYS) {
    va_list console_args;
    va_copy(console_args, args);
    std::vfprintf(stdout, format, console_args);
    va_end(console_args);
  }
  std::fflush(stdout);
  if (ShouldLog(mask) && log_file != nullptr) {
    std::vfprintf(log_file, format, args);
    std::fflush(log_file);
  }
  va_end(args);
}

const char* ConsoleHighlightColors() {
  if (ansi && StdoutIsTerminal()) std::fputs("\x1b[30;107m", stdout);
  return "";
}

const char* ConsoleNormalColors() {
  if (ansi && StdoutIsTerminal()) std::fputs("\x1b[0m", stdout);
  return "";
}

void PrintBitboardPair(Bitboard first, Bitboard second) {
  for (int rank = 7; rank >= 0; rank--) {
    for (int grid = 0; grid < 2; grid++) {
      Bitboard set = grid == 0 ? first : second;
      for (int file = 7; file >= 0; file--)
        std::fputs((set >> MakeSquare(rank, file)) & 1 ? "X " : "- ", stdout);
      if (grid == 0) std::fputs("    ", stdout);
    }
    std::fputs("\n", stdout);
  }
}

void PrintMoveFields(const char* label, Move move) {
  PrintMasked(PRINT_ALWAYS, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label,
              Piece(move), From(move), To(move), Captured(move), Promote(move));
}

void PrintConsole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void FlushConsole() { std::fflush(stdout); }
