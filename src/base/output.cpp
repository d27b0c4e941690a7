/*
 * Formats text for the console and the game log, and reports writes that fail. PrintMasked decides
 * the two targets separately, the console by the display bits and the log by ShouldLog, so a line
 * can be logged without being shown. Log writes made here end in CheckLog, which on failure closes
 * the file and sets log_file to null; that null makes later calls pass the log by.
 */
#include "base/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/numa.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/shared.h"

int32_t ansi = 1;

namespace {

// The log takes a line when the move has at least a second, the clock more
// than a minute, or the line must always appear.
bool ShouldLog(int mask) {
  // Before the shared record exists there are no clocks to consult.
  if (shared == nullptr) return mask == PRINT_ALWAYS;
  return shared->time_limit >= 100 || shared->engine_clock > 6000 || mask == PRINT_ALWAYS;
}

// After a write to the log: a failure is said once and the log given up.
void CheckLog() {
  if (log_file == nullptr) return;
  // Cleared first so that an older error is not blamed; if it stays 0, ReportWriteFailure falls
  // back to EIO.
  errno = 0;
  if (std::fflush(log_file) == 0 && !std::ferror(log_file)) return;
  // Saved at once, because fclose may change errno.
  const int error = errno;
  std::fclose(log_file);
  log_file = nullptr;
  ReportWriteFailure(log_filename, error);
  std::printf("the game log is not written any more.\n");
  std::fflush(stdout);
}

}  // namespace

void ReportWriteFailure(const char* name, int error) {
  std::printf("ERROR.  unable to write %s: %s\n", name, std::strerror(error != 0 ? error : EIO));
  std::fflush(stdout);
}

void LogOnly(const char* format, ...) {
  if (log_file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log_file, format, args);
  va_end(args);
  CheckLog();
}

void FlushLog() { CheckLog(); }

bool CloseLog() {
  if (log_file == nullptr) return true;
  FILE* file = log_file;
  // Cleared before closing, so nothing can write to the closed stream through log_file.
  log_file = nullptr;
  return CloseWrittenFile(file, log_filename);
}

bool CloseWrittenFile(FILE* file, const char* name) {
  errno = 0;
  bool whole = std::fflush(file) == 0 && !std::ferror(file);
  int error = errno;
  // Closes the stream even after a failed flush, but takes the close's error only when all went
  // well before, so the first reason is the one told.
  if (std::fclose(file) != 0 && whole) {
    whole = false;
    error = errno;
  }
  if (!whole) ReportWriteFailure(name, error);
  return whole;
}

void PrintMasked(int mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Without a shared record the mask is tested against the same bits that SetSharedDefaults
  // stores.
  int flags = shared != nullptr ? static_cast<int>(shared->display_flags) : 0xcff;
  // Protocol answers and errors must appear even with every display bit off.
  if ((mask & flags) || mask == PRINT_ALWAYS) {
    va_list console_args;
    // Printing uses up an argument list, so the console gets a copy and the log can still read the
    // original.
    va_copy(console_args, args);
    std::vfprintf(stdout, format, console_args);
    va_end(console_args);
  }
  std::fflush(stdout);
  if (ShouldLog(mask) && log_file != nullptr) {
    std::vfprintf(log_file, format, args);
    CheckLog();
  }
  va_end(args);
}

const char* ConsoleHighlightColors() {
  // Goes out while the caller's arguments are evaluated, so the colour starts before the whole
  // line, wherever its "%s" stands, and the sequence stays out of the log.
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

void RoutePlatformMessages() {
  // Passed through "%s", so a percent sign in the message is printed as it is.
  SetNumaReportWriter([](const char* text) { PrintConsole("%s", text); });
}
