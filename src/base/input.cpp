#include "base/input.h"

#include <cstring>

#include "base/exit.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "platform/input_poll.h"
#include "platform/signals.h"
#include "records/globals.h"
#include "records/shared.h"

char input_buffer[kInputBufferSize] = "";
FILE* input_source = nullptr;
char command_line[kLineSize] = "";
char token_args[kTokenSlots][kTokenSize];
int32_t token_count = 0;
bool token_cut = false;

namespace {

constexpr int kReadChunk = 512;
constexpr int kLineLimit = kLineSize - 1;

// Text read from one stream and not yet handed out. Standard input and a
// command file keep their text apart: lines piped or typed ahead of a command
// file wait for its end, and closing the file drops only its own text.
struct PendingText {
  char* text;
  // Set after an over-long line was handed out cut: the rest of it, up to
  // its newline, is dropped as it arrives.
  bool discarding_rest;
  // Set when the stream ended with text after its last newline: that text is
  // handed out as a line of its own instead of joining the next stream.
  bool tail_pending;
};

char file_buffer[kInputBufferSize] = "";
// Set by EndInput: no line is read any more.
bool input_ended = false;
PendingText typed{input_buffer, false, false};
PendingText filed{file_buffer, false, false};
bool line_from_file = false;

bool ReadingFile() { return input_source != nullptr && input_source != stdin; }
PendingText& Current() { return ReadingFile() ? filed : typed; }
FILE* CurrentSource() { return ReadingFile() ? input_source : stdin; }

void Forget(PendingText& pending) {
  pending.text[0] = '\0';
  pending.discarding_rest = false;
  pending.tail_pending = false;
}

// Drops pending text of an over-long line up to and including its newline.
void DiscardCutRest(PendingText& pending) {
  if (!pending.discarding_rest) return;
  char* newline = std::strchr(pending.text, '\n');
  if (newline == nullptr) {
    pending.text[0] = '\0';
    return;
  }
  std::memmove(pending.text, newline + 1, std::strlen(newline + 1) + 1);
  pending.discarding_rest = false;
}

// Hands out the first `length` characters of the text as a line and drops
// `consumed` characters from it. A line over the limit is cut; `end_missing`
// says its newline has not arrived, so the rest is dropped later.
int TakeLine(PendingText& pending, char* line, size_t length, size_t consumed, bool end_missing) {
  if (length > static_cast<size_t>(kLineLimit)) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  input line longer than %d characters, cut.\n", kLineLimit);
    length = kLineLimit;
    pending.discarding_rest = end_missing;
  }
  std::memcpy(line, pending.text, length);
  line[length] = '\0';
  // Carriage returns at the end are line noise, however many: each reads as
  // a blank, as the first one anywhere in the line does.
  for (size_t end = length; end > 0 && line[end - 1] == '\r'; end--) line[end - 1] = ' ';
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
  line_from_file = &pending == &filed;
  std::memmove(pending.text, pending.text + consumed, std::strlen(pending.text + consumed) + 1);
  return 1;
}

// A whole line, or an over-long start that must be cut now, is pending.
bool LineReady(const PendingText& pending) {
  return std::strchr(pending.text, '\n') != nullptr || std::strlen(pending.text) > static_cast<size_t>(kLineLimit);
}

int HandOutLine(PendingText& pending, char* line) {
  if (char* newline = std::strchr(pending.text, '\n')) {
    size_t length = static_cast<size_t>(newline - pending.text);
    return TakeLine(pending, line, length, length + 1, false);
  }
  size_t length = std::strlen(pending.text);
  return TakeLine(pending, line, length, length, true);
}

// After the stream ended: the unterminated text it left is one last line.
int HandOutStreamTail(PendingText& pending, char* line) {
  pending.tail_pending = false;
  if (pending.text[0] == '\0') return 0;
  size_t length = std::strlen(pending.text);
  return TakeLine(pending, line, length, length, false);
}

// A line that needs no read: the last line of a command file that just
// ended, a whole line of the stream read now, or the last line of a stream
// that has ended. 0 when none is there.
int HandOutWaitingLine(char* line) {
  if (filed.tail_pending) return HandOutStreamTail(filed, line);
  PendingText& pending = Current();
  if (LineReady(pending)) return HandOutLine(pending, line);
  if (pending.tail_pending) return HandOutStreamTail(pending, line);
  return 0;
}

// After a read found the end of a stream: a command file's last unterminated
// line, else 0 when it was a command file (standard input is read next) and
// -1 when standard input itself has ended.
int AfterStreamEnd(bool was_file, char* line) {
  if (was_file) return HandOutStreamTail(filed, line);
  return HandOutStreamTail(typed, line) ? 1 : -1;
}

}  // namespace

int FillInputBuffer() {
  PendingText& pending = Current();
  DiscardCutRest(pending);
  size_t held = std::strlen(pending.text);
  int room = kInputBufferSize - 1 - static_cast<int>(held);
  int size = room < kReadChunk ? room : kReadChunk;
  if (size <= 0) return 1;  // callers take a line out before reading again
  int count;
  bool interrupted = false;
  do {
    count = ReadStreamBytes(CurrentSource(), pending.text + held, size, &interrupted);
  } while (count < 0 && interrupted && TerminationSignal() == 0);
  // Nothing was read, and the caller ends the input.
  if (count < 0 && TerminationSignal() != 0) return 0;
  if (count < 0) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ShutdownAndExit(1);
  }
  if (count > 0) {
    // A zero byte in the input would end the text early; it reads as a blank.
    for (int i = 0; i < count; i++)
      if (pending.text[held + i] == '\0') pending.text[held + i] = ' ';
    pending.text[held + count] = '\0';
    DiscardCutRest(pending);
    return 1;
  }
  if (ReadingFile()) {
    std::fclose(input_source);
    input_source = stdin;
  }
  if (pending.discarding_rest) {
    pending.text[0] = '\0';
    pending.discarding_rest = false;
  }
  if (pending.text[0] != '\0') pending.tail_pending = true;
  return 0;
}

int NextInputLine(int blocking, char* line) {
  line[0] = '\0';
  // A termination signal or EndInput ends the input at once, lines still
  // pending included: the program then ends as at the end of standard input.
  if (TerminationSignal() != 0 || input_ended) return -1;
  if (HandOutWaitingLine(line)) return 1;
  if (!blocking && InputWaiting() == 0) return 0;
  for (;;) {
    const bool was_file = ReadingFile();
    const int filled = FillInputBuffer();
    if (TerminationSignal() != 0) return -1;
    if (filled == 0) return AfterStreamEnd(was_file, line);
    PendingText& pending = Current();
    if (LineReady(pending)) return HandOutLine(pending, line);
    if (!blocking) return 0;
  }
}

int InputWaiting() {
  // Even a search that reads no input notices a termination signal or the
  // input ended by EndInput.
  if (TerminationSignal() != 0 || input_ended) return 1;
  // Lines piped to the console wait until a search is over, so a script's
  // next line never cuts it short; only the analysis search, which has no
  // end of its own, reads them as they come.
  if (!xboard_mode && !ics_mode && !StdinIsTerminal() && !analyze_mode) return 0;
  if (batch_mode) return 0;
  const PendingText& pending = Current();
  if (filed.tail_pending || std::strchr(pending.text, '\n') != nullptr || pending.tail_pending) return 1;
  if (!xboard_mode) return TerminalInputWaiting();
  static bool set_up = false;
  static bool is_pipe = false;
  if (!set_up) {
    set_up = true;
    is_pipe = !StdinIsTerminal();
    if (!is_pipe) DiscardTerminalInput();
  }
  if (is_pipe) {
    int bytes = PipeBytesWaiting();
    return bytes < 0 ? 1 : bytes;
  }
  return TerminalInputWaiting();
}

int SplitTokens(const char* text, char (*tokens)[kTokenSize], const char* delimiters) {
  char copy[kLineSize];
  CopyBounded(copy, kLineSize, text);
  for (int i = 0; i < kMaxTokens; i++) tokens[i][0] = '\0';
  int count = 0;
  token_cut = false;
  const char* cursor = copy;
  while (count < kMaxTokens) {
    cursor += std::strspn(cursor, delimiters);
    if (*cursor == '\0') break;
    size_t length = std::strcspn(cursor, delimiters);
    size_t kept = length < static_cast<size_t>(kTokenSize - 1) ? length : kTokenSize - 1;
    if (kept < length) token_cut = true;
    std::memcpy(tokens[count], cursor, kept);
    tokens[count][kept] = '\0';
    count++;
    cursor += length;
  }
  return count;
}

void EndInput() { input_ended = true; }
bool LineCameFromFile() { return line_from_file; }

void ClearInputBuffer() { Forget(filed); }

void ForgetAllInput() {
  Forget(filed);
  Forget(typed);
}

void SetInputSource(FILE* stream) { input_source = stream != nullptr ? stream : stdin; }
